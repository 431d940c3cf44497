/*
 * Checks how a worker thread has its window's methods run on the GUI thread. A step object holds a
 * method, a window and the arguments; making it runs nothing, and RunSyncProcedure carries it out
 * later, while SyncCall does both in one go. TFrm_Sample writes each step down as text together
 * with the thread it ran on, and the tests compare these records once workersDone has returned.
 * The records are written and read on the GUI thread, so they have no lock.
 */
#include "core/work/WorkerProcedures.h"
#include "tests/support/DataFileAccess.h"
#include "platform/db/MemTable.h"
#include "platform/ui/ActivityIndicator.h"
#include "tests/support/WaitTimes.h"

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// A window in the shape the program's windows have: a starter, a worker body and UI-step methods.
class TFrm_Sample : public QWidget
{
public:
    QStringList calls;
    QList<QThread *> callThreads;
    // Atomic because the worker thread writes it and the test reads it from the GUI thread.
    std::atomic<QThread *> bodyThread = nullptr;

    void StartLoad() { StartWorker(this, &TFrm_Sample::LoadWorker); }

    // Runs on the worker thread and reaches the window's records only through steps. One run
    // leaves three of them, in this order: wait on, progress 3/10, wait off.
    void LoadWorker()
    {
        bodyThread = QThread::currentThread();
        QString text = QStringLiteral("正在加载数据，请稍候......");
        SyncCall(this, &TFrm_Sample::ShowWaitWindow, true, text);
        // Overwritten right after the call: the wait step has to show the first text and must not
        // see this one.
        text = QStringLiteral("已被工作线程改写");
        SyncProcedureRef<int, int> progress;
        MakeSyncProcedure2IntInt(progress, &TFrm_Sample::ShowProgress, this, 3, 10);
        RunSyncProcedure(progress);
        SyncCall(this, &TFrm_Sample::ShowWaitWindow, false, QString());
    }

    // A bool is written as 1 or 0, so switching off with an empty text is recorded as "wait 0 "
    // with the blank at its end.
    void ShowWaitWindow(bool on, const QString &text) { record(QStringLiteral("wait %1 %2").arg(on).arg(text)); }
    void ShowProgress(int done, int total) { record(QStringLiteral("progress %1/%2").arg(done).arg(total)); }
    void ShowMessageStep(const QString &text) { record(QStringLiteral("message ") + text); }
    void Refresh() { record(QStringLiteral("refresh")); }
    // Takes its text by value where ShowMessageStep takes a reference. A step that stores a
    // QString can call both.
    void ShowList(bool on, QString text, int keep) { record(QStringLiteral("list %1 %2 %3").arg(on).arg(text).arg(keep)); }

    void SetMode(int mode) { record(QStringLiteral("mode %1").arg(mode)); }
    void SetBusy(bool busy) { record(QStringLiteral("busy %1").arg(busy)); }
    void TakeTable(db::MemTable *table) { record(QStringLiteral("table %1").arg(table->rowCount())); }
    void Download(qint64 received, qint64 total) { record(QStringLiteral("download %1/%2").arg(received).arg(total)); }
    void ImportLine(int row, int total, const QString &text)
    {
        record(QStringLiteral("import %1/%2 %3").arg(row).arg(total).arg(text));
    }
    void FillGrid(db::MemTable *table, grid::DataGrid *grid, int keep)
    {
        // The second number is 1 when the grid is null, which shows that a null pointer arrives as
        // one.
        record(QStringLiteral("fill %1 %2 %3").arg(table->rowCount()).arg(grid == nullptr).arg(keep));
    }
    void ShowActivity(grid::DataGrid *, ActivityIndicator *indicator, bool on)
    {
        indicator->setAnimate(on);
        record(QStringLiteral("activity %1").arg(on));
    }

private:
    void record(const QString &call)
    {
        calls << call;
        callThreads << QThread::currentThread();
    }
};

} // namespace

TEST(SyncProcedures, AWorkerBodyIsAMethodOfTheWindowAndItsStepsRunOnTheGuiThread)
{
    TFrm_Sample window;
    window.StartLoad();
    ASSERT_TRUE(workersDone());
    EXPECT_NE(window.bodyThread.load(), qApp->thread());
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("wait 1 正在加载数据，请稍候......"),
                                         QStringLiteral("progress 3/10"), QStringLiteral("wait 0 ")}));
    for (QThread *thread : window.callThreads)
        EXPECT_EQ(thread, qApp->thread());
}

TEST(SyncProcedures, StoredArgumentsAreCopiesTakenWhenTheStepIsMade)
{
    TFrm_Sample window;
    SyncProcedureRef<QString> step;
    QString text = QStringLiteral("保存成功！");
    MakeSyncProcedure1Text(step, &TFrm_Sample::ShowMessageStep, &window, text);
    text = QStringLiteral("改写后的文字");
    // Invoke needs no worker: it calls the method at once, with the text stored when the step was
    // made and not the one assigned since.
    step->Invoke();
    SyncProcedureRef<bool, QString, int> list;
    MakeSyncProcedure3BoolTextInt(list, &TFrm_Sample::ShowList, &window, true, QStringLiteral("正在查询"), 0);
    list->Invoke();
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("message 保存成功！"), QStringLiteral("list 1 正在查询 0")}));
}

TEST(SyncProcedures, MakeHelperReleasesWhatTheTargetHeld)
{
    TFrm_Sample window;
    SyncProcedureRef<QString> step;
    MakeSyncProcedure1Text(step, &TFrm_Sample::ShowMessageStep, &window, QStringLiteral("一"));
    // A weak pointer does not keep the first step alive, so it tells whether making the second one
    // into the same variable let the first go.
    std::weak_ptr<TMySyncProcedure1<QString>> first = step;
    MakeSyncProcedure1Text(step, &TFrm_Sample::ShowMessageStep, &window, QStringLiteral("二"));
    EXPECT_TRUE(first.expired());
    step->Invoke();
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("message 二")});

    auto plain = std::make_shared<TMySyncProcedure>(&TFrm_Sample::Refresh, &window);
    // Called on the GUI thread itself, where the step has to be run directly. Queueing it and
    // waiting for it would block the very thread that should run it.
    RunSyncProcedure(plain);
    EXPECT_EQ(window.calls.last(), QStringLiteral("refresh"));
}

TEST(SyncProcedures, AStepForAWindowThatIsGoneDoesNotRun)
{
    auto *window = new TFrm_Sample;
    auto anonymous = NewAnonymousProcedure(&TFrm_Sample::Refresh, window);
    EXPECT_EQ(anonymous->object(), window);
    // The three flags fix the order across the threads: the step is made while the window lives,
    // the window is deleted, and only then is the step run. They are atomic because both threads
    // use them.
    std::atomic<bool> stepMade = false;
    std::atomic<bool> windowGone = false;
    std::atomic<bool> workerEnded = false;
    StartWorker(window, [&, window] {
        SyncProcedureRef<QString> step;
        MakeSyncProcedure1Text(step, &TFrm_Sample::ShowMessageStep, window, QStringLiteral("迟到的消息"));
        stepMade = true;
        while (!windowGone)
            QThread::msleep(5);
        RunSyncProcedure(step);  // would crash if it reached the freed window
        workerEnded = true;
    });
    // Waits with the event loop running. Deleting the window before the step exists would leave
    // the worker making a step for a freed object.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stepMade.load(); }, kSettleMs));
    delete window;
    windowGone = true;
    ASSERT_TRUE(workersDone());
    // The worker got past RunSyncProcedure, so a step that is dropped does not leave its caller
    // waiting.
    EXPECT_TRUE(workerEnded.load());
}

TEST(SyncProcedures, EveryShapeOfTheFamilyCarriesItsArguments)
{
    TFrm_Sample window;
    db::MemTable table;
    table.addField(QStringLiteral("name"));
    // One posted row makes the count 1, so "table 1" and the first number of "fill 1 1 1" show
    // that this table arrived.
    table.append();
    table.post();
    ActivityIndicator indicator;

    SyncProcedureRef<int> mode;
    MakeSyncProcedure1Int(mode, &TFrm_Sample::SetMode, &window, 2);
    SyncProcedureRef<bool> busy;
    MakeSyncProcedure1Bool(busy, &TFrm_Sample::SetBusy, &window, true);
    SyncProcedureRef<db::MemTable *> handOver;
    MakeSyncProcedure1MemTable(handOver, &TFrm_Sample::TakeTable, &window, &table);
    SyncProcedureRef<qint64, qint64> download;
    // Both numbers are above 4294967295, the largest a 32-bit integer can hold, so a step that
    // narrowed them would record other values.
    MakeSyncProcedure2Int64Int64(download, &TFrm_Sample::Download, &window, 5000000000LL, 6000000000LL);
    SyncProcedureRef<int, int, QString> import;
    MakeSyncProcedure3IntIntText(import, &TFrm_Sample::ImportLine, &window, 3, 9, QStringLiteral("付款项目"));
    SyncProcedureRef<db::MemTable *, grid::DataGrid *, int> fill;
    MakeSyncProcedure3MemTableGridInt(fill, &TFrm_Sample::FillGrid, &window, &table, nullptr, 1);
    SyncProcedureRef<grid::DataGrid *, ActivityIndicator *, bool> activity;
    MakeSyncProcedure3GridIndicatorBool(activity, &TFrm_Sample::ShowActivity, &window, nullptr, &indicator, true);
    SyncProcedureRef<bool, QString> wait;
    MakeSyncProcedure2BoolText(wait, &TFrm_Sample::ShowWaitWindow, &window, false, QString());

    // The lambda copies the shared pointers, which keeps the steps alive for as long as the worker
    // needs them.
    StartWorker(&window, [=] {
        // The common base lets steps with different argument types stand in one list. They are run
        // in list order, and the records are expected in the same order.
        for (const std::shared_ptr<TMySyncProcedureBase> &step :
             std::initializer_list<std::shared_ptr<TMySyncProcedureBase>>{mode, busy, handOver, download, import, fill,
                                                                          activity, wait})
            RunSyncProcedure(step);
    });
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(window.calls,
              (QStringList{QStringLiteral("mode 2"), QStringLiteral("busy 1"), QStringLiteral("table 1"),
                           QStringLiteral("download 5000000000/6000000000"), QStringLiteral("import 3/9 付款项目"),
                           QStringLiteral("fill 1 1 1"), QStringLiteral("activity 1"), QStringLiteral("wait 0 ")}));
    EXPECT_TRUE(indicator.isAnimating());
}
