/*
 * Checks that the log window opened from the bill query shows the stored log rows of the focused
 * slip, oldest first. Voiding and restoring slip 38 produces the rows, which are read straight
 * from the database and then compared with what the window lists.
 */
#include "SaleQueryFixture.h"

#include "admin/Clt_OpLog.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/ModalWatcher.h"

#include <QMenu>

namespace {

class SaleQueryOpLogTest : public SaleQueryFixture
{
protected:
    void SetUp() override
    {
        // The log command needs its window registered, so this has to run before the command is
        // triggered.
        RegisterOpLogForm();
        openWindow();
    }
    void trigger(const QString &text)
    {
        for (QAction *action : window->AutoResfreshPop1->actions())
            if (action->text() == text)
                action->trigger();
    }

    DialogScript script;
};

} // namespace

TEST_F(SaleQueryOpLogTest, TheBillQueryOpensTheOperationLogOfTheFocusedSlipOldestFirst)
{
    // The slip is voided and brought back: the state changes write its log rows.
    for (const QString &command : {QStringLiteral("作废"), QStringLiteral("反作废")}) {
        // tick adds to the ticks already set, so clearing first leaves slip 38 as the sole target
        // of each command.
        window->cxGrid1->setAllTicked(false);
        tick({38});
        script.answerYes();
        failuresShownBy([&] { trigger(command); });
    }
    QStringList written;
    {
        db::Connection connection(DataConnDefName);
        db::Statement rows = connection.prepare(
            QStringLiteral("select opcontent from xt_log where billid=38 and logflag=0 order by logid"));
        while (rows.next())
            written << rows.value(0).toString();
    }
    ASSERT_EQ(written.size(), 2);
    ASSERT_TRUE(written[0].contains(QStringLiteral("【作废】"))) << written[0].toStdString();

    // With no tick left, the focused row alone tells the log command which slip to show.
    window->cxGrid1->setAllTicked(false);
    window->cxGrid1->setCurrentSourceRow(window->FDM_Master1.find(QStringLiteral("saleid"), 38));
    QStringList shown;
    ModalWatcher<TFrm_Clt_OpLog> watcher(
        [&](TFrm_Clt_OpLog *log) {
            // View rows are mapped to source rows, so the texts are collected in the order seen on
            // screen.
            for (int row = 0; row < log->cxGrid1->viewRowCount(); ++row)
                shown << log->FDM_Master1.value(log->cxGrid1->sourceRowOfViewRow(row), QStringLiteral("opcontent")).toString();
        },
        &ModalWatcher<TFrm_Clt_OpLog>::NoWorkerRuns);
    trigger(QStringLiteral("操作日志"));
    EXPECT_TRUE(watcher.answered());
    EXPECT_EQ(shown, written);
}
