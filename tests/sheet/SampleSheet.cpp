/*
 * Builds the fixed five-row, six-column sheet that the writer tests export. Their expectations
 * refer to cells by position, so moving or changing a cell here means changing those tests too.
 */
#include "SampleSheet.h"

#include <QDateTime>

using sheet::Cell;

namespace {

Cell text(const QString &t) { return Cell{t, {}, {}}; }
Cell bold(const QString &t)
{
    Cell c{t, {}, {}};
    c.bold = true;
    c.align = sheet::HAlign::Center;
    return c;
}
// The value keeps its type for writers that store numbers, while shown is the text for those that
// write what the user sees.
Cell number(const QVariant &v, const QString &format, const QString &shown)
{
    Cell c{v, shown, format};
    c.align = sheet::HAlign::Right;
    return c;
}

} // namespace

sheet::Sheet SampleSheet()
{
    sheet::Sheet s;
    s.name = QStringLiteral("付款单列表");
    // The two old dates sit on either side of Excel's first day: 1900-01-01 can be stored as a
    // date, 1899-12-01 cannot and is expected back as text.
    s.rows = {
        {bold(QStringLiteral("付款单明细")), {}, {}, {}, {}, {}},
        {bold(QStringLiteral("收款单位")), bold(QStringLiteral("金额")), bold(QStringLiteral("数量")),
         bold(QStringLiteral("日期")), bold(QStringLiteral("时间")), bold(QStringLiteral("已审核"))},
        {text(QStringLiteral("北京某某科技有限公司")), number(1234.5, QStringLiteral("#,##0.00"), QStringLiteral("1,234.50")),
         number(3, QStringLiteral("0"), QStringLiteral("3")), Cell{QDate(2024, 3, 15), {}, QStringLiteral("yyyy-mm-dd")},
         Cell{QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9)), {}, QStringLiteral("yyyy-mm-dd hh:nn:ss")}, Cell{true, {}, {}}},
        {text(QStringLiteral("He said \"hi\", then <left> & went")), number(-0.25, QStringLiteral("#,##0.00"), QStringLiteral("-0.25")),
         number(qint64(1234567890123), QString(), QString()), Cell{QDate(1900, 1, 1), {}, {}}, Cell{}, Cell{false, {}, {}}},
        {text(QStringLiteral("第一行\n第二行")), Cell{}, number(7, QStringLiteral("%2.2f"), QStringLiteral("7.00")),
         Cell{QDate(1899, 12, 1), {}, {}}, Cell{QTime(8, 30), {}, {}}, text(QString())},
    };
    // The 0 stands for a column without a width of its own; the last two columns have no entry.
    s.columnWidths = {30, 12, 0, 12.5};
    // First row, first column, last row, last column, counted from 0 and inclusive: the title
    // spans six columns.
    s.merges = {{0, 0, 0, 5}};
    return s;
}
