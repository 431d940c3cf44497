/*
 * Runs pieces of background work with StartWorker and checks how they and their windows affect
 * each other. A body hands code to the GUI thread with UiStep, and the test thread, which is the
 * GUI thread, serves it while it waits in workersDone() or WaitForAllWorkers(). Bodies write to
 * the test's locals by reference, so results are checked only after that wait. A Gate holds a body
 * back until the test has looked at the state during the work. The later tests ask windows to
 * close while a worker runs and follow that close until it is carried out or dropped.
 */
#include "Gate.h"
#include "tests/support/DataFileAccess.h"
#include "platform/ui/Worker.h"
#include "tests/support/WaitTimes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

TEST(Worker, RunsOnItsOwnThreadAndItsUiStepsOnTheGuiThread)
{
    QObject owner;
    // Atomic because the worker writes it and the test reads it; stepThread can be plain, as the
    // step writes it on the thread that also checks it.
    std::atomic<QThread *> workerThread = nullptr;
    QThread *stepThread = nullptr;
    StartWorker(&owner, [&] {
        workerThread = QThread::currentThread();
        UiStep(&owner, [&] { stepThread = QThread::currentThread(); });
    });
    ASSERT_TRUE(workersDone());
    EXPECT_NE(workerThread.load(), qApp->thread());
    EXPECT_EQ(stepThread, qApp->thread());
}

TEST(Worker, UiStepOnTheGuiThreadRunsAtOnce)
{
    QObject ctx;
    bool ran = false;
    UiStep(&ctx, [&] { ran = true; });
    EXPECT_TRUE(ran);
    // The second step sets the flag back to false, so its own run is visible and not the first
    // one's.
    UiStep(nullptr, [&] { ran = false; });
    EXPECT_FALSE(ran) << "a step without a window to guard runs too";
}

TEST(Worker, UiStepWaitsUntilTheGuiThreadHasServedIt)
{
    QObject owner;
    // The start value tells failures apart: -1 means the body never got past its step, 0 that
    // UiStep returned before the step had run.
    std::atomic<int> seenAfterStep = -1;
    int value = 0;
    StartWorker(&owner, [&] {
        UiStep(&owner, [&] { value = 42; });
        seenAfterStep = value;  // the step has run when UiStep returns
    });
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(seenAfterStep.load(), 42);
}

TEST(Worker, ExceptionOfAUiStepIsRethrownInTheWorker)
{
    QObject owner;
    std::string caught;
    StartWorker(&owner, [&] {
        try {
            // Thrown on the GUI thread and caught on the worker's, with its type and its non-ASCII
            // text unchanged.
            UiStep(&owner, [] { throw std::runtime_error("数据库已锁定"); });
        } catch (const std::runtime_error &error) {
            caught = error.what();
        }
    });
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(caught, "数据库已锁定");
}

TEST(Worker, UiStepForItsOwnWindowThatIsGoneDoesNothing)
{
    auto *owner = new QObject;
    Gate ownerGone;
    std::atomic<bool> stepRan = false;
    std::atomic<bool> workerFinished = false;
    StartWorker(owner, [&, owner] {
        // The gate opens only after the delete, so the step is certain to be asked for with the
        // owner already gone.
        ownerGone.wait();
        UiStep(owner, [&] { stepRan = true; });
        // Reached only if UiStep returns normally for a lost owner, neither blocking the worker
        // nor throwing.
        workerFinished = true;
    });
    delete owner;
    ownerGone.open();
    ASSERT_TRUE(workersDone());
    EXPECT_FALSE(stepRan.load());
    EXPECT_TRUE(workerFinished.load());
}

TEST(Worker, UiStepForAnotherWindowThatGoesBeforeTheStepIsServedDoesNothing)
{
    QObject owner;
    auto *other = new QObject;
    Gate go;
    std::atomic<bool> stepRan = false;
    // The worker belongs to owner, which outlives it; only the window named in the step goes away.
    StartWorker(&owner, [&, other] {
        go.wait();
        UiStep(other, [&] { stepRan = true; });
    });
    go.open();
    // The GUI thread serves nothing while it sleeps: the step is queued with other still alive, and
    // other is gone by the time the step would run.
    QThread::msleep(300);
    delete other;
    ASSERT_TRUE(workersDone());
    EXPECT_FALSE(stepRan.load());
}

TEST(Worker, RegistryKnowsWhichWindowWorks)
{
    QWidget window;
    auto *child = new QWidget(&window);
    QWidget stranger;
    Gate release;
    StartWorker(child, [&] { release.wait(); });
    EXPECT_TRUE(HasRunningWorker(child));
    EXPECT_FALSE(HasRunningWorker(&window));
    EXPECT_TRUE(HasRunningWorkerWithin(&window)) << "a child's work keeps its window busy";
    EXPECT_FALSE(HasRunningWorkerWithin(&stranger));
    // The count is not tied to a window, so 1 also requires that earlier tests left no worker
    // running.
    EXPECT_EQ(RunningWorkerCount(), 1);
    release.open();
    ASSERT_TRUE(workersDone());
    EXPECT_FALSE(HasRunningWorker(child));
    EXPECT_FALSE(HasRunningWorkerWithin(&window));
}

TEST(Worker, WaitForAllWorkersServesTheirStepsAndReturnsWhenAllEnded)
{
    QObject owner;
    // Plain, because the steps run one after another on the GUI thread; bodiesEnded is raised by
    // three threads at once and must be atomic.
    int stepsServed = 0;
    std::atomic<int> bodiesEnded = 0;
    for (int i = 0; i < 3; ++i) {
        StartWorker(&owner, [&] {
            QThread::msleep(50);
            UiStep(&owner, [&] { ++stepsServed; });
            // Keeps the body busy after its step, so a wait that ended once the steps were served
            // would count fewer than three ended bodies.
            QThread::msleep(50);
            ++bodiesEnded;
        });
    }
    WaitForAllWorkers();  // no event loop runs here: the steps are served by the wait itself
    EXPECT_EQ(bodiesEnded.load(), 3);
    EXPECT_EQ(stepsServed, 3);
    EXPECT_EQ(RunningWorkerCount(), 0);
}

TEST(Worker, AnExceptionEscapingTheBodyEndsOnlyThatWorker)
{
    QObject owner;
    StartWorker(&owner, [] { throw std::runtime_error("未捕获"); });
    ASSERT_TRUE(workersDone());
    // A second worker for the same owner shows that the failed one left nothing behind that blocks
    // new work.
    std::atomic<bool> ran = false;
    StartWorker(&owner, [&] { ran = true; });
    ASSERT_TRUE(workersDone());
    EXPECT_TRUE(ran.load());
}

TEST(Worker, AWindowAtWorkClosesOnceTheWorkerEnds)
{
    QWidget window;
    window.show();
    Gate release;
    std::atomic<bool> stepRan = false;
    StartWorker(&window, [&] {
        release.wait();
        UiStep(&window, [&] { stepRan = true; });
    });
    // No RefuseCloseWhileWorking call is made here: starting a worker for the window is enough to
    // have its close refused.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    release.open();
    ASSERT_TRUE(workersDone());
    EXPECT_TRUE(stepRan.load()) << "the window was still there for the worker's last step";
    // The close follows through the event loop after the worker's end, so the test has to keep
    // serving events until the window hides.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kSettleMs)) << "the close asked for is carried out";
}

TEST(Worker, AnMdiChildAtWorkKeepsItsSubWindowOpenUntilTheWorkerEnds)
{
    QMdiArea area;
    auto *child = new QWidget;
    // Closing deletes the child, so the guard turning null is the sign that the close went
    // through.
    child->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = area.addSubWindow(child);
    area.show();
    sub->show();
    QPointer<QWidget> guard = child;
    Gate release;
    StartWorker(child, [&] { release.wait(); });
    EXPECT_FALSE(sub->close());
    QCoreApplication::processEvents();
    EXPECT_FALSE(guard.isNull());
    release.open();
    ASSERT_TRUE(workersDone());
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, kSettleMs));
}

TEST(Worker, HeldBackClosesOfAWindowOrItsDialogAreCarriedOutAfterTheWork)
{
    QWidget window;
    auto *pane = new QWidget(&window);
    RefuseCloseWhileWorking(&window);
    RefuseCloseWhileWorking(&window);  // a second call adds nothing
    QDialog dialog;
    auto *edit = new QLineEdit(&dialog);
    RefuseCloseWhileWorking(&dialog);
    window.show();
    dialog.show();
    edit->setFocus();

    // A pane at work keeps its window open; Esc does not hide a dialog at work.
    Gate release;
    // One gate holds both workers, so a single open() ends the work of the window and of the
    // dialog.
    StartWorker(pane, [&] { release.wait(); });
    StartWorker(&dialog, [&] { release.wait(); });
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.close());
    // The line edit leaves Escape unhandled and it travels up to the dialog, the way a user's key
    // press would arrive.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(dialog.isVisible());
    release.open();
    ASSERT_TRUE(workersDone());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible() && !dialog.isVisible(); }, kSettleMs));
}

TEST(Worker, AHeldBackCloseAsksItsQuestionAndWaitsForAnotherModalWindow)
{
    // The window asks before it closes, as a window with typed work does.
    class Asking : public QWidget
    {
    public:
        // Counts the close events that reach the window's own handler; a close held back during
        // the work must not add to it.
        int asked = 0;
        // Stays false, so the question is answered with no and the same window is still open for
        // the second half.
        bool agree = false;

    protected:
        void closeEvent(QCloseEvent *event) override
        {
            ++asked;
            event->setAccepted(agree);
        }
    };
    Asking window;
    RefuseCloseWhileWorking(&window);
    window.show();
    {
        Gate release;
        StartWorker(&window, [&] { release.wait(); });
        window.close();
        EXPECT_EQ(window.asked, 0) << "nothing is asked while the work runs";
        release.open();
        ASSERT_TRUE(workersDone());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.asked == 1; }, kSettleMs));
        EXPECT_TRUE(window.isVisible()) << "the answer keeps the window";
    }

    // The operator opened another modal window meanwhile: the close is dropped, not asked over it.
    Gate release;
    StartWorker(&window, [&] { release.wait(); });
    window.close();
    // Shown after the close was asked for and before the work ends, so it is in the way just when
    // the held-back close would be carried out.
    QDialog other;
    other.setModal(true);
    other.show();
    release.open();
    ASSERT_TRUE(workersDone());
    // The guard's wait for the end of the work is over once its timer stops.
    const auto *waiting = window.findChild<QTimer *>();
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !waiting->isActive(); }, kSettleMs));
    EXPECT_EQ(window.asked, 1);
    // With the dialog out of the way, a close that was still pending would now be asked and raise
    // the count to 2.
    other.hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.asked, 1) << "a dropped close does not come back later";
}
