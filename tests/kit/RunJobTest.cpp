/*
 * Drives RunJob with real worker threads and checks what happens to the window, the shared wait
 * window, the dialogs and the error log while a job runs and after it ends. The usual path is to
 * start a job whose work blocks on a Gate, look at the running state, open the Gate, drain the
 * workers with workersDone() and then read what the callbacks recorded. The callbacks write to
 * locals of the test by reference, so the drain has to come before those locals are read or leave
 * scope. Widgets and the recorded lists are touched on the GUI thread, while the Gates and the
 * work lambdas belong to the worker side.
 */
#include "core/kit/ModuleWindow.h"
#include "tests/support/DataFileAccess.h"
#include "core/kit/RunJob.h"
#include "core/shell/Main.h"
#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/MemTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "tests/support/ErrorLogText.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/workers/Gate.h"
#include "tests/support/WaitTimes.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

// Besides setting up, the fixture checks after each test that no job is left over, that the shared
// wait count is back at zero and that the wait window is hidden, so a job that forgets to give
// back its wait fails the test that started it.
class RunJobTest : public ::testing::Test
{
protected:
    // The tests and TearDown dereference Frm_WaitLoading1 without a null check, so the shared
    // window has to exist before a test body runs.
    void SetUp() override { CreateSharedWaitWindow(); }
    void TearDown() override
    {
        // The drain comes first because the count and the visibility below are final only when no
        // job can still change them.
        EXPECT_TRUE(workersDone());
        EXPECT_EQ(SharedWaitCount(), 0);
        EXPECT_FALSE(Frm_WaitLoading1->isVisible());
    }

    TempProgramFolder m_folder;
    // Collects the dialog texts of the whole test until clear() is called, which is why tests that
    // loop over cases clear it at the start of each case.
    DialogScript m_script;
};

} // namespace

// Follows one job from start to finish. The work stays blocked while the disabled window and the
// wait text are checked, then it is let go and its return value 95 arrives as the rows argument of
// the second lambda.
TEST_F(RunJobTest, HandsTheResultToTheWindowOnTheGuiThreadAfterTheWait)
{
    QWidget window;
    window.show();
    // Two gates for two directions: the worker opens working to say that it has begun, and the
    // test opens release to let it finish. With one of them missing, the checks in between could
    // run before the job started or after it ended.
    Gate working, release;
    QThread *workThread = nullptr;
    QThread *doneThread = nullptr;
    int delivered = 0;
    bool waitGoneWhenDone = false;

    RunJob(
        &window, {WaitLoadingText, QStringLiteral("T_90001")},
        [&] {
            workThread = QThread::currentThread();
            working.open();
            release.wait();
            return 95;
        },
        [&](int rows) {
            doneThread = QThread::currentThread();
            // Sampled inside the callback, since after workersDone() the wait window would be gone
            // in either order and the check would prove nothing about which came first.
            waitGoneWhenDone = !Frm_WaitLoading1->isVisible() && window.isEnabled();
            delivered = rows;
        });

    // qWaitFor keeps handling events while it waits, so the GUI thread can still show the wait
    // window. Blocking on the gate here would stop that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return working.isOpen(); }, kSettleMs));
    EXPECT_FALSE(window.isEnabled()) << "the window is disabled while its job runs";
    EXPECT_TRUE(Frm_WaitLoading1->isVisible());
    EXPECT_EQ(Frm_WaitLoading1->LB_Content->text(), WaitLoadingText);
    release.open();
    // The result callback runs on this thread, so the drain has to let events through; delivered
    // is still 0 until then.
    ASSERT_TRUE(workersDone());

    EXPECT_EQ(delivered, 95);
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(doneThread, QThread::currentThread());
    EXPECT_TRUE(waitGoneWhenDone) << "the result comes after the wait window went";
    EXPECT_TRUE(m_script.texts().isEmpty());
    EXPECT_TRUE(ErrorLogText().isEmpty());
}

// Throws once from the work and once from the result callback, and expects the same handling: a
// log line, the failure text as the one dialog, a usable window and no sign of success.
TEST_F(RunJobTest, AnUnexpectedFailureIsLoggedAndShownAsTheFixedTextNeverAsSuccess)
{
    // failureText is what the job is told to show and shown is the complete list of dialogs
    // expected. The two differ in form for the last row, where no text is given and the list stays
    // empty although the failure is still logged.
    struct Case {
        const char *what;
        bool workThrows;
        QString failureText;
        QStringList shown;
    };
    const Case cases[] = {
        {"work throws", true, QStringLiteral("保存失败！"), {QStringLiteral("保存失败！")}},
        {"done throws", false, QStringLiteral("删除失败！"), {QStringLiteral("删除失败！")}},
        {"a load shows nothing", true, QString(), {}},
    };
    for (const Case &c : cases) {
        m_script.clear();
        QWidget window;
        window.show();
        bool success = false;
        // Copied into a local so that the work lambda takes it by value and the worker thread does
        // not read the loop's case.
        const bool workThrows = c.workThrows;
        RunJob(
            &window, {WaitSavingText, QStringLiteral("T_90002"), c.failureText},
            [workThrows] {
                if (workThrows)
                    throw std::runtime_error("disk I/O error");
                return QString();
            },
            [&](const QString &failure) {
                // In the row "done throws" the work returns normally and this line throws before
                // success can be set, so success stays false there too.
                if (!workThrows)
                    throw std::runtime_error("disk I/O error");
                // An empty failure text from the work means success, so a callback that was run by
                // mistake after a throw would be caught by the check on success.
                success = failure.isEmpty();
            });
        ASSERT_TRUE(workersDone()) << c.what;
        EXPECT_FALSE(success) << c.what;
        EXPECT_EQ(m_script.texts(), c.shown) << c.what;
        EXPECT_TRUE(window.isEnabled()) << c.what;
        // Compares the end of the log, since entries from the earlier cases of this loop may stand
        // before it. The first bracket is the tag handed to RunJob, here T_90002, followed by the
        // text of the exception.
        EXPECT_TRUE(ErrorLogText().endsWith(QStringLiteral("[T_90002] [0_0_0] disk I/O error\r\n")))
            << c.what << ": " << ErrorLogText().toStdString();
    }
}

// Loads two rows through a job that names the grid in its options, then expects both rows in view
// and the current row at index 0, the first one.
TEST_F(RunJobTest, AListJobFocusesTheFirstRowOnceTheRowsAreIn)
{
    QWidget window;
    auto *grid = new grid::DataGrid(&window);
    db::MemTable rows;
    grid->setTable(&rows);
    grid::GridColumn name;
    name.field = QStringLiteral("name");
    name.caption = QStringLiteral("名称");
    grid->setColumns({name});
    window.show();
    // The empty braces stand in the place of the failure text. The grid and the true after it ask
    // for the first row to be focused, which can work only after the result callback has filled
    // the table.
    RunJob(
        &window, {WaitLoadingText, QStringLiteral("T_90003"), {}, grid, true},
        [] {
            // The worker fills a table of its own and returns it. The table the grid displays is
            // assigned in the result callback, on the GUI thread, so the grid never sees it half
            // filled.
            db::MemTable loaded;
            loaded.addField(QStringLiteral("name"));
            loaded.loadRows({{QStringLiteral("甲")}, {QStringLiteral("乙")}});
            return loaded;
        },
        [&](const db::MemTable &loaded) { rows = loaded; });
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(grid->viewRowCount(), 2);
    EXPECT_EQ(grid->currentViewRow(), 0);
}

// A close request during a job is refused at first but not forgotten: the window goes by itself
// when the job ends, without a second call to close().
TEST_F(RunJobTest, AModuleWindowAskedToCloseWhileItsJobRunsClosesAndIsFreedOnceTheJobEnds)
{
    TFrm_Main main;
    // Frm_Main is global and main is a local, so the earlier pointer is kept and put back at the
    // end; otherwise later tests would find a pointer to a destroyed window.
    TFrm_Main *savedMain = Frm_Main;
    Frm_Main = &main;
    main.resize(1280, 800);
    main.show();
    // The start-up load is drained before the test's own job starts, so that it cannot hold up or
    // mix with what is checked below.
    ASSERT_TRUE(workersDone()) << "the main window's own start-up load";

    // A QPointer turns null when its object is deleted, which is how the test sees that the window
    // was freed and not just hidden.
    QPointer<ModuleWindow> window = new ModuleWindow(QStringLiteral("收款单位目录"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("收款单位目录"));
    EXPECT_EQ(window->minimumSize(), QSize(835, 500));
    QMdiSubWindow *sub = main.mdiArea()->addSubWindow(window);
    sub->show();
    // Counted before the tab is added. With one tab at this point, addTab makes two, and the final
    // check expects one again, so the close must have removed the tab with the window's title.
    const int tabsBefore = main.tabStrip()->count();  // the welcome page's
    main.tabStrip()->addTab(QStringLiteral("收款单位目录"));

    Gate release;
    RunJob(window.data(), {WaitLoadingText, QStringLiteral("T_90004")}, [&] { release.wait(); }, [] {});
    EXPECT_FALSE(sub->close()) << "a window at work cannot be closed";
    // Gives anything queued by the refused close a chance to run; the window has to survive that,
    // since its job is still blocked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isNull());
    release.open();
    ASSERT_TRUE(workersDone());
    // The deletion may come some events after the job's end, so it is waited for separately from
    // the drain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kSettleMs)) << "the close comes once the job ended";
    EXPECT_EQ(main.tabStrip()->count(), tabsBefore) << "its tab goes with it";
    Frm_Main = savedMain;
}

// A job with an indicator runs beside a usable window: nothing is disabled and the shared wait
// window stays hidden. The indicator has to stop and hide whether the work returns or throws.
TEST_F(RunJobTest, AnIndicatorJobLeavesTheWindowUsableAndStopsItsIndicatorEvenWhenItsWorkThrows)
{
    // The order matters for the log check at the end of the loop body: the quiet round comes
    // first, while the log does not hold the message yet, and the throwing round then adds it.
    for (const bool throws : {false, true}) {
        QWidget window;
        auto *indicator = new ActivityIndicator(&window);
        window.show();
        Gate working, release;
        int delivered = 0;
        JobOptions options{{}, QStringLiteral("T_90005")};
        options.indicator = indicator;
        RunJob(
            &window, options,
            [&] {
                working.open();
                release.wait();
                if (throws)
                    throw std::runtime_error("no such table: aa_unit");
                return 3;
            },
            [&](int rows) { delivered = rows; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return working.isOpen(); }, kSettleMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return indicator->isAnimating(); }, kSettleMs));
        EXPECT_TRUE(window.isEnabled()) << "the window stays usable";
        EXPECT_FALSE(Frm_WaitLoading1->isVisible());
        release.open();
        ASSERT_TRUE(workersDone());
        EXPECT_FALSE(indicator->isAnimating()) << throws;
        EXPECT_FALSE(indicator->isVisible()) << throws;
        EXPECT_TRUE(window.isEnabled());
        // After a throw the result callback is not called, so delivered keeps its starting 0;
        // otherwise it holds the returned 3.
        EXPECT_EQ(delivered, throws ? 0 : 3);
        EXPECT_EQ(ErrorLogText().contains(QStringLiteral("[T_90005] [0_0_0] no such table: aa_unit")), throws);
    }
    EXPECT_TRUE(m_script.texts().isEmpty()) << "a load without a failure text says nothing";
}

// Two jobs share one JobSequence. The first is held back, the second overtakes it, and the late
// result of the first must not replace the newer one on screen.
TEST_F(RunJobTest, TheNewestJobOfASequenceWinsAndTheOwnWaitDisplayCoversBoth)
{
    QWidget window;
    window.show();
    JobSequence loads;
    QStringList waits;
    QStringList shown;
    Gate releaseOld;
    JobOptions options{{}, QStringLiteral("T_90006")};
    options.sequence = &loads;
    // Replaces the shared wait window by the caller's own display. It is called with true when the
    // first job starts and with false when the last one has ended, so two overlapping jobs give
    // one on and one off.
    options.ownWait = [&](bool on) { waits << (on ? QStringLiteral("on") : QStringLiteral("off")); };
    RunJob(
        &window, options,
        [&] {
            releaseOld.wait();
            return QStringLiteral("old search");
        },
        [&](const QString &rows) { shown << rows; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.isRunning(); }, kSettleMs));
    RunJob(&window, options, [] { return QStringLiteral("new search"); }, [&](const QString &rows) { shown << rows; });
    // The size can reach 1 only through the new search, because the old one is still blocked on
    // its gate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, kSettleMs));
    EXPECT_TRUE(loads.isRunning()) << "the old job still runs";
    // No off yet, although a result has already arrived: the wait display belongs to the sequence
    // as a whole, and the old job still counts.
    EXPECT_EQ(waits, QStringList{QStringLiteral("on")});
    releaseOld.open();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(shown, QStringList{QStringLiteral("new search")}) << "the overtaken result is dropped";
    EXPECT_EQ(waits, (QStringList{QStringLiteral("on"), QStringLiteral("off")}));
    EXPECT_TRUE(window.isEnabled());
}

// With joinRound a job no longer replaces the ones started before it. Jobs of the same round all
// deliver, and newRound() is what makes the results of earlier jobs stale.
TEST_F(RunJobTest, JobsOfOneRoundAllLandAndANewRoundDropsThemAll)
{
    QWidget window;
    window.show();
    JobSequence loads;
    QStringList shown;
    JobOptions options{{}, QStringLiteral("T_90007")};
    options.sequence = &loads;
    options.joinRound = true;
    options.ownWait = [](bool) {};
    // Both parameters are captured by value, since load returns before the worker has run. A null
    // gate means that the work finishes without waiting.
    const auto load = [&](const QString &what, Gate *release) {
        RunJob(
            &window, options,
            [what, release] {
                if (release)
                    release->wait();
                return what;
            },
            [&](const QString &result) { shown << result; });
    };

    loads.newRound();
    load(QStringLiteral("header"), nullptr);
    load(QStringLiteral("lines"), nullptr);
    ASSERT_TRUE(workersDone());
    // The two jobs run side by side and may land in either order, so the list is sorted before it
    // is compared.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("header"), QStringLiteral("lines")})) << "one round, both land";

    shown.clear();
    Gate release;
    load(QStringLiteral("template of the slip before"), &release);
    // Has to come after the held job is started and before the next one. The first then belongs to
    // the round that is over and is dropped, the second to the new round and delivered.
    loads.newRound();
    load(QStringLiteral("header of the new slip"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, kSettleMs));
    release.open();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(shown, QStringList{QStringLiteral("header of the new slip")});
    EXPECT_TRUE(window.isEnabled());
}

// Like the overtaking test, but with an indicator and a settled callback. Running state and
// indicator must be on as soon as RunJob returns, and settled comes once for both jobs.
TEST_F(RunJobTest, ASequenceBehindAnIndicatorRunsFromItsStartAndSettlesAfterTheLastResult)
{
    QWidget window;
    window.show();
    auto *indicator = new ActivityIndicator(&window);
    JobSequence loads;
    QStringList events;
    Gate releaseOld;
    JobOptions options{{}, QStringLiteral("T_90008")};
    options.sequence = &loads;
    options.indicator = indicator;
    options.settled = [&] {
        // Records the state of the indicator at the moment of the call, so the plain text
        // "settled" in the final list shows that the indicator had stopped before.
        events << (indicator->isAnimating() ? QStringLiteral("settled, turning") : QStringLiteral("settled"));
    };
    RunJob(
        &window, options,
        [&] {
            releaseOld.wait();
            return QStringLiteral("old search");
        },
        [&](const QString &rows) { events << rows; });
    // Checked without waiting or handling events, so the state has to be set inside the RunJob
    // call and not when the worker picks up the job.
    EXPECT_TRUE(loads.isRunning()) << "a key pressed right now finds the search running";
    EXPECT_TRUE(indicator->isAnimating());
    RunJob(&window, options, [] { return QStringLiteral("new search"); }, [&](const QString &rows) { events << rows; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 1; }, kSettleMs));
    EXPECT_TRUE(indicator->isAnimating()) << "the old search still runs";
    EXPECT_TRUE(window.isEnabled());
    releaseOld.open();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(events, (QStringList{QStringLiteral("new search"), QStringLiteral("settled")}));
    EXPECT_FALSE(loads.isRunning());
}

// Runs the three ways a job can end and checks that the window is busy straight after RunJob, that
// settled is called once each time, and that it comes after a failure has been shown.
TEST_F(RunJobTest, TheWindowIsBusyBeforeRunJobReturnsAndSettledFollowsEveryPath)
{
    struct Case {
        const char *what;
        bool workThrows;
        bool doneThrows;
        QStringList events;
        QStringList shown;
    };
    const QStringList failed{QStringLiteral("设置失败！")};
    // When the work throws, the result callback is skipped and the events hold just settled. When
    // the callback throws, it has already noted done, so both appear. Both failures show the same
    // dialog.
    const Case cases[] = {
        {"success", false, false, {QStringLiteral("done"), QStringLiteral("settled")}, {}},
        {"work throws", true, false, {QStringLiteral("settled")}, failed},
        {"done throws", false, true, {QStringLiteral("done"), QStringLiteral("settled")}, failed},
    };
    for (const Case &c : cases) {
        m_script.clear();
        QWidget window;
        window.show();
        QStringList events;
        // The dialog texts as they stood when settled ran. Reading them after the drain would not
        // tell whether the dialog came before or after settled.
        QStringList shownWhenSettled;
        JobOptions options{WaitSavingText, QStringLiteral("T_90009"), QStringLiteral("设置失败！")};
        options.settled = [&] {
            events << QStringLiteral("settled");
            shownWhenSettled = m_script.texts();
        };
        const bool workThrows = c.workThrows;
        const bool doneThrows = c.doneThrows;
        RunJob(
            &window, options,
            [workThrows] {
                if (workThrows)
                    throw std::runtime_error("locked");
            },
            [&events, doneThrows] {
                events << QStringLiteral("done");
                if (doneThrows)
                    throw std::runtime_error("locked");
            });
        EXPECT_FALSE(window.isEnabled()) << c.what << ": a second click finds the window busy at once";
        EXPECT_TRUE(Frm_WaitLoading1->isVisible()) << c.what;
        ASSERT_TRUE(workersDone()) << c.what;
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_EQ(shownWhenSettled, c.shown) << c.what << ": settled comes after the outcome";
        EXPECT_TRUE(window.isEnabled()) << c.what;
    }
}

// First shows that progress steps run on the GUI thread, in the order sent and ahead of the
// result. Then it deletes the window during the work and expects neither a step nor a result.
TEST_F(RunJobTest, ProgressReachesTheWindowInOrderBeforeTheResultAndStopsWithTheWindow)
{
    {
        QWidget window;
        window.show();
        QStringList events;
        RunJob(
            &window, {{}, QStringLiteral("T_90010")},
            [&events](const JobProgress &progress) {
                for (int block = 1; block <= 3; ++block)
                    progress.show([&events, block] {
                        EXPECT_EQ(QThread::currentThread(), qApp->thread());
                        events << QString::number(block);
                    });
                return QStringLiteral("complete");
            },
            [&](const QString &result) { events << result; });
        ASSERT_TRUE(workersDone());
        EXPECT_EQ(events, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                       QStringLiteral("complete")}));
    }

    // Allocated on the heap so that it can be deleted while its job is still blocked.
    auto *window = new QWidget;
    window->show();
    Gate closed;
    // Atomic, so a step or result that did run would be counted without a data race, whichever
    // thread it ran on.
    std::atomic<int> shown{0};
    std::atomic<bool> delivered{false};
    JobOptions options{{}, QStringLiteral("T_90010")};
    options.ownWait = [](bool) {};
    RunJob(
        window, options,
        [&](const JobProgress &progress) {
            closed.wait();
            progress.show([&] { ++shown; });
            return 1;
        },
        [&](int) { delivered = true; });
    // The delete has to come before the gate opens. The worker then sends its step when the window
    // is already gone, which is the case to be checked.
    delete window;
    closed.open();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(shown, 0) << "a step for a window that is gone is dropped";
    EXPECT_FALSE(delivered);
}

// The owner here is a plain QObject that cannot be disabled, so the job disables the main window
// found through Frm_Main, which therefore has to be set before RunJob is called.
TEST_F(RunJobTest, WorkOfNoWindowDisablesTheMainWindowBehindTheWaitWindow)
{
    TFrm_Main main;
    TFrm_Main *savedMain = Frm_Main;
    Frm_Main = &main;
    main.show();
    ASSERT_TRUE(workersDone()) << "the main window's own start-up load";
    QObject dataModule;
    QString result;
    Gate release;
    RunJob(&dataModule, {WaitBackupText, QStringLiteral("T_90011")},
           [&release] {
               release.wait();
               return QStringLiteral("备份成功！");
           },
           [&](const QString &text) { result = text; });
    EXPECT_FALSE(main.isEnabled());
    EXPECT_EQ(Frm_WaitLoading1->LB_Content->text(), WaitBackupText);
    release.open();
    ASSERT_TRUE(workersDone());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(result, QStringLiteral("备份成功！"));
    // Put back before main is destroyed at the end of the scope.
    Frm_Main = savedMain;
}
