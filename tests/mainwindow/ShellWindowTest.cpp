#include "ShellFixture.h"
#include "core/shell/Main.h"
#include "core/datamodule/Clt_DM2.h"
#include "core/shell/ModuleRegistry.h"
#include "core/shell/ProgramIcon.h"
#include "platform/sys/Clock.h"
#include "tests/support/WaitTimes.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTabBar>
#include <QTimer>

namespace {

using ShellWindow = ShellFixture;

// The style decides on which side of a tab the close button sits, so the side is asked of it
// instead of being fixed. tabButton() gives null where no button stands on that side, and the
// callers below use the result unchecked: a tab that must not offer closing has to hide its
// button, not lack it.
QWidget *CloseButton(QTabBar *tabs, int index)
{
    const auto side = QTabBar::ButtonPosition(tabs->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, tabs));
    return tabs->tabButton(index, side);
}

} // namespace

TEST_F(ShellWindow, TheFirstLoadOpensTheWelcomePageAsTheOnlyTab)
{
    TFrm_Main &main = shown();
    EXPECT_EQ(main.childCaptions(), QStringList{QStringLiteral("导航窗口")});
    EXPECT_EQ(tabs(), QStringList{QStringLiteral("导航窗口")});
    // shown() has already waited for the load, and by then the lock timer must be running. Its
    // interval is in milliseconds, so it fires each ten seconds.
    EXPECT_TRUE(main.lockTimer()->isActive());
    EXPECT_EQ(main.lockTimer()->interval(), 10000);

    // A reload (after a change of operator, say) opens no second welcome page.
    main.SettingsReloadFlag = 1;
    // The load goes on in a worker after this call returns. Reading the tabs before workersDone()
    // would pass even if a second welcome page were still on its way.
    main.StartLoaderThread();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(tabs(), QStringList{QStringLiteral("导航窗口")});
}

TEST_F(ShellWindow, ASettingThatIsNoNumberStillLetsTheWindowComeUp)
{
    // The rows are changed before shown(), because the first load reads them. Two hold text that
    // is no number, and the valid title among them shows that one bad value does not stop the rest
    // from being applied: printing merged falls back to false and the page size to 30.
    exec(QStringLiteral("update xt_accountset set cfgvalues='' where cfgkey='printfixed' and typeflag=0"));
    exec(QStringLiteral("update xt_accountset set cfgvalues='x' where cfgkey='pagesize' and typeflag=0"));
    exec(QStringLiteral("update xt_accountset set cfgvalues='新标题' where cfgkey='softname' and typeflag=0"));
    TFrm_Main &main = shown();
    EXPECT_EQ(tabs(), QStringList{QStringLiteral("导航窗口")});
    EXPECT_TRUE(main.lockTimer()->isActive());
    EXPECT_EQ(main.windowTitle(), QStringLiteral("新标题"));
    EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("dxRibbonStatusBar1Panel3"))->text(), QStringLiteral("管理员[管理员权限]"));
    EXPECT_FALSE(CurrentSettings().PrintMergedFlag);
    EXPECT_EQ(CurrentSettings().PageSize, 30);
}

TEST_F(ShellWindow, OneWindowPerCaptionAndTheTabsFollowTheWindows)
{
    TFrm_Main &main = shown();
    main.RunCommand(QStringLiteral("单据查询"));
    main.RunCommand(QStringLiteral("员工目录"));
    EXPECT_EQ(tabs(), QStringList({"导航窗口", "单据查询", "员工目录"}));
    EXPECT_EQ(currentTab(), QStringLiteral("员工目录"));

    // The factories append one record for each form they create, so an unchanged count proves that
    // the second command reused the open window instead of building another one and dropping it.
    const int formsBefore = OpenedForms().size();
    main.RunCommand(QStringLiteral("单据查询"));
    EXPECT_EQ(OpenedForms().size(), formsBefore);
    EXPECT_EQ(tabs(), QStringList({"导航窗口", "单据查询", "员工目录"}));
    EXPECT_EQ(currentTab(), QStringLiteral("单据查询"));
    EXPECT_EQ(activeChild(), QStringLiteral("单据查询"));

    // Choosing a tab brings its window forward.
    main.tabStrip()->setCurrentIndex(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(activeChild(), QStringLiteral("员工目录"));

    // The close button stands on the current tab only, and the welcome page has none.
    EXPECT_FALSE(CloseButton(main.tabStrip(), 1)->isVisibleTo(main.tabStrip()));
    // Tab 2 is current here because of the switch above, so its button shows while that of tab 1
    // is hidden. Moving to tab 0 then checks that being current is not enough for the welcome
    // page.
    EXPECT_TRUE(CloseButton(main.tabStrip(), 2)->isVisibleTo(main.tabStrip()));
    main.tabStrip()->setCurrentIndex(0);
    EXPECT_FALSE(CloseButton(main.tabStrip(), 0)->isVisibleTo(main.tabStrip()));

    // Closing through the tab strip: the welcome page stays, another window goes with its tab.
    emit main.tabStrip()->tabCloseRequested(0);
    // No window went with the first request, so index 1 still means 单据查询 here. Had the welcome
    // page been removed, the same index would hit 员工目录.
    emit main.tabStrip()->tabCloseRequested(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs().size() == 2; }, kSettleMs));
    EXPECT_EQ(main.childCaptions(), QStringList({"导航窗口", "员工目录"}));
    EXPECT_EQ(tabs(), QStringList({"导航窗口", "员工目录"}));

    // A window that closes itself (Esc) takes its frame and its tab along.
    main.childByCaption(QStringLiteral("员工目录"))->close();
    // The wait is on the list of frames, not on the tabs: a closed widget that left an empty frame
    // behind in the MDI area would fail here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.mdiArea()->subWindowList().size() == 1; }, kSettleMs));
    EXPECT_EQ(tabs(), QStringList{QStringLiteral("导航窗口")});
    EXPECT_EQ(main.childCaptions(), QStringList{QStringLiteral("导航窗口")});
}

TEST_F(ShellWindow, CloseAllAsksAndLeavesOnlyTheWelcomePage)
{
    TFrm_Main &main = shown();
    for (const QString &caption : {QStringLiteral("单据查询"), QStringLiteral("员工目录"), QStringLiteral("单据明细统计")})
        main.RunCommand(caption);

    main.RunCommand(QStringLiteral("全部关闭"));  // the script answers No
    EXPECT_EQ(script.lastText(), QStringLiteral("是否确定全部关闭当前子窗口？"));
    // Four is the welcome page plus the three windows opened above, so the answer No closed
    // nothing.
    EXPECT_EQ(main.childCaptions().size(), 4);

    // The script answers No until told otherwise, which is why the first run above needed no
    // setting and this one does.
    script.answerYes();
    main.RunCommand(QStringLiteral("全部关闭"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs().size() == 1; }, kSettleMs));
    EXPECT_EQ(main.childCaptions(), QStringList{QStringLiteral("导航窗口")});
    EXPECT_EQ(tabs(), QStringList{QStringLiteral("导航窗口")});
}

TEST_F(ShellWindow, WindowCommandsArrangeTheChildrenAndKeepTheWelcomePage)
{
    TFrm_Main &main = shown();
    main.RunCommand(QStringLiteral("单据查询"));
    main.RunCommand(QStringLiteral("员工目录"));
    // Creation order keeps the indexes fixed while the commands change which window is active: 0
    // is the welcome page, 1 单据查询 and 2 员工目录. The pointers stay valid because nothing is closed in
    // this test.
    const QList<QMdiSubWindow *> subs = main.mdiArea()->subWindowList(QMdiArea::CreationOrder);

    main.RunCommand(QStringLiteral("平铺"));
    for (QMdiSubWindow *sub : subs)
        EXPECT_FALSE(sub->isMinimized() || sub->isMaximized());
    // Tiled windows share no area, whereas cascaded ones overlap and differ only in position, so
    // the two arrangements need different checks.
    EXPECT_FALSE(subs[1]->geometry().intersects(subs[2]->geometry()));

    main.RunCommand(QStringLiteral("层叠"));
    EXPECT_NE(subs[1]->pos(), subs[2]->pos());

    main.RunCommand(QStringLiteral("全部最小化"));
    QCoreApplication::processEvents();
    // One comparison covers both sides: the welcome page must not be minimised and the others must
    // be. The title is streamed so that a failure names its window.
    for (QMdiSubWindow *sub : subs)
        EXPECT_EQ(sub->isMinimized(), sub->widget()->windowTitle() != QStringLiteral("导航窗口"))
            << sub->widget()->windowTitle().toStdString();
    EXPECT_EQ(currentTab(), QStringLiteral("导航窗口"));
    EXPECT_EQ(activeChild(), QStringLiteral("导航窗口"));

    main.RunCommand(QStringLiteral("排列图标"));
    const int bottom = main.mdiArea()->viewport()->height();
    for (QMdiSubWindow *sub : subs) {
        if (sub->isMinimized()) {
            // QRect::bottom() is the last row inside the rectangle, one less than top plus height.
            // In a viewport 600 high an icon on the lower edge has bottom() 599, hence the added
            // 1.
            EXPECT_EQ(sub->geometry().bottom() + 1, bottom);
        }
    }
    EXPECT_EQ(main.childCaptions().size(), 3);
}

TEST_F(ShellWindow, AClickOnTheCurrentTabBringsItsMinimisedWindowBack)
{
    TFrm_Main &main = shown();
    main.RunCommand(QStringLiteral("单据查询"));
    // The module is the widget inside the MDI frame. Minimising is a state of the frame, so the
    // test needs the parent.
    auto *sub = qobject_cast<QMdiSubWindow *>(main.childByCaption(QStringLiteral("单据查询"))->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showMinimized();
    QCoreApplication::processEvents();
    ASSERT_EQ(currentTab(), QStringLiteral("单据查询")) << "minimising leaves its tab current";

    QTabBar *strip = main.tabStrip();
    // A click on the tab that is already current changes no index, so QTabBar emits no
    // currentChanged. The window can come back only if the strip also reacts to the click itself.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(strip->currentIndex()).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sub->isMinimized(); }, kSettleMs));
    EXPECT_EQ(activeChild(), QStringLiteral("单据查询"));
}

TEST_F(ShellWindow, ChangeOfOperatorWaitsForTheOtherWindowsToClose)
{
    TFrm_Main &main = shown();
    main.RunCommand(QStringLiteral("单据查询"));
    main.RunCommand(QStringLiteral("更换操作员"));
    EXPECT_EQ(script.lastText(), QStringLiteral("请先关闭除【导航窗口】外的所有子窗口！"));
    // The refusal comes before the login window is asked for, so the runner has recorded nothing,
    // and the idle lock is left running.
    EXPECT_TRUE(loginModes.isEmpty());
    EXPECT_TRUE(main.lockTimer()->isActive());

    main.childByCaption(QStringLiteral("单据查询"))->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.mdiArea()->subWindowList().size() == 1; }, kSettleMs));

    // Cancelled: the operator stays and the idle lock guards the session again.
    loginSucceeds = false;
    main.RunCommand(QStringLiteral("更换操作员"));
    // Mode 2 is what this command hands to the login runner. The single entry also confirms that
    // the refused attempt above never reached it.
    EXPECT_EQ(loginModes, QList<int>{2});
    EXPECT_EQ(main.SettingsReloadFlag, 0);
    EXPECT_TRUE(main.lockTimer()->isActive());

    // Logged in: the session's status is loaded again, without a second welcome page.
    loginSucceeds = true;
    // The fixture's runner only reports success and logs nobody in, so the new operator has to be
    // in place before the command runs. The status label can then show him only if the reload
    // really took place.
    folder.setOperator(QStringLiteral("李四"), false);
    main.RunCommand(QStringLiteral("更换操作员"));
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(main.SettingsReloadFlag, 1);
    EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("dxRibbonStatusBar1Panel3"))->text(), QStringLiteral("李四[其他权限]"));
    EXPECT_EQ(tabs(), QStringList{QStringLiteral("导航窗口")});
    EXPECT_TRUE(main.lockTimer()->isActive());
}

TEST_F(ShellWindow, TheIdleLockComesAfterTheOperatorsMinutesWithoutInput)
{
    struct Case {
        int minutes;
        int idleSeconds;
        bool locks;
    };
    // The limit is inclusive and counts whole minutes as 60 seconds: with 1 minute, 59 seconds do
    // not lock and 60 do, and with 3 minutes, 179 are still too few. Zero minutes turns the lock
    // off, however long the pause.
    const Case cases[] = {{1, 59, false}, {1, 60, true}, {1, 70, true}, {3, 179, false}, {0, 100000, false}};
    TFrm_Main &main = shown();
    const QDateTime start = Now();
    // Idle time is a difference of two steady readings, so the base cancels out: 5060000 less
    // 5000000 is 60000 ms, which is one minute.
    const qint64 steadyStart = 5000000;
    clock.setSteadyMs(steadyStart);
    // sendEvent() delivers before it returns, so the time of the input can be read right after.
    // The key goes to the tab strip, which shows that the window also notices input to its
    // children.
    auto input = [&main] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(main.tabStrip(), &key);
    };
    for (const Case &c : cases) {
        SessionInfo session = CurrentSession();
        session.IdleLockMinutes = c.minutes;
        PublishSession(session);
        // Record, clock and last input are all reset in each round. Otherwise a case would inherit
        // the idle time or the login of the one before it.
        loginModes.clear();
        clock.setSteadyMs(steadyStart);
        input();
        EXPECT_EQ(main.lastInputMs(), steadyStart);

        clock.setSteadyMs(steadyStart + c.idleSeconds * 1000LL);
        main.LockTMTimer();
        ASSERT_TRUE(workersDone());
        EXPECT_EQ(loginModes.size(), c.locks ? 1 : 0) << c.minutes << " min, " << c.idleSeconds << " s";
        // A login recorded here must be of mode 3, the lock. Comparing the count with the size
        // also holds for the cases that record none.
        EXPECT_EQ(loginModes.count(3), loginModes.size());
    }

    // A correction of the date and time, either way, neither locks at once nor puts the lock off.
    SessionInfo session = CurrentSession();
    session.IdleLockMinutes = 1;
    PublishSession(session);
    // The wall clock jumps one day, 86400 seconds, forward or back, while the steady clock moves
    // on by 10 and then 60 seconds. Only the steady time may count, so the first call must not
    // lock and the second must.
    for (const qint64 jump : {qint64(86400), qint64(-86400)}) {
        loginModes.clear();
        clock.set(start);
        clock.setSteadyMs(steadyStart);
        input();
        clock.set(start.addSecs(jump));
        clock.setSteadyMs(steadyStart + 10000);
        main.LockTMTimer();
        ASSERT_TRUE(workersDone());
        EXPECT_TRUE(loginModes.isEmpty()) << "jump " << jump;
        clock.setSteadyMs(steadyStart + 60000);
        main.LockTMTimer();
        ASSERT_TRUE(workersDone());
        EXPECT_EQ(loginModes, QList<int>{3}) << "jump " << jump;
    }
    clock.set(start);

    // F12 locks at once.
    loginModes.clear();
    main.commandAction(QStringLiteral("离开锁定"))->trigger();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(loginModes, QList<int>{3});
    EXPECT_EQ(main.commandAction(QStringLiteral("离开锁定"))->shortcut(), QKeySequence(Qt::Key_F12));
}

TEST_F(ShellWindow, ShutDownAsksRunsTheExitBackupOnceEmptiesTmpAndEndsTheLoop)
{
    int backups = 0;
    RegisterService(QStringLiteral("BackupOnExit"), [&backups] {
        ++backups;
        QThread::msleep(200);  // long enough for a second close to arrive meanwhile
    });
    TFrm_Main &main = shown();
    const QDir tmp(QDir(AppPath).filePath(QStringLiteral("Tmp")));
    // The leftover lies one folder down, so clearing Tmp has to descend into subfolders.
    ASSERT_TRUE(tmp.mkpath(QStringLiteral("sub")));
    QFile leftover(tmp.filePath(QStringLiteral("sub/preview.png")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    main.close();  // answered No
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否确定退出系统？")});
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.lockTimer()->isActive());
    EXPECT_EQ(RunningWorkerCount(), 0);

    script.clear();
    script.answerYes();
    // The close is posted so that it runs inside the loop. An exit requested before exec() has
    // started would be lost, and the loop would then run on.
    QTimer::singleShot(0, &main, [&] {
        main.close();
        EXPECT_TRUE(main.shuttingDown());
        main.close();  // a second close during the shut-down asks nothing and starts nothing
    });
    // The message loop as the program runs it; the shut-down ends it.
    QTimer::singleShot(10000, &main, [] { QCoreApplication::exit(1); });
    // Zero is the shut-down's own exit code. The ten-second timer ends a hanging loop with 1, so a
    // fault fails the test instead of blocking the run.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    ASSERT_TRUE(workersDone());

    EXPECT_EQ(backups, 1);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否确定退出系统？")});
    // The folder itself goes, not just its contents.
    EXPECT_FALSE(tmp.exists());
    EXPECT_TRUE(main.isVisible());  // the window ends with the application, not before
    // The service registered above holds a reference to the local counter, which dies with this
    // test. An empty one replaces it so that a later shut-down cannot call into it.
    RegisterService(QStringLiteral("BackupOnExit"), [] {});
}

TEST_F(ShellWindow, AWaitingUpdaterEndsWithoutAQuestionAndStarts)
{
    TFrm_Main &main = shown();
    UpdaterPath = QDir(AppPath).filePath(QStringLiteral("ZebUpgrader"));
    // Only a program of this system is started: this one's own start will do.
    QFile self(QStringLiteral("/proc/self/exe"));
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    QFile updater(UpdaterPath);
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    // The first 4096 bytes are enough to carry the executable's header. The copy is never run,
    // since the fixture's starter only records the path.
    updater.write(self.read(4096));
    updater.close();
    UpdateAbortFlag = 0;

    QTimer::singleShot(0, &main, [&main] { main.close(); });
    QTimer::singleShot(10000, &main, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    ASSERT_TRUE(workersDone());
    UpdateAbortFlag = 1;

    // The script was not told to say Yes, so an exit question would have been answered No and the
    // loop would have ended with 1.
    EXPECT_TRUE(script.texts().isEmpty());
    EXPECT_EQ(started, QStringList{UpdaterPath});
}

TEST_F(ShellWindow, CopyingABillOpensTheSlipWindowOrTellsTheOpenOneToCopy)
{
    TFrm_Main &main = shown();
    main.CopyBillToNewSlip(1);
    EXPECT_EQ(OpenedForms().last().className, QStringLiteral("TFrm_AA_ModalAdd1"));
    // The factory notes SlipKind while it builds the window, so this also proves that the kind was
    // set before the window was created, not after.
    EXPECT_EQ(OpenedForms().last().slipKind, 1);
    auto *slip = static_cast<StandInModule *>(main.childByCaption(QStringLiteral("无明细付款开单")));
    ASSERT_NE(slip, nullptr);
    EXPECT_EQ(slip->copyClicks, 0);
    EXPECT_FALSE(main.SlipWindowWasOpen);

    // Another window is put in front and SlipKind is cleared, so that the second copy has to bring
    // the slip window forward and set the kind again. Without these two steps the checks below
    // would hold even if it did nothing.
    main.RunCommand(QStringLiteral("单据查询"));
    SlipKind = 0;
    main.CopyBillToNewSlip(1);
    EXPECT_TRUE(main.SlipWindowWasOpen);
    EXPECT_EQ(activeChild(), QStringLiteral("无明细付款开单"));
    EXPECT_EQ(slip->copyClicks, 1);
    EXPECT_EQ(SlipKind, 1);

    // Without the right nothing opens and nothing is copied; the ids of the refused copy are gone.
    operatorWithRights(QString());
    // The ids start at a value other than zero so that their clearing can be seen. Ids left over
    // from a refused copy could be taken up by the next slip window.
    CopySourceMasterId = 41;
    CopySourceDetailId = 41;
    main.CopyBillToNewSlip(0);
    EXPECT_EQ(main.childByCaption(QStringLiteral("有明细付款开单")), nullptr);
    EXPECT_FALSE(main.SlipWindowWasOpen);
    EXPECT_EQ(CopySourceMasterId.load(), 0);
    EXPECT_EQ(CopySourceDetailId.load(), 0);
}

TEST_F(ShellWindow, EveryWindowCarriesTheProgramsIcon)
{
    TFrm_Main &main = shown();
    main.RunCommand(QStringLiteral("单据查询"));
    // QIcon has no equality operator, so the icons are drawn at one size and compared pixel by
    // pixel.
    const auto picture = [](const QIcon &icon) { return icon.pixmap(32, 32).toImage(); };
    const QImage expected = picture(ProgramIcon());
    // Two null images compare equal, so without this guard a missing program icon would let the
    // checks below pass.
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(picture(main.windowIcon()), expected);
    QMdiSubWindow *sub = main.mdiArea()->currentSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(picture(sub->windowIcon()), expected);
    QDialog dialog(&main);
    EXPECT_EQ(picture(dialog.windowIcon()), expected) << "a dialog of the main window";
}

TEST_F(ShellWindow, StatusPanelsOpenTheFolderAndTheSite)
{
    TFrm_Main &main = shown();
    auto *folderPanel = main.findChild<QLabel *>(QStringLiteral("dxRibbonStatusBar1Panel1"));
    auto *sitePanel = main.findChild<QLabel *>(QStringLiteral("dxRibbonStatusBar1Panel4"));
    QTest::mouseClick(folderPanel, Qt::LeftButton);
    QTest::mouseClick(sitePanel, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({AppPath, MakerSiteUrl}));
    EXPECT_TRUE(sitePanel->font().underline());

    main.resize(1500, 900);
    // At a width of 1500 the five panels fill the bar exactly, 150 + 300 + 450 + 300 + 300, which
    // is 10, 20, 30, 20 and 20 percent. The window is resized first because the limits follow its
    // width.
    const int widths[] = {150, 300, 450, 300, 300};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("dxRibbonStatusBar1Panel%1").arg(i))->maximumWidth(), widths[i]) << i;
}
