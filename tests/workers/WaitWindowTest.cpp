/*
 * Checks the wait window that is up while a worker runs: what it shows, which window it disables
 * and when it goes away. ShowWaitWindow and its list, frame and data-module variants use one
 * shared window and count their calls, so each on needs an off; the private variant gives a dialog
 * a wait window of its own. RunWorkerBody puts the on before the work and the off after it, even
 * when the work throws. The fixture creates the shared window and checks after each test that the
 * count is back at 0, so an on left open fails there.
 */
#include "Gate.h"
#include "tests/support/DataFileAccess.h"
#include "core/common/ErrorLog.h"
#include "core/session/Globals.h"
#include "core/shell/Main.h"
#include "core/work/WaitLoading1.h"
#include "core/work/WorkerBody.h"
#include "platform/db/MemTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/sys/Clock.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Worker.h"
#include "tests/support/ErrorLogText.h"
#include "tests/support/WaitTimes.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const QString LoadingText = QStringLiteral("正在加载数据，请稍候......");

// Keeps the event loop running while it waits. The worker needs that loop to show the wait window
// before it gets to open its gate, so blocking the GUI thread in Gate::wait would hold up the very
// step the gate depends on.
bool waitOpen(Gate &gate)
{
    return QTest::qWaitFor([&] { return gate.isOpen(); }, kSettleMs);
}

// Saves a picture of widget when PAYLUMO_SNAPSHOTS names a folder, so a person can look at it.
void snapshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("PAYLUMO_SNAPSHOTS");
    if (!folder.isEmpty())
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class WaitWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedAppPath = AppPath;
        // The global path points to a temporary folder for one test, and TearDown puts the old one
        // back before m_dir removes the folder.
        AppPath = m_dir.path();
        CreateSharedWaitWindow();
    }

    void TearDown() override
    {
        EXPECT_EQ(SharedWaitCount(), 0);
        EXPECT_FALSE(Frm_WaitLoading1->isVisible());
        AppPath = m_savedAppPath;
    }

    QTemporaryDir m_dir;
    QString m_savedAppPath;
};

} // namespace

TEST_F(WaitWindowTest, LooksLikeTheWaitWindow)
{
    // A separate instance and not the shared one, so the count that TearDown checks is not
    // touched.
    TFrm_WaitLoading1 wait;
    EXPECT_EQ(wait.size(), QSize(450, 180));
    EXPECT_TRUE(wait.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(wait.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(wait.LB_Content->text(), LoadingText);
    EXPECT_TRUE(wait.LB_Content->wordWrap());
    EXPECT_TRUE(wait.LB_Content->font().bold());
    EXPECT_EQ(wait.LB_Content->font().pixelSize(), 16);
    EXPECT_TRUE(wait.ActivityIndicator1->isAnimating()) << "a new wait window spins at once";
    wait.StopWait();
    EXPECT_FALSE(wait.ActivityIndicator1->isAnimating());
    EXPECT_TRUE(wait.LB_Content->text().isEmpty());
}

TEST_F(WaitWindowTest, AWorkerThatThrowsStillTakesTheWaitDownAndEnablesItsWindowAndLogsTheFailure)
{
    QWidget window;
    window.show();
    Gate working;
    Gate release;
    bool resultShown = false;
    // RunWorkerBody gets the on/off step, the work, the result step and the name under which a
    // failure is logged. The work throws here, and the off and the result step have to run all the
    // same; without the off the window would stay disabled for good.
    StartWorker(&window, [&] {
        RunWorkerBody(
            &window, [&](bool on) { ShowWaitWindow(&window, on, LoadingText); },
            [&] {
                // Opened from within the work, so the on step has already been carried out when
                // the test sees it. The worker is then held at release, and the exception comes
                // only after the checks on the visible wait window.
                working.open();
                release.wait();
                throw std::runtime_error("database disk image is malformed");
            },
            [&] { resultShown = true; }, QStringLiteral("T_00001"));
    });
    ASSERT_TRUE(waitOpen(working));
    EXPECT_TRUE(Frm_WaitLoading1->isVisible());
    EXPECT_EQ(Frm_WaitLoading1->LB_Content->text(), LoadingText);
    EXPECT_TRUE(Frm_WaitLoading1->ActivityIndicator1->isAnimating());
    EXPECT_FALSE(window.isEnabled());
    snapshot(Frm_WaitLoading1, QStringLiteral("wait-window"));

    release.open();
    ASSERT_TRUE(workersDone());
    EXPECT_FALSE(Frm_WaitLoading1->isVisible());
    EXPECT_TRUE(Frm_WaitLoading1->LB_Content->text().isEmpty()) << "the label stays empty until the next on";
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(resultShown) << "the result step still runs after a failed work";
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[T_00001] [0_0_0] database disk image is malformed")))
        << ErrorLogText().toStdString();
}

TEST_F(WaitWindowTest, OverlappingWorkersKeepTheWaitUpUntilTheLastEnds)
{
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    Gate firstOn, secondOn, releaseFirst, releaseSecond;
    // Makes the body for one worker. Window and text are copied, because the body runs after this
    // call has returned. The gates cannot be copied, since they hold a mutex; they are taken by
    // reference and live in the test until both workers are done.
    auto body = [](QWidget *window, const QString &text, Gate &on, Gate &release) {
        return [window, text, &on, &release] {
            RunWorkerBody(window, [window, text](bool show) { ShowWaitWindow(window, show, text); },
                          [&] {
                              on.open();
                              release.wait();
                          });
        };
    };
    StartWorker(&first, body(&first, QStringLiteral("正在加载数据，请稍候......"), firstOn, releaseFirst));
    ASSERT_TRUE(waitOpen(firstOn));
    StartWorker(&second, body(&second, QStringLiteral("正在删除数据，请稍候......"), secondOn, releaseSecond));
    ASSERT_TRUE(waitOpen(secondOn));
    // Two ons make 2. The first off leaves 1 and the wait window stays, the second leaves 0 and it
    // goes. Each window is counted on its own as well, so the first is enabled again as soon as
    // its own worker ends.
    EXPECT_EQ(SharedWaitCount(), 2);
    EXPECT_EQ(Frm_WaitLoading1->LB_Content->text(), QStringLiteral("正在删除数据，请稍候......"))
        << "the last on sets the text";

    releaseFirst.open();
    // Asks about the first window alone, because the second worker is still held at its gate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !HasRunningWorker(&first); }, kSettleMs));
    EXPECT_TRUE(Frm_WaitLoading1->isVisible()) << "the first off does not take the wait down";
    EXPECT_EQ(Frm_WaitLoading1->LB_Content->text(), QStringLiteral("正在删除数据，请稍候......"));
    EXPECT_TRUE(first.isEnabled());
    EXPECT_FALSE(second.isEnabled());

    releaseSecond.open();
    ASSERT_TRUE(workersDone());
    EXPECT_FALSE(Frm_WaitLoading1->isVisible());
    EXPECT_TRUE(second.isEnabled());
}

TEST_F(WaitWindowTest, AWindowWithTwoWorkersIsEnabledOnlyAfterBoth)
{
    QWidget window;
    // Called straight from the GUI thread, with no worker, so the order is fixed. The count goes
    // 1, 2, 1, 0 and the window is enabled at 0. The extra off then leaves it at 0; at -1 the next
    // on would only bring it back to 0.
    ShowWaitWindow(&window, true, QStringLiteral("正在加载表头"));
    ShowWaitWindow(&window, true, QStringLiteral("正在加载明细"));
    ShowWaitWindow(&window, false, QString());
    EXPECT_FALSE(window.isEnabled());
    EXPECT_TRUE(Frm_WaitLoading1->isVisible());
    ShowWaitWindow(&window, false, QString());
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(Frm_WaitLoading1->isVisible());
    ShowWaitWindow(&window, false, QString());
    EXPECT_EQ(SharedWaitCount(), 0) << "an unmatched off changes nothing";
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(WaitWindowTest, ListVariantHoldsTheGridAndFocusesTheFirstRowOnlyWhenAsked)
{
    db::MemTable table;
    table.addField(QStringLiteral("name"));
    grid::DataGrid grid;
    grid.setTable(&table);
    grid::GridColumn column;
    column.field = QStringLiteral("name");
    column.caption = QStringLiteral("名称");
    grid.setColumns({column});
    grid.show();

    // The list variant also stops the grid from repainting between on and off, so it does not draw
    // rows while they change. The last argument says whether the off moves to the first row; with
    // no rows the current row stays -1.
    ShowListWaitWindow(&grid, &grid, true, LoadingText, true);
    EXPECT_FALSE(grid.updatesEnabled());
    ShowListWaitWindow(&grid, &grid, false, QString(), true);
    EXPECT_TRUE(grid.updatesEnabled());
    EXPECT_EQ(grid.currentViewRow(), -1) << "an empty page focuses no row";

    for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
        table.append();
        table.setFieldValue(QStringLiteral("name"), name);
        table.post();
    }
    // Starts on the second row, so the two modes can be told apart: false leaves row 1 current,
    // true moves to row 0.
    grid.setCurrentCell(1, 0);
    ShowListWaitWindow(&grid, &grid, true, LoadingText, false);
    ShowListWaitWindow(&grid, &grid, false, QString(), false);
    EXPECT_EQ(grid.currentViewRow(), 1) << "keep position";
    ShowListWaitWindow(&grid, &grid, true, LoadingText, true);
    ShowListWaitWindow(&grid, &grid, false, QString(), true);
    EXPECT_EQ(grid.currentViewRow(), 0);
}

TEST_F(WaitWindowTest, FrameVariantWithMode2PutsTheCaretAtTheEndOfThePayeeBox)
{
    QWidget window;
    auto *frame = new QWidget(&window);
    auto *payee = new QLineEdit(QStringLiteral("北京某某公司"), frame);
    auto *other = new QLineEdit(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(payee);
    layout->addWidget(other);
    window.show();
    // The focus is put elsewhere and the caret at the start, so mode 2 has to move both to pass.
    other->setFocus();
    payee->setCursorPosition(0);

    // With mode 0 the caret stays at 0; with mode 2 the off puts the focus into the payee box and
    // the caret behind its last character. A disabled widget cannot take the focus, so this has to
    // come after the frame is enabled again.
    ShowFrameWaitWindow(frame, nullptr, true, LoadingText, 0, payee);
    EXPECT_FALSE(frame->isEnabled());
    ShowFrameWaitWindow(frame, nullptr, false, QString(), 0, payee);
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_EQ(payee->cursorPosition(), 0);

    ShowFrameWaitWindow(frame, nullptr, true, LoadingText, 2, payee);
    ShowFrameWaitWindow(frame, nullptr, false, QString(), 2, payee);
    EXPECT_EQ(window.focusWidget(), payee);
    EXPECT_EQ(payee->cursorPosition(), payee->text().size());
}

TEST_F(WaitWindowTest, DataModuleVariantDisablesTheMainWindow)
{
    TFrm_Main main;
    TFrm_Main *savedMain = Frm_Main;
    // ShowDataModuleWaitWindow is given no window and disables the one in Frm_Main. The test's own
    // is published here, and the old pointer is put back before main is destroyed.
    Frm_Main = &main;
    ShowDataModuleWaitWindow(true, QStringLiteral("正在备份数据，请稍候......"));
    EXPECT_FALSE(main.isEnabled());
    EXPECT_TRUE(Frm_WaitLoading1->isVisible());
    ShowDataModuleWaitWindow(false, QString());
    EXPECT_TRUE(main.isEnabled());
    Frm_Main = savedMain;
}

TEST_F(WaitWindowTest, PrivateVariantUsesAWaitWindowOfTheDialogsOwnForAsLongAsItWorks)
{
    QDialog dialog;
    dialog.show();
    // The first on stores the new wait window here, and the later calls find it through the same
    // pointer. As a QPointer it turns null by itself when the window is freed.
    QPointer<TFrm_WaitLoading1> privateWait;
    ShowPrivateWaitWindow(&dialog, privateWait, true, QStringLiteral("正在登录，请稍候......"));
    ASSERT_FALSE(privateWait.isNull());
    EXPECT_NE(privateWait.data(), Frm_WaitLoading1);
    EXPECT_EQ(privateWait->parentWidget(), &dialog);
    EXPECT_TRUE(privateWait->isVisible());
    EXPECT_EQ(privateWait->LB_Content->text(), QStringLiteral("正在登录，请稍候......"));
    EXPECT_FALSE(Frm_WaitLoading1->isVisible());
    EXPECT_FALSE(dialog.isEnabled());

    // The second on keeps the window and counts to 2. The first off leaves 1, so the window
    // survives it; the second leaves 0, which frees the window and enables the dialog.
    TFrm_WaitLoading1 *first = privateWait;
    ShowPrivateWaitWindow(&dialog, privateWait, true, QStringLiteral("正在升级数据库"));
    EXPECT_EQ(privateWait.data(), first);
    ShowPrivateWaitWindow(&dialog, privateWait, false, QString());
    EXPECT_FALSE(privateWait.isNull());
    ShowPrivateWaitWindow(&dialog, privateWait, false, QString());
    EXPECT_TRUE(privateWait.isNull()) << "freed by the last off";
    EXPECT_TRUE(dialog.isEnabled());
}
