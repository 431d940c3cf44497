/*
 * Pins down two text conversions by comparing results with tables of inputs and expected outputs.
 * The first turns a display format in date letters, printf style or digit pictures into an Excel
 * number format; the second gives the plain text of a cell. The two tests share no state, so a new
 * case needs just a new row.
 */
#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

namespace {

TEST(ExcelNumberFormat, TranslatesTheProgramsDisplayFormats)
{
    // Text that is not part of a picture must end up in quotes. This matters most for the percent
    // sign: Excel multiplies by 100 on a bare one, so 12.5 would show as 1250.00% instead of
    // 12.50%. Minutes change from nn to mm, a printf width is dropped (%2.2f gives 0.00), and %f
    // without a precision gets two decimals.
    const struct {
        QString display;
        QString excel;
    } table[] = {
        {QString(), QString()},
        {QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00")},
        {QStringLiteral("#,##.####"), QStringLiteral("#,##.####")},
        {QStringLiteral("0.00"), QStringLiteral("0.00")},
        {QStringLiteral("#,##0.00;-#,##0.00;0"), QStringLiteral("#,##0.00;-#,##0.00;0")},
        {QStringLiteral("0.00%"), QStringLiteral("0.00\"%\"")},
        {QStringLiteral("¥#,##0.00元"), QStringLiteral("\"¥\"#,##0.00\"元\"")},
        {QStringLiteral("合计"), QStringLiteral("\"合计\"")},
        {QStringLiteral("0.00E+00"), QStringLiteral("0.00E+00")},
        {QStringLiteral("'No. '0"), QStringLiteral("\"No. \"0")},
        {QStringLiteral("%2.2f"), QStringLiteral("0.00")},
        {QStringLiteral("%d"), QStringLiteral("0")},
        {QStringLiteral("%.3n"), QStringLiteral("#,##0.000")},
        {QStringLiteral("%f"), QStringLiteral("0.00")},
        {QStringLiteral("%.0f"), QStringLiteral("0")},
        {QStringLiteral("yyyy-mm-dd"), QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("yyyy-mm-dd hh:nn:ss"), QStringLiteral("yyyy-mm-dd hh:mm:ss")},
        {QStringLiteral("hh:nn:ss.zzz"), QStringLiteral("hh:mm:ss.000")},
        {QStringLiteral("h:nn ampm"), QStringLiteral("h:mm AM/PM")},
        {QStringLiteral("yyyy年mm月dd日"), QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\"")},
        {QStringLiteral("YYYY/M/D"), QStringLiteral("yyyy/m/d")},
        {QStringLiteral("c"), QStringLiteral("yyyy-mm-dd hh:mm:ss")},
    };
    for (const auto &row : table)
        EXPECT_EQ(sheet::ExcelNumberFormat(row.display), row.excel) << row.display.toStdString();
}

TEST(CellText, WritesValuesPlainlyWhenNoTextIsGiven)
{
    // A given text wins over the value, as with "1,234.50". Without one the format is not applied:
    // 1234.5 with "#,##0.00" stays 1234.5. Doubles keep enough digits to read back unchanged,
    // hence 0.30000000000000004 for 0.1 + 0.2.
    const struct {
        sheet::Cell cell;
        QString text;
    } table[] = {
        {{QVariant(), {}, {}}, QString()},
        {{1234.5, {}, QStringLiteral("#,##0.00")}, QStringLiteral("1234.5")},
        {{1234.5, QStringLiteral("1,234.50"), QStringLiteral("#,##0.00")}, QStringLiteral("1,234.50")},
        {{qint64(1234567890123), {}, {}}, QStringLiteral("1234567890123")},
        {{0.1 + 0.2, {}, {}}, QStringLiteral("0.30000000000000004")},
        {{QDate(2024, 3, 5), {}, {}}, QStringLiteral("2024-03-05")},
        {{QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), {}, {}}, QStringLiteral("2024-03-05 07:08:09")},
        {{true, {}, {}}, QStringLiteral("True")},
        {{QStringLiteral("文本"), {}, {}}, QStringLiteral("文本")},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    for (const auto &row : table)
        EXPECT_EQ(sheet::CellText(row.cell), row.text) << row.text.toStdString();
}

} // namespace
