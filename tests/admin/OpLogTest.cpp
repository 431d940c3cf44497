/*
 * Checks which rows the operation log window lists for a bill and kind, and in what order. The
 * window is modal, so ShownEvents sets up a ModalWatcher before it calls ShowOperationLog; the
 * watcher reads the rows while the window is open. The shared wait window and the form's
 * registration come before the first call.
 */
#include "admin/Clt_OpLog.h"
#include "core/shell/FormHelpers.h"
#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TempProgramFolder.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// logId also sets the minute, so 3 is logged at 09:03 and 12 at 09:12. Ids from 60 up wrap round
// and would no longer be in time order.
void AddLog(int logId, qint64 billId, int flag, const QString &content)
{
    db::Connection connection(DataConnDefName);
    connection.exec(QStringLiteral("insert into xt_log(logid,op_name,opdate,opcontent,billcode,billid,logflag) "
                                   "values(?1,'管理员',?2,?3,?4,?5,?6)"),
                    {logId, QStringLiteral("2026-12-13 09:%1:00").arg(logId % 60, 2, 10, QLatin1Char('0')), content,
                     QStringLiteral("FK%1").arg(billId), billId, flag});
}

// What the operation log of the bill shows, column "事件" in view order.
QStringList ShownEvents(int billId, int kind, const std::function<void(TFrm_Clt_OpLog *)> &alsoDo = {})
{
    QStringList events;
    ModalWatcher<TFrm_Clt_OpLog> watcher(
        [&](TFrm_Clt_OpLog *window) {
            EXPECT_EQ(window->windowTitle(), QStringLiteral("操作日志"));
            for (int row = 0; row < window->cxGrid1->viewRowCount(); ++row)
                events << window->FDM_Master1.value(window->cxGrid1->sourceRowOfViewRow(row), QStringLiteral("opcontent"))
                              .toString();
            // Runs after the rows are read, so what it does cannot change the returned list.
            if (alsoDo)
                alsoDo(window);
        },
        &ModalWatcher<TFrm_Clt_OpLog>::NoWorkerRuns);
    EXPECT_TRUE(ShowOperationLog(billId, kind));
    // Without this, a window that never appeared would pass for an empty log.
    EXPECT_TRUE(watcher.answered());
    return events;
}

} // namespace

TEST(OpLog, ListsTheRowsOfOneBillAndKindOldestFirst)
{
    TempProgramFolder folder;
    CreateSharedWaitWindow();
    RegisterOpLogForm();
    // The ids are out of order on purpose of the check: insertion order would give 12, 3, 7, 15.
    // Row 8 differs only in kind and row 9 only in bill.
    AddLog(12, 5, 0, QStringLiteral("打印单据"));
    AddLog(3, 5, 0, QStringLiteral("新增单据"));
    AddLog(7, 5, 0, QStringLiteral("修改单据"));
    AddLog(15, 5, 0, QStringLiteral("再次打印"));
    AddLog(8, 5, 100, QStringLiteral("系统设置"));
    AddLog(9, 6, 0, QStringLiteral("另一张单据"));

    EXPECT_EQ(ShownEvents(5, 0), (QStringList{QStringLiteral("新增单据"), QStringLiteral("修改单据"),
                                               QStringLiteral("打印单据"), QStringLiteral("再次打印")}));
    EXPECT_EQ(ShownEvents(5, 100), QStringList{QStringLiteral("系统设置")});

    // "导出" of an empty list goes to the export, which says there is nothing to write.
    DialogScript script;
    EXPECT_TRUE(ShownEvents(99, 0, [](TFrm_Clt_OpLog *window) { window->SpBtAdd->click(); }).isEmpty());
    // Exactly one message, and the click must not fail silently.
    EXPECT_EQ(script.texts().size(), 1);
}
