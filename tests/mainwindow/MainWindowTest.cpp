/*
 * Runs the main window's load from start to end: showing the window starts a worker, which
 * publishes settings, company and slip defaults, after which the caption and status line are
 * filled. Tests prepare the data file first, then show the window or start the loader directly,
 * and wait for the workers before they check anything. The shared wait window and a fixed clock
 * are set up before the main window exists.
 */
#include "LoaderFixture.h"
#include "tests/support/DataFileAccess.h"
#include "core/shell/Main.h"
#include "core/work/WaitLoading1.h"
#include "platform/sys/Clock.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "tests/support/WaitTimes.h"

#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <memory>

namespace {

// Records, in order, when the wait window appears and disappears and when the main window's
// caption changes, with the main window's enabled state at that moment.
class LoadObserver : public QObject
{
public:
    // Must be attached before the window is shown, or the first events are missed.
    LoadObserver(QWidget *wait, QWidget *main)
        : m_main(main)
    {
        wait->installEventFilter(this);
        main->installEventFilter(this);
    }

    QStringList events;

protected:
    // Any watched object other than the main window is taken to be the wait window, as only these
    // two are given the filter.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool isMain = watched == m_main;
        if (!isMain && event->type() == QEvent::Show)
            events << QStringLiteral("wait shown");
        else if (!isMain && event->type() == QEvent::Hide)
            events << QStringLiteral("wait hidden");
        else if (isMain && event->type() == QEvent::WindowTitleChange)
            events << (m_main->isEnabled() ? QStringLiteral("caption while enabled") : QStringLiteral("caption while disabled"));
        // The events are only noted, never swallowed, so both windows behave as they would without
        // an observer.
        return false;
    }

private:
    QWidget *m_main;
};

class MainWindowTest : public LoaderFixture
{
protected:
    // The clock stands at 27 July 2023, so the date in the status line can be compared as a fixed
    // text.
    MainWindowTest()
        : clock(QDateTime(QDate(2023, 7, 27), QTime(9, 30)))
    {
        CreateSharedWaitWindow();
    }

    // Workers may still use the window, so they must end before it is destroyed. It is released
    // here explicitly, while the clock and the program folder still exist.
    ~MainWindowTest() override
    {
        EXPECT_TRUE(workersDone());
        main.reset();
    }

    // The window is created on first use, which lets a test change the data file or the operator
    // beforehand.
    TFrm_Main &window()
    {
        if (!main)
            main = std::make_unique<TFrm_Main>();
        return *main;
    }

    // Shows the window (which starts the load) and waits for the load to end.
    void showAndLoad()
    {
        window().show();
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(workersDone());
    }

    // Finds the label by its object name. A missing panel gives a marker text, so the comparison
    // fails with a readable message instead of a null pointer being used.
    QString panel(int index)
    {
        auto *label = window().statusBar()->findChild<QLabel *>(QStringLiteral("dxRibbonStatusBar1Panel%1").arg(index));
        return label ? label->text() : QStringLiteral("<no panel>");
    }

    FixedClock clock;
    std::unique_ptr<TFrm_Main> main;
};

TEST_F(MainWindowTest, TheFirstShowLoadsEverythingAndFillsTheStatusLine)
{
    replaceSettings({{QStringLiteral("softname"), QStringLiteral(" 某公司付款单 ")},
                     {QStringLiteral("pagesize"), QStringLiteral("50")}});
    showAndLoad();

    EXPECT_EQ(window().windowTitle(), QStringLiteral(" 某公司付款单 "));
    EXPECT_EQ(CurrentSettings().PageSize, 50);
    EXPECT_EQ(CurrentCompany().CompanyName, QStringLiteral("Corvane付款单打印系统用户"));
    EXPECT_EQ(CurrentBillDefaults().DefaultPayMethod, QStringLiteral("转账"));
    EXPECT_EQ(CurrentBillDefaults().DefaultPayer, QStringLiteral("管理员"));
    EXPECT_EQ(panel(0), QStringLiteral("就绪"));
    EXPECT_EQ(panel(1), QStringLiteral("安装目录：") + AppPath);
    EXPECT_EQ(panel(2), QStringLiteral("今天是：2023-07-27 星期四 癸卯年(兔)  六月初十"));
    EXPECT_EQ(panel(3), QStringLiteral("管理员[管理员权限]"));
    EXPECT_EQ(panel(4), QStringLiteral("官方网站：") + MakerSiteUrl);
}

// A title of blanks only counts as no title here, although the loader itself stores it unchanged.
// The window is never shown; the loader is started directly, once for each value.
TEST_F(MainWindowTest, WithoutATitleTheCaptionIsTheProgramAndVersion)
{
    for (const QString &softname : {QString(), QStringLiteral("   ")}) {
        replaceSettings({{QStringLiteral("softname"), softname}});
        PublishSettings(SystemSettings());
        window().StartLoaderThread();
        ASSERT_TRUE(workersDone());
        EXPECT_EQ(window().windowTitle(), QStringLiteral("Paylumo13.1")) << '"' << softname.toStdString() << '"';
    }
}

// Starting the load disables the main window and shows the wait window; the caption is set before
// either is undone. The recorded order proves this.
TEST_F(MainWindowTest, TheWaitWindowIsUpWhileTheLoaderRunsAndDownAfterwards)
{
    replaceSettings({{QStringLiteral("softname"), QStringLiteral("新标题")}});
    LoadObserver observer(Frm_WaitLoading1, &window());
    window().show();
    // The wait runs the event loop, so the load can finish, and gives up after kSettleMs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer.events.contains(QStringLiteral("wait hidden")); }, kSettleMs));
    ASSERT_TRUE(workersDone());

    EXPECT_EQ(observer.events, QStringList({QStringLiteral("wait shown"), QStringLiteral("caption while disabled"),
                                            QStringLiteral("wait hidden")}));
    EXPECT_FALSE(Frm_WaitLoading1->isVisible());
    EXPECT_TRUE(window().isEnabled());
    // A count of zero means that each request for the wait window was matched by its release.
    EXPECT_EQ(SharedWaitCount(), 0);
}

TEST_F(MainWindowTest, ASettingThatIsNoIntegerIsReadAsItsStartValueAndTheLoadGoesOn)
{
    replaceSettings({{QStringLiteral("pagesize"), QStringLiteral("abc")},
                     {QStringLiteral("softname"), QStringLiteral("新标题")}});
    // The old method gives way only if the slip defaults are loaded too, so it shows that the bad
    // page size did not stop the later steps.
    BillDefaults earlier;
    earlier.DefaultPayMethod = QStringLiteral("旧方式");
    PublishBillDefaults(earlier);
    showAndLoad();

    EXPECT_EQ(CurrentSettings().SoftTitle, QStringLiteral("新标题"));
    EXPECT_EQ(CurrentSettings().PageSize, 30);
    // the slip defaults, the caption and the status line come up as with good settings
    EXPECT_EQ(CurrentBillDefaults().DefaultPayMethod, QStringLiteral("转账"));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("新标题"));
    EXPECT_EQ(panel(2), QStringLiteral("今天是：2023-07-27 星期四 癸卯年(兔)  六月初十"));
    EXPECT_FALSE(Frm_WaitLoading1->isVisible());
    EXPECT_TRUE(window().isEnabled());
}

// A payment method that the data file does not contain is published after the first load. It
// survives the reload, while page size, caption and operator panel all change.
TEST_F(MainWindowTest, AReloadRefreshesSettingsAndStatusButNotTheSlipDefaults)
{
    showAndLoad();
    BillDefaults kept;
    kept.DefaultPayMethod = QStringLiteral("保留的方式");
    PublishBillDefaults(kept);
    replaceSettings({{QStringLiteral("softname"), QStringLiteral("重新加载")}, {QStringLiteral("pagesize"), QStringLiteral("25")}});
    folder.setOperator(QStringLiteral("张三"), false);

    // This flag makes the next load leave out the slip defaults; without it the marker would be
    // overwritten by 转账.
    window().SettingsReloadFlag = 1;
    window().StartLoaderThread();
    ASSERT_TRUE(workersDone());

    EXPECT_EQ(CurrentSettings().PageSize, 25);
    EXPECT_EQ(window().windowTitle(), QStringLiteral("重新加载"));
    EXPECT_EQ(panel(3), QStringLiteral("张三[其他权限]"));
    EXPECT_EQ(CurrentBillDefaults().DefaultPayMethod, QStringLiteral("保留的方式"));
}

// Only the first show loads. The page size stored in between would turn 30 into 25 if a second
// load ran, and waiting for the workers gives such a load time to show.
TEST_F(MainWindowTest, ShowingTheWindowAgainDoesNotLoadAgain)
{
    showAndLoad();
    replaceSettings({{QStringLiteral("pagesize"), QStringLiteral("25")}});
    window().hide();
    window().show();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(CurrentSettings().PageSize, 30);
}

// The message is asked for on a worker thread but appears through the main window. The script is
// created first so that it is there to record the text when the box comes up.
TEST_F(MainWindowTest, AWorkerShowsAMessageThroughTheMainWindow)
{
    DialogScript script;
    TFrm_Main &main = window();
    StartWorker(&main, [&main] { main.ShowMessageStep(QStringLiteral("备份完成！")); });
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("备份完成！")});
}

} // namespace
