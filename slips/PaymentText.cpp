/*
 * Builds the plain text of a payment notice in two forms that share a head block and a remark
 * block. One form lists the rows of a line table and adds up their amounts; the other names a
 * single item and takes its total from the notice. Both only join strings and return the result,
 * so a caller can build a notice from unsaved data.
 */
#include "slips/PaymentText.h"

#include "slips/SlipSave.h"

#include "core/session/Globals.h"
#include "platform/db/MemTable.h"
#include "platform/sys/FloatFormat.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Stars = QString(50, QLatin1Char('*'));
const QString Dashes = QString(50, QLatin1Char('-'));

// Rounded like the figures on the screen and the capitals: 1.005 is 1.01.
QString Money(double value)
{
    return FormatFloat(QStringLiteral("0.00"), value);
}

QString HeaderBlock(const PaymentNotice &notice)
{
    // The payer's name comes from the notice, but the paying company, its phone and its address
    // come from the session's current company, so the same notice reads differently after that
    // company changes.
    const CompanyInfo company = CurrentCompany();
    return Dashes + CrLf + Stars + CrLf + QStringLiteral("【收款单位】：") + notice.payee + CrLf
           + QStringLiteral("【开户银行】：") + notice.bankName + CrLf + QStringLiteral("【开户账号】：") + notice.bankNo
           + CrLf + QStringLiteral("【税号】：") + notice.taxNo + CrLf + Stars + CrLf
           + QStringLiteral("【付款单位】:") + company.CompanyName + CrLf + QStringLiteral("【付款人姓名】:")
           + notice.payer + CrLf + QStringLiteral("【付款人电话】:") + company.CompanyPhone + CrLf
           + QStringLiteral("【付款人地址】:") + company.CompanyAddress + CrLf;
}

QString RemarkBlock(const PaymentNotice &notice)
{
    return Stars + CrLf + CrLf + QStringLiteral("【备注】：") + notice.remark + CrLf + CrLf + Stars + CrLf + Dashes;
}

} // namespace

QString BuildPaymentText(const PaymentNotice &notice, const db::MemTable &lines)
{
    QString text = HeaderBlock(notice) + Stars + CrLf + QStringLiteral("【付款明细】：") + CrLf + QStringLiteral("{")
                   + CrLf;
    // The sum keeps the unrounded amounts and is rounded once at the end, so it can differ from
    // the printed lines: two lines of 1.004 print 1.00 each, while their total of 2.008 prints
    // 2.01. The notice's own totalAmt is not used in this form.
    double total = 0;
    for (int row = 0; row < lines.rowCount(); ++row) {
        auto field = [&lines, row](const char *name) { return lines.value(row, QLatin1String(name)); };
        const double amount = LineNumber(field("amt"));
        total += amount;
        text += QStringLiteral("      #") + QString::number(row + 1) + QStringLiteral("、") + field("name").toString()
                + QLatin1Char(' ') + field("goodsmodal").toString() + QStringLiteral(" X ")
                + PlainNumberText(LineNumber(field("qty"))) + field("unit_name").toString() + QStringLiteral(" ￥")
                + Money(amount) + QLatin1Char(';') + CrLf;
    }
    text += QStringLiteral("}") + CrLf;
    return text + Stars + CrLf + CrLf + QStringLiteral("【付款金额】：￥") + Money(total) + CrLf + CrLf
           + RemarkBlock(notice);
}

QString BuildPaymentText(const PaymentNotice &notice, const QString &item)
{
    // There are no rows to add up here, so the caller must have set totalAmt; left alone it prints
    // as zero.
    return HeaderBlock(notice) + Stars + CrLf + CrLf + QStringLiteral("【付款项目】：") + item + CrLf + CrLf + Stars
           + CrLf + CrLf + QStringLiteral("【付款金额】：￥") + Money(notice.totalAmt) + CrLf + CrLf
           + RemarkBlock(notice);
}
