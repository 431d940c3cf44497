/*
 * Has a script write the typed-cell books into a temporary folder, then reads sheet "项目" of each,
 * those and the stored LibreOffice copies alike, and compares it with one table of expected cells.
 * An empty string from the reader means success, so each read is asserted before its result is
 * used.
 */
#include "TypedCellBooks.h"

#include "platform/sheet/WorkbookReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every writer's book of the typed-cell table gives the same cells: the value each cell stores,
// its kind, and the text its format shows.
namespace {

using Kind = sheet::SheetCell::Kind;

// Row and column count from zero. number is compared for numbers, dates and booleans alone, and a
// null text leaves the shown text unchecked.
struct Expected {
    int row;
    int column;
    Kind kind;
    double number;
    const char *text;
    bool formula;  // only in the books that keep formula results
};

// Dates are expected as 1900-system serials from the 1904 books too: 2024-02-29 is 45351 here,
// though 1904 counting gives 43889, 1462 less. The 16-digit number lies below 2^53, so a double
// holds it exactly.
const Expected Cells[] = {
    {1, 2, Kind::Number, 88.8, "¥88.80", false},
    {2, 2, Kind::Number, 1234.5, nullptr, false},  // the accounting format's padding is no concern here
    {3, 2, Kind::Number, 0.05, "5%", false},
    {4, 2, Kind::Number, 12.345678, "12", false},
    {5, 2, Kind::Number, 3.456, "3.46", false},
    {6, 0, Kind::Number, 6222021234567890.0, "6222021234567890", false},
    {6, 2, Kind::Number, 2, "2.00", false},
    {7, 3, Kind::Date, 45351, "2024-02-29", false},
    {8, 3, Kind::Boolean, 1, "TRUE", false},
    {9, 2, Kind::Text, 0, "abc", false},
    {10, 2, Kind::Boolean, 1, "TRUE", false},
    {11, 2, Kind::Number, 12.5, "12.5", true},
    {12, 3, Kind::Text, 0, "公式名称", true},
    {13, 3, Kind::Boolean, 1, "TRUE", true},
    {14, 2, Kind::Error, 0, "#DIV/0!", true},
    {15, 3, Kind::Error, 0, "#N/A", true},
};

TEST(TypedCells, EveryWriterGivesTheStoredValuesAndTheShownTexts)
{
    QTemporaryDir folder;
    QString failure;
    const QList<TypedCellBook> books = WriteTypedCellBooks(folder.path(), &failure);
    // The list of books comes back filled even when the script's run failed, so only failure tells
    // whether the files were written.
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    for (const TypedCellBook &book : books) {
        SCOPED_TRACE(book.path.toStdString());
        QStringList names;
        ASSERT_TRUE(sheet::ReadSheetNames(book.path, &names).isEmpty());
        EXPECT_EQ(names, (QStringList{QStringLiteral("项目"), QStringLiteral("付款单")}));
        sheet::SheetCells cells;
        const QString read = sheet::ReadSheet(book.path, QStringLiteral("项目"), &cells);
        ASSERT_TRUE(read.isEmpty()) << read.toStdString();
        // The formula rows are the last five, 11 to 15: with them the sheet ends at row 15 and has
        // 16 rows, without them at row 10 and has 11.
        EXPECT_EQ(cells.rows.size(), book.formulas ? 16 : 11);
        for (const Expected &e : Cells) {
            if (e.formula && !book.formulas)
                continue;
            SCOPED_TRACE(testing::Message() << "row " << e.row + 1 << " column " << e.column + 1);
            const sheet::SheetCell &cell = cells.cell(e.row, e.column);
            EXPECT_EQ(int(cell.kind), int(e.kind)) << cell.text.toStdString();
            if (e.kind == Kind::Number || e.kind == Kind::Date || e.kind == Kind::Boolean) {
                EXPECT_DOUBLE_EQ(cell.number, e.number);
            }
            if (e.text) {
                EXPECT_EQ(cell.text, QString::fromUtf8(e.text));
            }
        }
        // Checked once per book, since the date must come out the same from either date system.
        EXPECT_EQ(cells.cell(7, 3).dateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    }
}

} // namespace
