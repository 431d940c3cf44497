#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class MemTable;
}

// The amounts of slip lines, as every writer of slips computes them (the slip windows and the
// spreadsheet import).

// The fourteen digit columns of a slip and of its lines, for AmountDigitAtWide positions 0 to 13.
const QStringList &SlipDigitColumns();

// A quantity, price or amount of a line as a number: thousands separators ignored, an empty or
// unreadable value counts as 0.
double LineNumber(const QVariant &value);

// Fills the amount and digit boxes of the line being posted: amt = qty x price rounded to the
// amount decimals (an empty quantity or price counts as 0). The lines' before-post hook.
void ComputeLineAmount(db::MemTable &line);

// Sums of qty and amt over the lines (an empty or unreadable quantity counts as 0).
void SumSlipLines(const db::MemTable &lines, double &totalQty, double &totalAmt);

// The largest total the digit columns hold (千亿 down to 分).
inline constexpr double MaxSlipAmount = 999999999999.99;

// Why a slip whose total is totalAmt, written in capitals as capitals, cannot be stored, in the
// words the slip windows use; the empty text when it can. Every writer of slips asks it.
QString SlipTotalRefusal(double totalAmt, const QString &capitals);
