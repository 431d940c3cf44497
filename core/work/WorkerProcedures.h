#pragma once

#include "platform/ui/Worker.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace db {
class MemTable;
}
namespace grid {
class DataGrid;
}
class ActivityIndicator;

// The bridge between a window and its workers, in the window's own terms: a worker body is one
// method of the window (TMyAnonymousProcedure), and each call back into the window is one of its
// methods with copies of the arguments, run on the GUI thread while the worker waits
// (the TMySyncProcedure family). Both hold the window by a plain pointer; the worker registry and
// UiStep make sure a call never reaches a window that is gone.

// A worker body: a parameterless method of a window.
class TMyAnonymousProcedure
{
public:
    template <class Window>
    TMyAnonymousProcedure(void (Window::*method)(), Window *object)
        : m_object(object)
        , m_call([method, object] { (object->*method)(); })
    {
    }

    QObject *object() const { return m_object; }
    void Invoke() const { m_call(); }

private:
    QObject *m_object;
    std::function<void()> m_call;
};

template <class Window>
std::shared_ptr<TMyAnonymousProcedure> NewAnonymousProcedure(void (Window::*method)(), Window *object)
{
    return std::make_shared<TMyAnonymousProcedure>(method, object);
}

// Runs body on a worker thread on behalf of window (the window's starter methods call this).
template <class Window>
void StartWorker(Window *window, void (Window::*body)())
{
    std::shared_ptr<TMyAnonymousProcedure> procedure = NewAnonymousProcedure(body, window);
    StartWorker(window, [procedure] { procedure->Invoke(); });
}

// What every member of the family shares: the window it calls and the call itself.
class TMySyncProcedureBase
{
public:
    virtual ~TMySyncProcedureBase() = default;
    QObject *object() const { return m_object; }
    virtual void Invoke() = 0;

protected:
    explicit TMySyncProcedureBase(QObject *object)
        : m_object(object)
    {
    }

private:
    QObject *m_object;
};

// A method of a window with its arguments, stored as copies when the object is made, so the worker
// may change or drop its own variables before the call runs.
template <class... Args>
class TMySyncProcedureN : public TMySyncProcedureBase
{
public:
    template <class Window, class Method>
    TMySyncProcedureN(Method method, Window *object, Args... args)
        : TMySyncProcedureBase(object)
        , m_args(std::move(args)...)
        , m_call([method, object](Args &...stored) { std::invoke(method, object, stored...); })
    {
    }

    void Invoke() override { std::apply(m_call, m_args); }

private:
    std::tuple<Args...> m_args;
    std::function<void(Args &...)> m_call;
};

using TMySyncProcedure = TMySyncProcedureN<>;
template <class A1>
using TMySyncProcedure1 = TMySyncProcedureN<A1>;
template <class A1, class A2>
using TMySyncProcedure2 = TMySyncProcedureN<A1, A2>;
template <class A1, class A2, class A3>
using TMySyncProcedure3 = TMySyncProcedureN<A1, A2, A3>;

template <class... Args>
using SyncProcedureRef = std::shared_ptr<TMySyncProcedureN<Args...>>;

// Runs the stored call on the GUI thread and waits for it (a UI step); does nothing when the window
// is gone; an exception of the call is rethrown here.
inline void RunSyncProcedure(const std::shared_ptr<TMySyncProcedureBase> &procedure)
{
    UiStep(procedure->object(), [procedure] { procedure->Invoke(); });
}

// Builds the call into target (dropping what target held) so it can be run by RunSyncProcedure.
template <class... Args, class Window, class Method>
void MakeSyncProcedure(SyncProcedureRef<Args...> &target, Method method, Window *object, Args... args)
{
    target = std::make_shared<TMySyncProcedureN<Args...>>(method, object, std::move(args)...);
}

// The shapes the windows use.
template <class Window, class Method>
void MakeSyncProcedure1Int(SyncProcedureRef<int> &target, Method method, Window *object, int value)
{
    MakeSyncProcedure<int>(target, method, object, value);
}
template <class Window, class Method>
void MakeSyncProcedure1Text(SyncProcedureRef<QString> &target, Method method, Window *object, const QString &text)
{
    MakeSyncProcedure<QString>(target, method, object, text);
}
template <class Window, class Method>
void MakeSyncProcedure1Bool(SyncProcedureRef<bool> &target, Method method, Window *object, bool flag)
{
    MakeSyncProcedure<bool>(target, method, object, flag);
}
template <class Window, class Method>
void MakeSyncProcedure1MemTable(SyncProcedureRef<db::MemTable *> &target, Method method, Window *object,
                                db::MemTable *table)
{
    MakeSyncProcedure<db::MemTable *>(target, method, object, table);
}
template <class Window, class Method>
void MakeSyncProcedure2BoolText(SyncProcedureRef<bool, QString> &target, Method method, Window *object, bool flag,
                                const QString &text)
{
    MakeSyncProcedure<bool, QString>(target, method, object, flag, text);
}
template <class Window, class Method>
void MakeSyncProcedure2IntInt(SyncProcedureRef<int, int> &target, Method method, Window *object, int first,
                              int second)
{
    MakeSyncProcedure<int, int>(target, method, object, first, second);
}
template <class Window, class Method>
void MakeSyncProcedure2Int64Int64(SyncProcedureRef<qint64, qint64> &target, Method method, Window *object,
                                  qint64 first, qint64 second)
{
    MakeSyncProcedure<qint64, qint64>(target, method, object, first, second);
}
template <class Window, class Method>
void MakeSyncProcedure3BoolTextInt(SyncProcedureRef<bool, QString, int> &target, Method method, Window *object,
                                   bool flag, const QString &text, int value)
{
    MakeSyncProcedure<bool, QString, int>(target, method, object, flag, text, value);
}
template <class Window, class Method>
void MakeSyncProcedure3MemTableGridInt(SyncProcedureRef<db::MemTable *, grid::DataGrid *, int> &target,
                                       Method method, Window *object, db::MemTable *table, grid::DataGrid *grid,
                                       int value)
{
    MakeSyncProcedure<db::MemTable *, grid::DataGrid *, int>(target, method, object, table, grid, value);
}
template <class Window, class Method>
void MakeSyncProcedure3IntIntText(SyncProcedureRef<int, int, QString> &target, Method method, Window *object,
                                  int first, int second, const QString &text)
{
    MakeSyncProcedure<int, int, QString>(target, method, object, first, second, text);
}
template <class Window, class Method>
void MakeSyncProcedure3GridIndicatorBool(SyncProcedureRef<grid::DataGrid *, ActivityIndicator *, bool> &target,
                                         Method method, Window *object, grid::DataGrid *grid,
                                         ActivityIndicator *indicator, bool flag)
{
    MakeSyncProcedure<grid::DataGrid *, ActivityIndicator *, bool>(target, method, object, grid, indicator, flag);
}

// One UI step in one line: the method of window with copies of args, run on the GUI thread while
// the worker waits.
template <class Window, class Method, class... Args>
void SyncCall(Window *window, Method method, Args &&...args)
{
    SyncProcedureRef<std::decay_t<Args>...> procedure;
    MakeSyncProcedure<std::decay_t<Args>...>(procedure, method, window, std::forward<Args>(args)...);
    RunSyncProcedure(procedure);
}
