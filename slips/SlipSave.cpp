/*
 * Checks a slip snapshot and turns it into the request that SaveBillData stores. SaveSlip has
 * BuildSlipSaveRequest put the request together: a new slip sends full column and value lists, a
 * stored one only the header columns that differ from its master row, and both add the line
 * changes. ValidateSlip is not called on that path, so a caller that wants its checks must run it
 * first. The outcome travels back as a text.
 */
#include "slips/SlipSave.h"

#include "core/common/ErrorLog.h"
#include "core/common/TextHelpers.h"
#include "core/data/AmountText.h"
#include "core/session/Globals.h"
#include "platform/sys/DateTexts.h"
#include "platform/sys/FloatFormat.h"

#include <QJsonValue>

namespace {

// Without a stored header row this gives the empty text, so any value that is not empty then
// counts as changed.
QString StoredText(const SlipSnapshot &slip, const QString &column)
{
    return slip.master.rowCount() > 0 ? slip.master.value(0, column).toString() : QString();
}

double StoredNumber(const SlipSnapshot &slip, const QString &column)
{
    return slip.master.rowCount() > 0 ? LineNumber(slip.master.value(0, column)) : 0.0;
}

// Each entry pairs the column at position p with the digit AmountDigitAtWide gives for the same p,
// so the order of SlipDigitColumns decides which digit lands where.
QStringList DigitAssignments(double amount)
{
    QStringList entries;
    for (int p = 0; p < SlipDigitColumns().size(); ++p)
        entries << SlipDigitColumns().at(p) + QLatin1Char('=') + SqlTextLiteral(AmountDigitAtWide(p, amount));
    return entries;
}

// The two lists run in parallel: the nth value belongs to the nth field. Whatever is added to one
// needs its partner in the other at the same place, or all later columns receive the wrong values.
void BuildNewSlipLists(const SlipSnapshot &slip, QString &fields, QString &values)
{
    QStringList fieldList = {QStringLiteral("billsource"), QStringLiteral("billdate"), QStringLiteral("op_name"),
                             QStringLiteral("billtype")};
    QStringList valueList = {QStringLiteral("0"), SqlTextLiteral(slip.billDate.toString(DateFormat)),
                             SqlTextLiteral(CurrentSession().OperatorName), QString::number(slip.billType)};
    const QStringList &columns = SlipBoxColumns();
    for (int i = 0; i < columns.size(); ++i) {
        // An empty box is left out of both lists. The lookup with value(i) also copes with a
        // boxTexts that is too short, and a text that is not empty proves the index valid for
        // at(i) below.
        if (slip.boxTexts.value(i).isEmpty())
            continue;
        fieldList << columns.at(i);
        valueList << SqlTextLiteral(slip.boxTexts.at(i));
    }
    fieldList << QStringLiteral("totalqty") << QStringLiteral("totalamt") << QStringLiteral("cnamt");
    // A slip without lines is stored with quantity 1, whatever totalQty the snapshot holds.
    valueList << PlainNumberText(slip.billType == 1 ? 1.0 : slip.totalQty) << PlainNumberText(slip.totalAmt)
              << SqlTextLiteral(slip.capitals);
    for (int p = 0; p < SlipDigitColumns().size(); ++p) {
        fieldList << SlipDigitColumns().at(p);
        valueList << SqlTextLiteral(AmountDigitAtWide(p, slip.totalAmt));
    }
    fields = fieldList.join(QLatin1Char(','));
    values = valueList.join(QLatin1Char(','));
}

// Lists column=value only for what differs from the stored header. An empty result means the
// header is unchanged, and BuildSlipSaveRequest relies on that.
QString BuildSetList(const SlipSnapshot &slip)
{
    QStringList entries;
    const QString date = slip.billDate.toString(DateFormat);
    // Only the first ten characters of the stored date count, so "2024-03-05 00:00:00" is compared
    // as "2024-03-05" and a time part makes no change.
    if (date != StoredText(slip, QStringLiteral("billdate")).left(10))
        entries << QStringLiteral("billdate=") + SqlTextLiteral(date);
    if (slip.billCode != StoredText(slip, QStringLiteral("billcode")))
        entries << QStringLiteral("billcode=") + SqlTextLiteral(slip.billCode);
    const QStringList &columns = SlipBoxColumns();
    for (int i = 0; i < columns.size(); ++i) {
        // Unlike in a new slip, an emptied box is written too, as otherwise the old text would
        // stay stored.
        if (slip.boxTexts.value(i) != StoredText(slip, columns.at(i)))
            entries << columns.at(i) + QLatin1Char('=') + SqlTextLiteral(slip.boxTexts.value(i));
    }
    const bool amountChanged = slip.totalAmt != StoredNumber(slip, QStringLiteral("totalamt"));
    if (slip.billType == 0) {
        if (slip.totalQty != StoredNumber(slip, QStringLiteral("totalqty")))
            entries << QStringLiteral("totalqty=") + PlainNumberText(slip.totalQty);
        // Total, capitals and digit columns go together, so the stored forms of one amount keep in
        // step.
        if (amountChanged) {
            entries << QStringLiteral("totalamt=") + PlainNumberText(slip.totalAmt)
                    << QStringLiteral("cnamt=") + SqlTextLiteral(slip.capitals) << DigitAssignments(slip.totalAmt);
        }
    } else {
        if (amountChanged)
            entries << QStringLiteral("totalamt=") + PlainNumberText(slip.totalAmt) << DigitAssignments(slip.totalAmt);
        // Without lines the capitals are compared on their own: the same total with different
        // capitals still writes cnamt.
        if (slip.capitals != StoredText(slip, QStringLiteral("cnamt")))
            entries << QStringLiteral("cnamt=") + SqlTextLiteral(slip.capitals);
    }
    return entries.join(QLatin1Char(','));
}

} // namespace

const QStringList &SlipBoxColumns()
{
    // The position matters: boxTexts uses the same order, and ValidateSlip takes index 0, kh_name,
    // as the payee.
    static const QStringList columns = {
        QStringLiteral("kh_name"),   QStringLiteral("bank_name"), QStringLiteral("bank_no"),
        QStringLiteral("tax_no"),    QStringLiteral("zg_name"),   QStringLiteral("kj_name"),
        QStringLiteral("skr_name"),  QStringLiteral("ywy_name"),  QStringLiteral("department_name"),
        QStringLiteral("skfs_name"), QStringLiteral("m_remark")};
    return columns;
}

QString ValidateSlip(const SlipSnapshot &slip, const QString &payeeCaption, const QString &itemCaption)
{
    if (slip.boxTexts.value(0).trimmed().isEmpty())
        return payeeCaption + QStringLiteral("不能为空，请重新选择！");
    if (slip.billType == 0) {
        if (slip.lines.rowCount() == 0)
            return QStringLiteral("付款明细不能为空，请添加！");
        const QString emptyRow = CheckEmptyDetailRows(QStringLiteral("付款明细"), slip.lines, QStringLiteral("tablecode"));
        if (!emptyRow.isEmpty())
            return emptyRow;
    } else if (slip.lines.rowCount() == 0
               || slip.lines.value(0, QStringLiteral("name")).toString().trimmed().isEmpty()) {
        return itemCaption + QStringLiteral("不能为空，请重新选择！");
    }
    if (!CurrentSettings().AllowNegativeAmount && slip.totalAmt < 0)
        return QStringLiteral("总金额不能为负数！");
    return SlipTotalRefusal(slip.totalAmt, slip.capitals);
}

bool BuildSlipSaveRequest(const SlipSnapshot &slip, SaveRequest &request)
{
    QString fields;
    QString content;
    int updateFlag = 1;
    if (slip.editMode == 1) {
        content = BuildSetList(slip);
        // For a stored slip, 2 says that header columns changed and 0 that only lines did. Editing
        // one line and nothing else leaves content empty with a changeCount above 0, so the
        // request is still built, with flag 0.
        updateFlag = content.isEmpty() ? 0 : 2;
        if (content.isEmpty() && slip.lines.changeCount() == 0)
            return false;
    } else {
        // content now holds the value list that belongs to fields; for a stored slip it holds the
        // column=value list and fields stays empty.
        BuildNewSlipLists(slip, fields, content);
    }
    // The reset comes after the early return, so a false result leaves the caller's request as it
    // was.
    request = SaveRequest();
    AddJsonPair(request, QStringLiteral("modalflag"), QStringLiteral("1"));
    AddJsonPair(request, QStringLiteral("billflag"), QStringLiteral("0"));
    AddJsonPair(request, QStringLiteral("updateflag"), QString::number(updateFlag));
    AddJsonPair(request, QStringLiteral("m_tbname"), QStringLiteral("ss_sale"));
    AddJsonPair(request, QStringLiteral("m_fldname"), fields);
    AddJsonPair(request, QStringLiteral("m_content"), content);
    AddJsonPair(request, QStringLiteral("m_pkname"), QStringLiteral("saleid"));
    // A new slip sends key 0 even if slipId is set.
    request.insert(QStringLiteral("m_pkid"), QJsonValue(double(slip.editMode == 1 ? slip.slipId : 0)));
    // SQL text like every value of the request: the engine undoes the doubled quotes.
    AddJsonPair(request, QStringLiteral("m_billcodde"), EscapeSqlText(slip.billCode));
    AddJsonPair(request, QStringLiteral("m_billcodeproposed"), slip.billCodeProposed ? QStringLiteral("1") : QStringLiteral("0"));
    AddJsonPair(request, QStringLiteral("m_billid"), slip.billType == 1 ? QStringLiteral("5") : QStringLiteral("4"));
    AddJsonPair(request, QStringLiteral("d_tbcnt"), QStringLiteral("1"));
    AddJsonPair(request, QStringLiteral("m_checkfld"), QString());
    BuildDetailChangeSet(slip.lines, request, 0, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
    return true;
}

QString SaveSlip(const SlipSnapshot &slip, qint64 &newSlipId, QString *storedCode)
{
    // Cleared first, so an early return or a failure cannot leave an older key with the caller.
    newSlipId = 0;
    try {
        SaveRequest request;
        if (!BuildSlipSaveRequest(slip, request))
            return QStringLiteral("no");
        const SaveReply reply = SaveBillData(request);
        const QString message = reply.value(QStringLiteral("msg")).toString();
        // An empty message means saved; only then are the key and the stored number read from the
        // reply.
        if (message.isEmpty()) {
            newSlipId = qint64(reply.value(QStringLiteral("m_pkid")).toDouble());
            if (storedCode)
                *storedCode = reply.value(QStringLiteral("m_billcode")).toString();
        }
        return message;
    } catch (const std::exception &e) {
        // The exception's own text goes to the log only, and the operator gets the general
        // message.
        WriteErrorLog(0, -1, 0, QStringLiteral("B_10000"), QString::fromUtf8(e.what()));
        return QStringLiteral("保存失败！");
    }
}
