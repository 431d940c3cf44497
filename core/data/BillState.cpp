/*
 * Changes or deletes a saved slip through SQL on ss_sale whose where clause tests the old state,
 * and takes the number of changed rows as the verdict. A change that hit a row is followed by its
 * log row and then the commit, so neither is stored without the other. A change that hit none
 * throws RollbackMarker past both and comes back as a message.
 */
#include "core/data/BillState.h"

#include "core/data/BillCode.h"
#include "core/data/DataHelpers.h"
#include "core/common/DateHelpers.h"
#include "core/common/ErrorLog.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"

#include <exception>

namespace {

// Operations other than 0 and 1 get the text for a deletion, an unknown number included.
QString FailureText(int operation)
{
    switch (operation) {
    case 0:
        return QStringLiteral("作废失败！");
    case 1:
        return QStringLiteral("反作废失败！");
    default:
        return QStringLiteral("删除失败！");
    }
}

} // namespace

void WriteBillLog(db::Connection &connection, const QString &content, const QString &billCode, qint64 billId,
                  int logFlag)
{
    // The key comes from the counter on this same connection; when it cannot be had NextTableKey
    // throws, and ChangeBillState does not reach its commit.
    const qint64 logId = NextTableKey(connection, QStringLiteral("xt_log"));
    connection.exec(QStringLiteral("insert into xt_log(op_name,opdate,opcontent,billcode,billid,logflag,logid)"
                                   "values(?1,?2,?3,?4,?5,?6,?7)"),
                    {CurrentSession().OperatorName, NowText(), content, billCode, billId, logFlag, logId});
}

QString ChangeBillState(int operation, qint64 saleId)
{
    QString result = FailureText(operation);
    try {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        // Read before the change, because a deletion takes the row that holds the code and the log
        // still needs it.
        const QString billCode =
            connection.scalar(QStringLiteral("select billcode from ss_sale where saleid=?1"), {saleId}).toString();
        // Each change names the state it starts from, so a slip changed by someone else in the
        // meantime changes no row and is refused.
        QString content;
        if (operation == 0) {
            connection.exec(QStringLiteral("update ss_sale set billstate=2,zf_name=?1,zfdate=?2 "
                                           "where saleid=?3 and billstate=0"),
                            {CurrentSession().OperatorName, NowText(), saleId});
            if (connection.changes() == 0) {
                result = QStringLiteral("单据状态已改变或已删除！");
                throw RollbackMarker();
            }
            content = QStringLiteral("【作废】单据");
        } else if (operation == 1) {
            connection.exec(QStringLiteral("update ss_sale set billstate=0,zf_name='',zfdate=null "
                                           "where saleid=?1 and billstate=2"),
                            {saleId});
            if (connection.changes() == 0) {
                result = QStringLiteral("单据状态已改变或已删除！");
                throw RollbackMarker();
            }
            content = QStringLiteral("【反作废】单据");
        } else if (operation == 2) {
            connection.exec(QStringLiteral("delete from ss_sale where saleid=?1 and billstate=0"), {saleId});
            if (connection.changes() == 0) {
                result = QStringLiteral("单据已作废或已删除！");
                throw RollbackMarker();
            }
            // This delete tests no state itself; it relies on the one above having removed a slip
            // with billstate 0.
            connection.exec(QStringLiteral("delete from ss_saledetail where saleid=?1"), {saleId});
            content = QStringLiteral("【删除】单据");
        } else {
            throw db::Error(QStringLiteral("Unknown slip state change %1").arg(operation));
        }
        WriteBillLog(connection, content, billCode, saleId, 0);
        transaction.commit();
        return QString();
    } catch (const RollbackMarker &) {
        // RollbackMarker is a std::runtime_error, so its handler has to stand before the general
        // one, which would write a mere refusal to the error log and replace its message.
        return result;
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("B_10001"), QString::fromUtf8(e.what()));
        return FailureText(operation);
    }
}
