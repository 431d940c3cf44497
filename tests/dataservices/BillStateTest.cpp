/*
 * Runs ChangeBillState with operations 0 (void), 1 (undo the void) and 2 (delete) and checks the
 * returned message, the state the slip ends in and the log row. A parameterized case stores the
 * slip in its start state, dumps the database and then makes the change; a case without log text
 * is a refusal and must leave the dump as it was. A separate test blocks the log insert and
 * expects the slip change to be undone with it.
 */
#include "DataTestSupport.h"
#include "tests/support/DataFileAccess.h"

#include "core/data/BillState.h"
#include "platform/sys/Clock.h"

namespace {

struct StateCase {
    const char *name;
    int startState;     // billstate of slip 1; -1: no slip
    int operation;
    const char *result;
    int endState;       // -1: the slip is gone
    const char *logText;  // empty: no log row
};

class ChangeBillStateTest : public DataFileTest, public ::testing::WithParamInterface<StateCase>
{
protected:
    ChangeBillStateTest() { LogInAdministrator(folder); }
    // The time stands still so that zfdate and opdate can be compared as exact text.
    FixedClock clock{QDateTime(QDate(2023, 7, 27), QTime(10, 15, 2))};
};

TEST_P(ChangeBillStateTest, ChangesOnlyFromTheExpectedState)
{
    const StateCase c = GetParam();
    if (c.startState >= 0) {
        // A slip that starts voided carries another person's name and an older date, so the undo
        // case has something to clear.
        exec(QStringLiteral("insert into ss_sale(saleid,billcode,billstate,zf_name,zfdate)values(1,'FK-1',?1,?2,?3)"),
             {c.startState, c.startState == 2 ? QVariant(QStringLiteral("李四")) : QVariant(),
              c.startState == 2 ? QVariant(QStringLiteral("2023-07-01 08:00:00")) : QVariant()});
        exec(QStringLiteral("insert into ss_saledetail(saledetailid,saleid,name)values(1,1,'a'),(2,1,'b')"));
    }
    const QString before = dumpDatabase();
    EXPECT_EQ(ChangeBillState(c.operation, 1), QString::fromUtf8(c.result));
    const QString logText = QString::fromUtf8(c.logText);
    if (logText.isEmpty()) {
        EXPECT_EQ(dumpDatabase(), before);
        return;
    }
    // In SQLite, || with a NULL operand gives NULL, so one unset log column is enough to fail this
    // comparison.
    EXPECT_EQ(scalar(QStringLiteral("select opcontent||'|'||billcode||'|'||billid||'|'||logflag||'|'||op_name||'|'||opdate from xt_log")).toString(),
              logText + QStringLiteral("|FK-1|1|0|管理员|2023-07-27 10:15:02"));
    if (c.endState < 0) {
        EXPECT_EQ(count(QStringLiteral("ss_sale"), QStringLiteral("saleid=1")), 0);
        EXPECT_EQ(count(QStringLiteral("ss_saledetail"), QStringLiteral("saleid=1")), 0);
    } else if (c.endState == 2) {
        EXPECT_EQ(scalar(QStringLiteral("select billstate||'|'||zf_name||'|'||zfdate from ss_sale")).toString(),
                  QStringLiteral("2|管理员|2023-07-27 10:15:02"));
    } else {
        // The expected text holds state 0, an empty zf_name and a NULL zfdate. A NULL zf_name
        // would turn the whole result into NULL, so the name has to be an empty string.
        EXPECT_EQ(scalar(QStringLiteral("select billstate||'|'||zf_name||'|'||ifnull(zfdate,'null') from ss_sale")).toString(),
                  QStringLiteral("0||null"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeBillStateTest,
    ::testing::Values(StateCase{"VoidNormal", 0, 0, "", 2, "【作废】单据"},
                      StateCase{"VoidVoided", 2, 0, "单据状态已改变或已删除！", 2, ""},
                      StateCase{"VoidMissing", -1, 0, "单据状态已改变或已删除！", -1, ""},
                      StateCase{"UnvoidVoided", 2, 1, "", 0, "【反作废】单据"},
                      StateCase{"UnvoidNormal", 0, 1, "单据状态已改变或已删除！", 0, ""},
                      StateCase{"DeleteNormal", 0, 2, "", -1, "【删除】单据"},
                      StateCase{"DeleteVoided", 2, 2, "单据已作废或已删除！", 2, ""},
                      StateCase{"DeleteMissing", -1, 2, "单据已作废或已删除！", -1, ""}),
    [](const ::testing::TestParamInfo<StateCase> &info) { return std::string(info.param.name); });

TEST_F(DataFileTest, ChangeBillStateFailureRollsBackAndLogs)
{
    exec(QStringLiteral("insert into ss_sale(saleid,billcode,billstate)values(1,'FK-1',0),(2,'FK-2',2)"));
    // raise(abort) undoes only the statement that hit the trigger, so earlier changes to the slip
    // disappear only if ChangeBillState rolls back its own transaction.
    exec(QStringLiteral("create trigger no_log before insert on xt_log begin select raise(abort,'log refused'); end"));
    // Dumped after the setup, so that the trigger and both slips belong to the state that has to
    // survive all three failures.
    const QString before = dumpDatabase();
    EXPECT_EQ(ChangeBillState(0, 1), QStringLiteral("作废失败！"));
    EXPECT_EQ(ChangeBillState(1, 2), QStringLiteral("反作废失败！"));
    EXPECT_EQ(ChangeBillState(2, 1), QStringLiteral("删除失败！"));
    EXPECT_EQ(dumpDatabase(), before);
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[B_10001] [0_-1_0]")));
}

} // namespace
