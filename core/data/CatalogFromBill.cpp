/*
 * Fills the catalogs from rows already written to ss_sale and ss_saledetail: a step reads its row
 * back by key, looks up what the row names and inserts what is not there. Errors are held at two
 * levels. A savepoint around an addition undoes its writes together, and the step around it logs
 * what fails outside a savepoint, such as a read. Item, unit and payment-way texts already settled
 * are kept per kind in m_known, which helps only while one object serves all lines of a save.
 */
#include "core/data/CatalogFromBill.h"

#include "core/common/DateHelpers.h"
#include "core/data/BillCode.h"
#include "core/data/CodeText.h"
#include "core/data/DataHelpers.h"
#include "core/data/HeldStatements.h"
#include "core/data/NameCode.h"
#include "core/data/SaveEngine.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"

#include <exception>
#include <stdexcept>

namespace {

// Goes into the remark of a payee added here, and behind the line's own remark for an item.
const QString MarkerAuto = QStringLiteral("[系统自动新增]");
const QString CatalogSite = QStringLiteral("B_10008");

// A catalog row without a code can never be found by its code again: without a usable numbering
// rule the addition is given up (logged and undone) and the slip still saves.
QString NewCatalogCode(int rule, db::Connection &connection)
{
    const QString code = BuildBillCode(rule, connection);
    if (code.isEmpty())
        throw std::runtime_error(QStringLiteral("编号规则%1无法生成编号").arg(rule).toStdString());
    return code;
}

// Runs one catalog step; a failure ends the step, is logged and lets the save go on, unless it
// took the save's transaction down.
template<typename Step>
void RunCatalogStep(db::Connection &connection, Step step)
{
    try {
        step();
    } catch (const std::exception &e) {
        // LogNestedFailure rethrows with a bare throw when the transaction is gone, so it has to
        // be called from inside a handler.
        LogNestedFailure(connection, CatalogSite, e);
    }
}

} // namespace

CatalogFromBill::CatalogFromBill(HeldStatements &statements)
    : m_statements(statements)
{
}

std::optional<QStringList> CatalogFromBill::rowTexts(const QString &sql, qint64 key)
{
    db::Statement &statement = m_statements.statement(sql);
    statement.bindInteger(1, key);
    if (!statement.next())
        return std::nullopt;
    // A NULL column turns into empty text here, so the callers need only isEmpty to see that a
    // field is unset.
    QStringList texts;
    for (int column = 0; column < statement.columnCount(); ++column)
        texts << statement.value(column).toString();
    statement.reset();
    return texts;
}

QVariant CatalogFromBill::lookUp(const QString &sql, const QString &value)
{
    db::Statement &statement = m_statements.statement(sql);
    statement.bindText(1, value);
    const QVariant found = statement.next() ? statement.value(0) : QVariant();
    statement.reset();
    return found;
}

void CatalogFromBill::ensureName(Kind kind, const QString &name, const QString &table, const QString &keyColumn)
{
    if (m_known[kind].contains(name))
        return;
    // EnsureNamedRecord returns false after a failure it has logged. The name then stays out of
    // m_known, and a later line that uses it tries again.
    if (EnsureNamedRecord(m_statements.connection(), name, table, keyColumn))
        m_known[kind].insert(name);
}

void CatalogFromBill::addPayee(qint64 saleId)
{
    db::Connection &connection = m_statements.connection();
    RunCatalogStep(connection, [&] {
        const std::optional<QStringList> slip =
            rowTexts(QStringLiteral("select kh_name,bank_name,bank_no,tax_no,skfs_name from ss_sale where saleid=?1"), saleId);
        if (!slip)
            return;
        const QString &name = slip->at(0);
        const QString &bankName = slip->at(1);
        const QString &bankNo = slip->at(2);
        const QString &taxNo = slip->at(3);
        const QString &payWay = slip->at(4);
        if (!name.isEmpty()) {
            const QVariant companyId = lookUp(QStringLiteral("select companyid from aa_company where name=?1"), name);
            bool written = true;
            if (companyId.isNull()) {
                // Code, key and insert share one savepoint: if the insert fails, the advance of
                // the aa_company counter is undone with it.
                written = RunInSavepoint(connection, CatalogSite, [&] {
                    const QString code = NewCatalogCode(2, connection);
                    const qint64 id = NextTableKey(connection, QStringLiteral("aa_company"));
                    connection.exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,namecode,bank_name,"
                                                   "bank_no,tax_no,startdate,updatetime,updateop,remark)"
                                                   "values(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)"),
                                    {id, code, name, GetNameCode(name), bankName, bankNo, taxNo, TodayText(), NowText(),
                                     CurrentSession().OperatorName, MarkerAuto});
                });
            } else if (CurrentSettings().SyncPayeeDataFlag) {
                // The slip's bank and tax fields replace the payee's as they stand, so one left
                // empty on the slip empties the catalog's too.
                written = RunInSavepoint(connection, CatalogSite, [&] {
                    connection.exec(QStringLiteral("update aa_company set bank_name=?1,bank_no=?2,tax_no=?3,"
                                                   "updatetime=?4,updateop=?5 where companyid=?6"),
                                    {bankName, bankNo, taxNo, NowText(), CurrentSession().OperatorName, companyId});
                });
            }
            if (!written)
                return;
        }
        if (!payWay.isEmpty())
            ensureName(PayWay, payWay, QStringLiteral("aa_chargetype"), QStringLiteral("chargetypeid"));
    });
}

void CatalogFromBill::addItem(qint64 lineId)
{
    db::Connection &connection = m_statements.connection();
    RunCatalogStep(connection, [&] {
        const std::optional<QStringList> line = rowTexts(
            QStringLiteral("select tablecode,name,unit_name,d_skfs_name from ss_saledetail where saledetailid=?1"), lineId);
        if (!line)
            return;
        const QString &itemCode = line->at(0);
        const QString &name = line->at(1);
        const QString &unitName = line->at(2);
        const QString &payWay = line->at(3);
        if (!itemCode.isEmpty() || !name.isEmpty()) {
            // The code decides when the line has one; the name identifies the item only on a line
            // without a code.
            const bool byName = itemCode.isEmpty();
            const Kind kind = byName ? ItemName : ItemCode;
            const QString &key = byName ? name : itemCode;
            if (!m_known[kind].contains(key)) {
                // A code typed on a line with blanks around it, in full width or in another letter
                // case, names the item that holds it: the catalog never gets a look-alike of a code.
                const bool found =
                    byName ? !lookUp(QStringLiteral("select goodsid from aa_goods where name=?1"), key).isNull()
                           : CodeTaken(connection, QStringLiteral("aa_goods"), QStringLiteral("tablecode"), key);
                // With a01 in the catalog, a line holding full-width Ａ０１ counts as found, since
                // both sides compare as a01. With no such row, the item is added under A01, the
                // form PlainCode gives.
                if (!found && !RunInSavepoint(connection, CatalogSite, [&] {
                        const QString code = byName ? NewCatalogCode(1, connection) : PlainCode(itemCode);
                        const qint64 id = NextTableKey(connection, QStringLiteral("aa_goods"));
                        // The item's other fields are copied from the line within SQL, so the bare
                        // name in the select is the line's column. A NULL d_remark would make the
                        // whole joined remark NULL, hence the ifnull.
                        connection.exec(
                            QStringLiteral("insert into aa_goods(goodsid,tablecode,name,namecode,goodsmodal,unit_name,"
                                           "price,remark,suserdef1,suserdef2,suserdef3,suserdef4,suserdef5,suserdef6,"
                                           "startdate,updatetime,updateop) select ?1,?2,name,?3,goodsmodal,unit_name,"
                                           "price,ifnull(d_remark,'')||?4,suserdef1,suserdef2,suserdef3,suserdef4,"
                                           "suserdef5,suserdef6,?5,?6,?7 from ss_saledetail where saledetailid=?8"),
                            {id, code, GetNameCode(name), MarkerAuto, TodayText(), NowText(),
                             CurrentSession().OperatorName, lineId});
                        // A made code is written back to the line inside the same savepoint, so
                        // the line does not keep a code whose item was undone.
                        if (byName)
                            connection.exec(QStringLiteral("update ss_saledetail set tablecode=?1 where saledetailid=?2"),
                                            {code, lineId});
                    }))
                    return;
                // Reached for an item found as well as for one added. A failed addition has
                // returned by now, which leaves the key unknown for the next line and skips this
                // line's unit and payment way.
                m_known[kind].insert(key);
            }
        }
        if (!unitName.isEmpty())
            ensureName(Unit, unitName, QStringLiteral("aa_unit"), QStringLiteral("unitid"));
        if (!payWay.isEmpty())
            ensureName(PayWay, payWay, QStringLiteral("aa_chargetype"), QStringLiteral("chargetypeid"));
    });
}

// Mode 0 takes key as a saleid, any other mode as a saledetailid. The held statements and the
// known names live for this one call, and statements is declared first because catalog keeps a
// reference to it.
void SavePayeeFromBill(db::Connection &connection, int mode, qint64 key)
{
    HeldStatements statements(connection);
    CatalogFromBill catalog(statements);
    if (mode == 0)
        catalog.addPayee(key);
    else
        catalog.addItem(key);
}
