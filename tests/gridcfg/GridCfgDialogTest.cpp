/*
 * Drives the column configuration dialog as an operator would: it edits cells through the grid's
 * model, clicks the buttons and then looks at the messages, the title and the stored rows. Loading
 * and saving run in workers, so a test waits for them after show and after a click before it
 * checks anything. A DialogScript that lives through the click answers the message boxes and
 * records their texts. The last two tests go through OpenGridConfig, which blocks while its dialog
 * is open.
 */
#include "GridCfgFixture.h"

#include "core/grid/Clt_GridCfg.h"
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "core/grid/GridConfig.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridViewModel.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "tests/support/WaitTimes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Keeps processing events while it waits, and returns false if a worker is still running after
// kSettleMs.
bool WaitForWorkers(QObject *window)
{
    return QTest::qWaitFor([window] { return !HasRunningWorker(window); }, kSettleMs);
}

// Opens the dialog of the test grid without blocking and waits for its rows.
void ShowLoaded(TFrm_Clt_GridCfg &dialog, const QString &gridName)
{
    dialog.GridCfgGridName = gridName;
    dialog.show();
    ASSERT_TRUE(WaitForWorkers(&dialog));
}

// Finds the row in the table, hidden columns included. This is a source row, which need not be the
// row number in the view.
int RowOfField(const TFrm_Clt_GridCfg &dialog, const QString &field)
{
    return dialog.FDM_Master1.find(QStringLiteral("s_truecolname"), field);
}

// Types value into the cell of field in the row of column s_truecolname, as the grid's editor does.
bool EditCell(TFrm_Clt_GridCfg &dialog, const QString &rowField, const QString &field, const QVariant &value)
{
    grid::DataGrid *grid = dialog.cxGrid1;
    // The model counts in view rows, so the table's row is translated first. The result of setData
    // tells the test whether the grid accepted the value.
    const int viewRow = grid->viewRowOfSourceRow(RowOfField(dialog, rowField));
    const QModelIndex index = grid->view()->model()->index(viewRow, grid->columnOfField(field));
    return grid->view()->model()->setData(index, value, Qt::EditRole);
}

} // namespace

using GridCfgDialog = GridCfgFixture;

TEST_F(GridCfgDialog, ListsEveryRowAndSavesAnOwnLayoutThatSurvivesARestart)
{
    // The script outlives the inner block, whose end destroys the dialog before the connections
    // are closed.
    DialogScript script;
    {
        TFrm_Clt_GridCfg dialog;
        ShowLoaded(dialog, TestGrid);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("表格列配置(当前：默认配置)"));
        ASSERT_EQ(dialog.FDM_Master1.rowCount(), 4);
        // The hidden remark comes first although its order number is 3, because the dialog lists
        // hidden columns ahead of shown ones.
        EXPECT_EQ(dialog.FDM_Master1.value(0, QStringLiteral("s_truecolname")).toString(), QStringLiteral("remark"));
        EXPECT_EQ(dialog.cxGrid1->column(0).caption, QStringLiteral("系统列名"));
        EXPECT_TRUE(dialog.cxGrid1->column(0).readOnly);

        // The quotes in the caption show that the text reaches the database as a value and not as
        // part of the SQL.
        ASSERT_TRUE(EditCell(dialog, QStringLiteral("billcode"), QStringLiteral("m_colcaption"), QStringLiteral("我的'单号'")));
        ASSERT_TRUE(EditCell(dialog, QStringLiteral("billcode"), QStringLiteral("m_colwidth"), 200));
        ASSERT_TRUE(EditCell(dialog, QStringLiteral("totalamt"), QStringLiteral("m_showflag"), false));
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        ASSERT_TRUE(WaitForWorkers(&dialog));

        EXPECT_TRUE(script.texts().contains(QStringLiteral("保存成功！")));
        EXPECT_EQ(dialog.GridCfgChanged, 1);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("表格列配置(当前：自定义配置)"));
        // All four rows are stored, not just the two rows that were edited, and none for the other
        // operator.
        EXPECT_EQ(ownRowCount(FirstStaffId, TestGrid), 4);
        EXPECT_EQ(ownRowCount(SecondStaffId, TestGrid), 0);
    }

    // A restart: every pooled connection closed, the definitions registered again.
    db::ClearConnections();
    db::DefineConnection(DataConnDefName, {DataFilePath(AppPath), DatabasePassword(), false});
    db::DefineConnection(GridCfgConnDefName, {GridFilePath(AppPath), DatabasePassword(), true});

    const GridLayout shown = LoadGridConfig(TestGrid, 1);
    EXPECT_EQ(shown.kindText, QStringLiteral("自定义配置"));
    // Mode 1 lists shown columns only: remark was hidden by default and totalamt has just been
    // hidden, which leaves billcode and billdate.
    ASSERT_EQ(shown.rows.rowCount(), 2);
    EXPECT_EQ(shown.rows.value(0, QStringLiteral("m_colcaption")).toString(), QStringLiteral("我的'单号'"));
    EXPECT_EQ(shown.rows.value(0, QStringLiteral("m_colwidth")).toInt(), 200);

    TFrm_Clt_GridCfg reopened;
    ShowLoaded(reopened, TestGrid);
    EXPECT_EQ(reopened.windowTitle(), QStringLiteral("表格列配置(当前：自定义配置)"));

    // The other operator still sees the defaults.
    loginAs(SecondStaffId);
    // LoadGridConfig takes no operator; it goes by the session that loginAs published.
    EXPECT_EQ(LoadGridConfig(TestGrid, 1).kindText, QStringLiteral("默认配置"));
}

TEST_F(GridCfgDialog, RefusesARowWithoutWidthOrOrder)
{
    for (const char *field : {"m_colwidth", "m_colno"}) {
        // A new script and a new dialog for each field keep the texts of the two rounds apart, so
        // the list below must hold exactly one message.
        DialogScript script;
        TFrm_Clt_GridCfg dialog;
        ShowLoaded(dialog, TestGrid);
        ASSERT_TRUE(EditCell(dialog, QStringLiteral("billdate"), QLatin1String(field), QVariant()));
        // An emptied number has to arrive as null. A 0 would be a value and would not show that
        // the check for missing ones works.
        EXPECT_TRUE(dialog.FDM_Master1.value(RowOfField(dialog, QStringLiteral("billdate")), QLatin1String(field)).isNull());
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        ASSERT_TRUE(WaitForWorkers(&dialog));
        EXPECT_EQ(script.texts(), QStringList(QLatin1String(field) == QLatin1String("m_colwidth")
                                                  ? QStringLiteral("自定义列宽不能为空！")
                                                  : QStringLiteral("自定义顺序不能为空！")));
        // The refusal also moves the grid to the offending row, so the operator sees which one
        // lacks the value.
        EXPECT_EQ(dialog.cxGrid1->currentSourceRow(), RowOfField(dialog, QStringLiteral("billdate")));
        EXPECT_EQ(dialog.GridCfgChanged, 0);
        EXPECT_EQ(ownRowCount(FirstStaffId, TestGrid), 0);
    }
}

TEST_F(GridCfgDialog, RestoringTheDefaultsDeletesOnlyTheOperatorsRows)
{
    // Both operators start with four rows of their own, so that a delete reaching too far would
    // show in the second count.
    ASSERT_EQ(SaveGridConfig(LoadDefaultGridConfig(TestGrid, 0), TestGrid, FirstStaffId), QString());
    ASSERT_EQ(SaveGridConfig(LoadDefaultGridConfig(TestGrid, 0), TestGrid, SecondStaffId), QString());

    DialogScript script;
    TFrm_Clt_GridCfg dialog;
    ShowLoaded(dialog, TestGrid);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("表格列配置(当前：自定义配置)"));

    // The answer must be set before the click, because the question is raised and answered while
    // the click is being handled.
    script.answerNo();
    QTest::mouseClick(dialog.SpeedButton7, Qt::LeftButton);
    ASSERT_TRUE(WaitForWorkers(&dialog));
    EXPECT_EQ(script.lastText(), QStringLiteral("是否确定恢复默认列配置？"));
    EXPECT_EQ(dialog.GridCfgChanged, 0);
    EXPECT_EQ(ownRowCount(FirstStaffId, TestGrid), 4);

    script.answerYes();
    QTest::mouseClick(dialog.SpeedButton7, Qt::LeftButton);
    ASSERT_TRUE(WaitForWorkers(&dialog));
    EXPECT_EQ(dialog.GridCfgChanged, 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("表格列配置(当前：默认配置)"));
    EXPECT_EQ(ownRowCount(FirstStaffId, TestGrid), 0);
    EXPECT_EQ(ownRowCount(SecondStaffId, TestGrid), 4);
}

TEST_F(GridCfgDialog, OpenGridConfigRefusesWithoutTheRight)
{
    loginAs(FirstStaffId, false);
    DialogScript script;
    // The missing right is reported before any dialog opens, and 0 means that nothing changed.
    EXPECT_EQ(OpenGridConfig(TestGrid), 0);
    EXPECT_EQ(script.texts(), QStringList(QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在"
                                                         "员工目录->员工资料->表格列配置中添加【新增】权限！")));
}

TEST_F(GridCfgDialog, OpenGridConfigReportsASavedChange)
{
    DialogScript script;
    bool saved = false;
    QElapsedTimer elapsed;
    elapsed.start();
    // Plays the operator: OpenGridConfig does not return while its dialog is open, so the clicks
    // have to come from a timer inside the dialog's event loop. Declared after saved and elapsed,
    // it is destroyed before the variables its handler refers to.
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TFrm_Clt_GridCfg *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Closes the dialog after 20 seconds whatever stage it has reached, so that a save that
        // never completes does not keep the test waiting.
        if (elapsed.elapsed() > 20000) {
            dialog->close();
            return;
        }
        // Ticks are skipped until the rows have arrived and again while the save is running; the
        // next one comes 20 ms later.
        if (HasRunningWorker(dialog) || dialog->FDM_Master1.rowCount() == 0)
            return;
        // The flag lets the edit and the save happen once. Later ticks wait for GridCfgChanged to
        // become 1 and then close the dialog with BitBtn3.
        if (!saved) {
            EditCell(*dialog, QStringLiteral("remark"), QStringLiteral("m_showflag"), true);
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            saved = true;
        } else if (dialog->GridCfgChanged == 1) {
            QTest::mouseClick(dialog->BitBtn3, Qt::LeftButton);
        }
    });
    operatorHand.start(20);
    EXPECT_EQ(OpenGridConfig(TestGrid), 1);
    // Showing remark adds a fourth column to the three that are shown by default.
    EXPECT_EQ(LoadGridConfig(TestGrid, 1).rows.rowCount(), 4);
}
