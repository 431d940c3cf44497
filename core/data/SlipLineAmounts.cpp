#include "core/data/SlipLineAmounts.h"

#include "core/data/AmountText.h"
#include "platform/db/MemTable.h"

#include <cmath>

const QStringList &SlipDigitColumns()
{
    static const QStringList columns = {
        QStringLiteral("f1"), QStringLiteral("j1"), QStringLiteral("y1"), QStringLiteral("s1"), QStringLiteral("b1"),
        QStringLiteral("q1"), QStringLiteral("w1"), QStringLiteral("sw1"), QStringLiteral("bw1"), QStringLiteral("qw1"),
        QStringLiteral("yy1"), QStringLiteral("sy1"), QStringLiteral("by1"), QStringLiteral("qy1")};
    return columns;
}

double LineNumber(const QVariant &value)
{
    bool ok = false;
    const double number = value.toString().remove(QLatin1Char(',')).trimmed().toDouble(&ok);
    return ok ? number : 0.0;
}

void ComputeLineAmount(db::MemTable &line)
{
    // A cleared number cell is no number: it is stored as NULL, never as an empty text.
    for (const QString &field : {QStringLiteral("qty"), QStringLiteral("price")}) {
        const QVariant value = line.fieldValue(field);
        if (!value.isNull() && value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            line.setFieldValue(field, QVariant());
    }
    const double amount =
        RoundToText(LineNumber(line.fieldValue(QStringLiteral("qty"))) * LineNumber(line.fieldValue(QStringLiteral("price"))))
            .toDouble();
    line.setFieldValue(QStringLiteral("amt"), amount);
    const QStringList &digits = SlipDigitColumns();
    for (int p = 0; p < digits.size(); ++p) {
        if (line.hasField(digits.at(p)))
            line.setFieldValue(digits.at(p), AmountDigitAtWide(p, amount));
    }
}

void SumSlipLines(const db::MemTable &lines, double &totalQty, double &totalAmt)
{
    totalQty = 0;
    totalAmt = 0;
    for (int row = 0; row < lines.rowCount(); ++row) {
        totalQty += LineNumber(lines.value(row, QStringLiteral("qty")));
        totalAmt += LineNumber(lines.value(row, QStringLiteral("amt")));
    }
    // Sums of rounded amounts carry binary noise (0.1 + 0.2); the total is an amount like its lines.
    totalAmt = RoundToText(totalAmt).toDouble();
}

QString SlipTotalRefusal(double totalAmt, const QString &capitals)
{
    // Capitals cannot be written for every double; such a slip would be stored without them.
    if (capitals.isEmpty())
        return QStringLiteral("总金额超出范围，无法转换为大写金额！");
    // The fourteen digit columns end at 千亿: a larger total would be stored without its top digits.
    if (std::abs(totalAmt) > MaxSlipAmount)
        return QStringLiteral("总金额不能超过999,999,999,999.99！");
    return QString();
}
