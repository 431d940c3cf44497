/*
 * Opens several list windows in one main window and checks that they leave one another alone: no
 * extra loads, no lost searches, no window pushing itself to the front. A LoadCounter on each
 * window's table counts its resets, and ListState records what a list shows, so a test can take
 * both before switching windows and compare afterwards. The other tests check keyboard focus by
 * sending Esc to whatever holds it. Loads run in workers, so nearly every step is followed by
 * settle before anything is compared.
 */
#include "BaseDataFixture.h"

#include "basedata/BaseDataForms.h"
#include "core/kit/ListPanel.h"
#include "core/kit/Pager.h"
#include "core/shell/Main.h"
#include "platform/ui/Worker.h"
#include "slips/SS_SaleDetail1.h"
#include "slips/SS_SaleQuery1.h"
#include "slips/SaleStatsWindow.h"
#include "tests/support/WaitTimes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>

#include <map>
#include <memory>

namespace {

// Counts the loads that reach a list's rows.
class LoadCounter : public db::MemTableObserver
{
public:
    // The counter registers itself with the table and keeps the handle as long as it lives. Resets
    // before this point are not counted.
    explicit LoadCounter(db::MemTable &table) : m_handle(table.addObserver(this)) {}
    void tableReset() override { ++loads; }
    int loads = 0;

private:
    db::ObserverHandle m_handle;
};

// What an operator set in a list and sees of it.
struct ListState {
    int choice = 0;
    QString text;
    QString condition;
    int rows = 0;
    QString total;
    // Member-wise comparison, so one EXPECT_EQ covers the search, the row count and the total
    // together.
    bool operator==(const ListState &) const = default;
};

// Takes both the typed text and the condition in force, since they can differ until the search
// button is pressed.
ListState StateOf(ListPanel *list)
{
    return {list->ComboBox1->currentIndex(), list->Edit1->text(), list->searchCondition(), list->FDM_Master1.rowCount(),
            list->pager->StatusPanels[0]->text()};
}

// The main window with the base-data and slip windows, the catalogs holding a few rows.
class SideBySideListsTest : public BaseDataFixture
{
protected:
    SideBySideListsTest()
    {
        exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,namecode,useflag) values"
                            "(1,'DW0001','甲公司','JGS',0),(2,'DW0002','乙公司','YGS',0),(3,'DW0003','丙公司','BGS',0)"));
        exec(QStringLiteral("insert into aa_goods(goodsid,tablecode,name,namecode,price,useflag) values"
                            "(1,'XM0001','运输费','YSF',10,0),(2,'XM0002','装卸费','ZXF',5,0)"));
        exec(QStringLiteral("insert into ss_sale(saleid,billcode,billtype,billdate,kh_name) values"
                            "(1,'FK-1',0,'2023-07-01','甲公司'),(2,'FK-2',0,'2023-07-02','乙公司')"));
        RegisterBaseDataForms();
        RegisterSaleQuery();
        RegisterSaleDetail();
        // Replaces the login with one that succeeds at once, so that building the main window asks
        // nobody for a password. The destructor takes it out again, because it is set on the class
        // and would outlive this test.
        TFrm_Main::SetLoginRunner([](int) { return true; });
        main = std::make_unique<TFrm_Main>();
        Frm_Main = main.get();
        main->show();
        main->activateWindow();
        // Focus and key events go to the active window, so the tests can't start before the main
        // window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get(), kSettleMs));
        EXPECT_TRUE(workersDone());
    }
    ~SideBySideListsTest() override
    {
        // The order matters: jobs finish before the windows they belong to go, the counters let go
        // of the tables of windows still open, and the global pointer is cleared once the main
        // window is gone.
        WaitForAllWorkers();
        counters.clear();
        main.reset();
        Frm_Main = nullptr;
        TFrm_Main::SetLoginRunner({});
    }

    // childByCaption gives the content widget; the MDI frame is its parent. Returns null when no
    // window has that caption or its parent is no QMdiSubWindow.
    QMdiSubWindow *frameOf(const QString &caption) const
    {
        QWidget *window = main->childByCaption(caption);
        return window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr;
    }
    std::map<QString, int> loads() const
    {
        std::map<QString, int> counts;
        for (const auto &[caption, counter] : counters)
            counts[caption] = counter->loads;
        return counts;
    }
    // Lets the windows do whatever they would do now, then waits until no job runs.
    void settle()
    {
        // The short wait runs the event loop so that queued calls and timers can start their jobs;
        // asking for finished workers at once could succeed before a job had begun. A failed
        // ASSERT here leaves only settle, not the calling test.
        QTest::qWait(50);
        ASSERT_TRUE(workersDone());
    }

    std::unique_ptr<TFrm_Main> main;
    // Keyed by window caption, as are the counts and states the test compares.
    std::map<QString, std::unique_ptr<LoadCounter>> counters;
};

} // namespace

TEST_F(SideBySideListsTest, FiveListsOpenTogetherLoadOnceKeepTheirSearchesSettleAndClose)
{
    const QStringList captions = {QStringLiteral("单据查询"), QStringLiteral("员工目录"), QStringLiteral("收款单位目录"),
                                  QStringLiteral("付款项目目录"), QStringLiteral("单据明细统计")};
    for (const QString &caption : captions) {
        main->RunCommand(caption);
        QWidget *window = main->childByCaption(caption);
        ASSERT_TRUE(window) << caption.toStdString();
        // The rows a window shows come with its loads, after it opened.
        if (auto *list = qobject_cast<ListPanel *>(window))
            counters[caption] = std::make_unique<LoadCounter>(list->FDM_Master1);
        else if (auto *stats = qobject_cast<SaleStatsWindow *>(window))
            counters[caption] = std::make_unique<LoadCounter>(stats->FDM_Master1);
        ASSERT_TRUE(counters.count(caption)) << caption.toStdString();
    }
    settle();
    EXPECT_EQ(main->mdiArea()->currentSubWindow(), frameOf(captions.last())) << "the last opened stays in front";
    // Only at least one load per window is asked for here; exact counts are compared from the
    // snapshot taken after the searches.
    const std::map<QString, int> opened = loads();
    for (const auto &[caption, count] : opened)
        EXPECT_GT(count, 0) << caption.toStdString() << " shows its rows";

    // Each list gets a search of the operator's.
    auto *payees = qobject_cast<ListPanel *>(main->childByCaption(QStringLiteral("收款单位目录")));
    auto *staff = qobject_cast<ListPanel *>(main->childByCaption(QStringLiteral("员工目录")));
    auto *stats = qobject_cast<SaleStatsWindow *>(main->childByCaption(QStringLiteral("单据明细统计")));
    ASSERT_TRUE(payees && staff && stats);
    main->ActivateChildByCaption(QStringLiteral("收款单位目录"));
    // Only 甲公司 of the three seeded payees contains this text, hence one row and a total of 1
    // below.
    payees->Edit1->setText(QStringLiteral("甲"));
    QTest::mouseClick(payees->SpeedButton3, Qt::LeftButton);
    main->ActivateChildByCaption(QStringLiteral("员工目录"));
    staff->ComboBox1->setCurrentIndex(staff->ComboBox1->findText(QStringLiteral("按员工编号查询")));
    staff->Edit1->setText(QStringLiteral("YG"));
    QTest::mouseClick(staff->SpeedButton3, Qt::LeftButton);
    main->ActivateChildByCaption(QStringLiteral("单据明细统计"));
    // No search button is pressed here; the date only has to survive the window switching. Should
    // the change start a load, settle lets it finish before the counts are taken.
    stats->DateTimePicker1->setDate(QDate(2020, 1, 1));
    settle();
    ASSERT_EQ(payees->FDM_Master1.rowCount(), 1);
    EXPECT_EQ(StateOf(payees).total, QStringLiteral("总记录：1"));
    // Holds the windows that are ListPanels; the cast leaves out the others, and the statistics
    // window's date is checked on its own.
    std::map<QString, ListState> kept;
    for (const QString &caption : captions)
        if (auto *list = qobject_cast<ListPanel *>(main->childByCaption(caption)))
            kept[caption] = StateOf(list);
    // The baseline for all that follows. It is taken after settle, so every later difference comes
    // from switching windows and not from a search.
    const std::map<QString, int> searched = loads();

    // Tab by tab, back again, one minimised and restored.
    QTabBar *tabs = main->tabStrip();
    // After one pass over all five, the first and then the staff list are chosen again, so windows
    // already visited are brought back too.
    for (const QString &caption : captions + QStringList{captions.first(), QStringLiteral("员工目录")}) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption)
                tabs->setCurrentIndex(i);
        settle();
        EXPECT_EQ(main->mdiArea()->currentSubWindow(), frameOf(caption)) << caption.toStdString() << " comes forward";
    }
    // The staff list is in front at this point, so the payee list is minimised from behind and
    // then has to be both restored and activated.
    frameOf(QStringLiteral("收款单位目录"))->showMinimized();
    settle();
    main->ActivateChildByCaption(QStringLiteral("收款单位目录"));
    settle();
    EXPECT_EQ(main->mdiArea()->currentSubWindow(), frameOf(QStringLiteral("收款单位目录")));

    EXPECT_EQ(loads(), searched) << "showing a window again loads nothing";
    // Long enough for a delayed or repeated timer to show itself as a load, a running worker or a
    // change of the front window.
    QTest::qWait(2000);
    EXPECT_EQ(RunningWorkerCount(), 0);
    EXPECT_EQ(loads(), searched) << "two seconds later nothing has loaded either";
    EXPECT_EQ(main->mdiArea()->currentSubWindow(), frameOf(QStringLiteral("收款单位目录"))) << "nothing took the front";
    for (const auto &[caption, state] : kept)
        EXPECT_EQ(StateOf(qobject_cast<ListPanel *>(main->childByCaption(caption))), state)
            << caption.toStdString() << " keeps its search and rows";
    EXPECT_EQ(staff->ComboBox1->currentText(), QStringLiteral("按员工编号查询"));
    EXPECT_EQ(stats->DateTimePicker1->date(), QDate(2020, 1, 1));

    // Each closes from its tab and is freed.
    for (const QString &caption : captions) {
        // The QPointer turns null when the window is destroyed, which tells a freed window from
        // one that is merely hidden.
        const QPointer<QWidget> window = main->childByCaption(caption);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption)
                emit tabs->tabCloseRequested(i);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // A window closed through deleteLater goes only when its DeferredDelete event is
                // handled, so those events are sent here on each poll.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return !window;
            },
            kSettleMs))
            << caption.toStdString();
    }
    EXPECT_FALSE(main->childCaptions().contains(QStringLiteral("收款单位目录")));
}

// A window brought forward by its tab, also from minimised, takes the keys at once: Esc closes it.
TEST_F(SideBySideListsTest, AWindowChosenByItsTabTakesTheKeysAtOnce)
{
    main->RunCommand(QStringLiteral("员工目录"));
    main->RunCommand(QStringLiteral("付款项目目录"));
    settle();
    QTabBar *tabs = main->tabStrip();
    // A real mouse click, unlike the setCurrentIndex used above, so focus moves as it does for an
    // operator.
    const auto clickTab = [&](const QString &caption) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption)
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        settle();
    };
    const auto pressEsc = [&](const QPointer<QWidget> &window) {
        // With a null target QTest sends the key to the widget that has the focus. The helper thus
        // succeeds only if the chosen window took the focus without a further click.
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Escape);
        return QTest::qWaitFor(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return !window;
            },
            kSettleMs);
    };

    const QPointer<QWidget> staff = main->childByCaption(QStringLiteral("员工目录"));
    clickTab(QStringLiteral("员工目录"));
    ASSERT_EQ(main->mdiArea()->currentSubWindow(), frameOf(QStringLiteral("员工目录")));
    EXPECT_TRUE(pressEsc(staff)) << "Esc closes the window whose tab was clicked";
    EXPECT_EQ(main->childCaptions(), QStringList({"导航窗口", "付款项目目录"}));

    const QPointer<QWidget> items = main->childByCaption(QStringLiteral("付款项目目录"));
    // Going to the navigation window first makes the next click a real change of tab, which then
    // has to restore the minimised window as well.
    frameOf(QStringLiteral("付款项目目录"))->showMinimized();
    clickTab(QStringLiteral("导航窗口"));
    clickTab(QStringLiteral("付款项目目录"));
    ASSERT_FALSE(frameOf(QStringLiteral("付款项目目录"))->isMinimized());
    EXPECT_TRUE(pressEsc(items)) << "Esc closes the window brought back from minimised";
    EXPECT_EQ(main->childCaptions(), QStringList{QStringLiteral("导航窗口")});
}

// A window just opened from the ribbon takes the keys once its load is done: Esc closes it.
TEST_F(SideBySideListsTest, AWindowJustOpenedTakesTheKeys)
{
    main->RunCommand(QStringLiteral("员工目录"));
    settle();
    const QPointer<QWidget> staff = main->childByCaption(QStringLiteral("员工目录"));
    ASSERT_TRUE(staff);
    // The offscreen platform activates every window it shows, the wait display too, and leaves none
    // active when that hides; on a desktop the display never takes the activation from the main window.
    main->windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get(), kSettleMs));
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !staff;
        },
        kSettleMs))
        << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}
