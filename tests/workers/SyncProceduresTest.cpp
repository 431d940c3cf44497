#include "core/WorkerProcedures.h"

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
    std::atomic<QThread *> bodyThread = nullptr;

    void StartLoad() { StartWorker(this, &TFrm_Sample::LoadWorker); }

    void LoadWorker()
    {
        bodyThread = QThread::currentThread();
        QString text = QStringLiteral("正在加载数据，请稍候......");
        SyncCall(this, &TFrm_Sample::ShowWaitWindow, true, text);
        text = QStringLiteral("已被工作线程改写");
        SyncProcedureRef<int, int> progress;
        MakeSyncProcedure2IntInt(progress, &TFrm_Sample::ShowProgress, this, 3, 10);
        RunSyncProcedure(progress);
        SyncCall(this, &TFrm_Sample::ShowWaitWindow, false, QString());
    }

    void ShowWaitWindow(bool on, const QString &text) { record(QStringLiteral("wait %1 %2").arg(on).arg(text)); }
    void ShowProgress(int done, int total) { record(QStringLiteral("progress %1/%2").arg(done).arg(total)); }
    void ShowMessageStep(const QString &text) { record(QStringLiteral("message ") + text); }
    void Refresh() { record(QStringLiteral("refresh")); }
    void ShowList(bool on, QString text, int keep) { record(QStringLiteral("list %1 %2 %3").arg(on).arg(text).arg(keep)); }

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
    ASSERT_TRUE(QTest::qWaitFor([] { return RunningWorkerCount() == 0; }, 10000));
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
    std::weak_ptr<TMySyncProcedure1<QString>> first = step;
    MakeSyncProcedure1Text(step, &TFrm_Sample::ShowMessageStep, &window, QStringLiteral("二"));
    EXPECT_TRUE(first.expired());
    step->Invoke();
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("message 二")});

    auto plain = std::make_shared<TMySyncProcedure>(&TFrm_Sample::Refresh, &window);
    RunSyncProcedure(plain);
    EXPECT_EQ(window.calls.last(), QStringLiteral("refresh"));
}

TEST(SyncProcedures, AStepForAWindowThatIsGoneDoesNotRun)
{
    auto *window = new TFrm_Sample;
    auto anonymous = NewAnonymousProcedure(&TFrm_Sample::Refresh, window);
    EXPECT_EQ(anonymous->object(), window);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return stepMade.load(); }, 10000));
    delete window;
    windowGone = true;
    ASSERT_TRUE(QTest::qWaitFor([] { return RunningWorkerCount() == 0; }, 10000));
    EXPECT_TRUE(workerEnded.load());
}
