#include "core/shell/FormHelpers.h"

#include "core/kit/ModalForm.h"
#include "core/shell/Main.h"
#include "platform/ui/Worker.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTabBar>

#include <memory>

namespace {

constexpr int MinFormWidth = 835;
constexpr int MinFormHeight = 500;

// Calls a function on chosen events of the watched widget; owned by it.
class EventHook : public QObject
{
public:
    EventHook(QWidget *watched, QEvent::Type type, std::function<void(QEvent *)> handler)
        : QObject(watched)
        , m_type(type)
        , m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            m_handler(event);
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void(QEvent *)> m_handler;
};

// Closes its form on an Esc key press that reaches the form itself.
class EscapeCloser : public QObject
{
public:
    explicit EscapeCloser(QWidget *form)
        : QObject(form)
        , m_form(form)
    {
        form->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        m_form->close();
        return true;
    }

private:
    QWidget *m_form;
};

void syncTab(QTabBar *tabs, int mode, const QString &caption)
{
    for (int index = 0; tabs && index < tabs->count(); ++index) {
        if (tabs->tabText(index) != caption)
            continue;
        if (mode == 1)
            tabs->setCurrentIndex(index);
        else if (mode == 0)
            tabs->removeTab(index);
        return;
    }
}

// Keeps a module window's tab in step: selected when the window becomes active (as a top-level
// window or inside its MDI sub-window), removed when the window is gone.
void followActivation(QWidget *window)
{
    auto caption = std::make_shared<QString>(window->windowTitle());
    new EventHook(window, QEvent::WindowTitleChange, [window, caption](QEvent *) { *caption = window->windowTitle(); });
    new EventHook(window, QEvent::WindowActivate, [caption](QEvent *) { SyncMainTabPage(1, *caption); });
    auto connectSubWindow = [window, caption] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
            QObject::connect(sub, &QMdiSubWindow::windowStateChanged, window,
                             [caption](Qt::WindowStates before, Qt::WindowStates now) {
                                 if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                                     SyncMainTabPage(1, *caption);
                             });
        }
    };
    connectSubWindow();
    new EventHook(window, QEvent::ParentChange, [connectSubWindow](QEvent *) { connectSubWindow(); });
    // The strip is held from here: a window freed while the main window itself is being taken down
    // must not reach into it.
    QPointer<QTabBar> tabs = Frm_Main ? Frm_Main->tabStrip() : nullptr;
    QObject::connect(window, &QObject::destroyed, qApp, [tabs, caption] { syncTab(tabs, 0, *caption); });
}

} // namespace

QSize MainClientSize()
{
    if (Frm_Main)
        return Frm_Main->size();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableSize();
    return {MinFormWidth, MinFormHeight};
}

void EnforceMinFormSize(QWidget *form)
{
    const QSize size = form->size();
    const QSize raised(qMax(size.width(), MinFormWidth), qMax(size.height(), MinFormHeight));
    if (raised != size)
        form->resize(raised);
}

void SizeDialogToMainWindow(QWidget *form)
{
    const QSize client = MainClientSize();
    form->resize(client.width() / 4 * 3, client.height() / 4 * 3);
}

void SyncMainTabPage(int mode, const QString &caption)
{
    if (Frm_Main)
        syncTab(Frm_Main->tabStrip(), mode, caption);
}

bool ShowOperationLog(int billId, int logKind)
{
    return ShowRegisteredForm(QStringLiteral("TFrm_Clt_OpLog"), nullptr,
                              [billId, logKind](QWidget *form) {
                                  form->setProperty("BillId", billId);
                                  form->setProperty("LogKind", logKind);
                              })
           != ModalResult::NotShown;
}

void PopupBelow(QWidget *control, QMenu *menu)
{
    menu->popup(control->mapToGlobal(QPoint(0, control->height())));
}

void CloseOnEscape(QWidget *form)
{
    // Esc is taken when it comes back up to the form unhandled, never as a shortcut: a shortcut is
    // looked up before an open list, calendar, lookup or cell editor has answered the key (a combo
    // box's list even hides itself during that look-up), so it saw the form as the key's owner and
    // closed it with everything typed. A pop-up is a window of its own and keeps its Esc; a cell
    // editor's delegate takes it to cancel the edit.
    new EscapeCloser(form);
}

void OnFormShow(QWidget *form, std::function<void()> handler)
{
    // One run per showing: a modal dialog's exec() can deliver its Show twice, and a second load
    // would replace what the operator typed in between.
    auto showing = std::make_shared<bool>(false);
    new EventHook(form, QEvent::Show, [form, showing, handler = std::move(handler), shown = false](QEvent *event) mutable {
        if (event->spontaneous() || *showing)
            return;
        // An MDI child is shown once; its frame shows it again on every restore, tab switch and
        // activation, and those must neither reset what the operator set nor start another load.
        if (shown && qobject_cast<QMdiSubWindow *>(form->parentWidget()))
            return;
        shown = true;
        *showing = true;
        handler();
    });
    new EventHook(form, QEvent::Hide, [showing](QEvent *event) {
        if (!event->spontaneous())
            *showing = false;
    });
}

void SetupModuleWindow(QWidget *window)
{
    window->resize(MainClientSize());
    window->setAttribute(Qt::WA_DeleteOnClose);
    CloseOnEscape(window);
    RefuseCloseWhileWorking(window);
    followActivation(window);
}

void SetupGridDialog(QWidget *dialog)
{
    CloseOnEscape(dialog);
    RefuseCloseWhileWorking(dialog);
    OnFormShow(dialog, [dialog] { SizeDialogToMainWindow(dialog); });
    new EventHook(dialog, QEvent::Resize, [dialog](QEvent *) { EnforceMinFormSize(dialog); });
}

void AttachGridPopupMenu(QWidget *grid, QMenu *menu)
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint &position) { menu->popup(grid->mapToGlobal(position)); });
}
