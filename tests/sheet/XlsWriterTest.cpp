/*
 * Writes sheets with the XLS writer into a temporary folder, reads the file back through ReadXls
 * and compares the JSON it returns with the cells, merges and widths that went in. Two tests cross
 * a limit of the format and must still get their data back complete, one of them spread over two
 * sheets. The last builds a row one column too wide, which the writer must refuse. WriteXls
 * reports through its returned text, where empty means success.
 */
#include "SpreadsheetReaders.h"

#include "platform/sheet/Workbook.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// What only the XLS writer has to handle: its row and column limits and record-size limits.
namespace {

QString cellTextAt(const QJsonObject &sheet, int r, int c)
{
    return CellAt(sheet, r, c).value(QStringLiteral("v")).toString();
}

TEST(XlsWriter, SheetLongerThanTheRowLimitContinuesOnFurtherSheets)
{
    // 70,000 rows of seven numbers and a text: about 9 MB, so the container also needs more FAT
    // sectors than its header can list.
    sheet::Sheet s;
    s.name = QStringLiteral("明细");
    s.columnWidths = {8, 20};
    const int rowCount = 70000;
    s.rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QList<sheet::Cell> row;
        row << sheet::Cell{QStringLiteral("行%1").arg(r + 1), {}, {}};
        for (int c = 0; c < 7; ++c)
            row << sheet::Cell{r * 10.0 + c + 0.5, {}, QStringLiteral("#,##0.00")};
        s.rows << row;
    }
    // Merges are zero-based and inclusive, given as top row, left column, bottom row, right
    // column. The first spans the cut after row 65535; the second lies wholly beyond it.
    s.merges = {{65530, 0, 65540, 0}, {69999, 0, 69999, 2}};

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    const QString failure = sheet::WriteXls(path, {s});
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // The header of a compound file lists 109 FAT sectors, each with 128 entries for sectors of
    // 512 bytes, which covers 7,143,424 bytes. A smaller file would pass without reaching the
    // extra FAT sectors.
    EXPECT_GT(QFileInfo(path).size(), 109 * 128 * 512);

    QString error;
    const QJsonArray sheets = ReadXls(path, &error, true).value(QStringLiteral("sheets")).toArray();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject first = sheets.at(0).toObject();
    const QJsonObject second = sheets.at(1).toObject();
    EXPECT_EQ(first.value(QStringLiteral("name")).toString(), QStringLiteral("明细"));
    EXPECT_EQ(second.value(QStringLiteral("name")).toString(), QStringLiteral("明细 (2)"));
    EXPECT_EQ(first.value(QStringLiteral("rows")).toInt(), sheet::XlsMaxRows);
    EXPECT_EQ(second.value(QStringLiteral("rows")).toInt(), rowCount - sheet::XlsMaxRows);
    EXPECT_EQ(cellTextAt(first, 0, 0), QStringLiteral("行1"));
    EXPECT_EQ(cellTextAt(first, sheet::XlsMaxRows - 1, 0), QStringLiteral("行65536"));
    EXPECT_EQ(cellTextAt(second, 0, 0), QStringLiteral("行65537"));
    EXPECT_EQ(cellTextAt(second, rowCount - sheet::XlsMaxRows - 1, 0), QStringLiteral("行70000"));
    // Column 7 of the last row was written with r = 69999 and c = 6: 699990 + 6 + 0.5.
    EXPECT_DOUBLE_EQ(CellAt(second, rowCount - sheet::XlsMaxRows - 1, 7).value(QStringLiteral("v")).toDouble(), 699996.5);
    EXPECT_EQ(CellAt(second, 0, 1).value(QStringLiteral("f")).toString(), QStringLiteral("#,##0.00"));
    EXPECT_NEAR(second.value(QStringLiteral("widths")).toObject().value(QStringLiteral("1")).toDouble(), 20.71, 0.01);
    // A merge across the cut is clipped to each side.
    EXPECT_EQ(first.value(QStringLiteral("merges")).toArray(), QJsonArray({QJsonArray({65530, 0, 65535, 0})}));
    // Rows count again from the cut: 65536 to 65540 become 0 to 4, and 69999 becomes 4463.
    EXPECT_EQ(second.value(QStringLiteral("merges")).toArray(),
              QJsonArray({QJsonArray({0, 0, 4, 0}), QJsonArray({4463, 0, 4463, 2})}));
}

TEST(XlsWriter, SharedStringsLongerThanOneRecordSurvive)
{
    // Thousands of distinct strings and single strings longer than a record force CONTINUE
    // records, including breaks inside a string, in both one-byte and two-byte form.
    sheet::Sheet s;
    QStringList expected;
    for (int i = 0; i < 3000; ++i)
        expected << (i % 2 ? QStringLiteral("收款单位%1号").arg(i) : QStringLiteral("company %1").arg(i));
    expected << QString(20000, QLatin1Char('a')) + QStringLiteral("end");
    // In two-byte form these 9000 characters take 18,000 bytes, more than two records of at most
    // 8,224 bytes. The closing character shows that the tail was not lost.
    expected << QString(9000, QChar(0x4E2D)) + QStringLiteral("尾");
    expected << QStringLiteral("mixed ü é ß");
    for (const QString &text : expected)
        s.rows << QList<sheet::Cell>{sheet::Cell{text, {}, {}}, sheet::Cell{text, {}, {}}};

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("strings.xls"));
    ASSERT_TRUE(sheet::WriteXls(path, {s}).isEmpty());
    QString error;
    const QJsonObject read = ReadXls(path, &error).value(QStringLiteral("sheets")).toArray().at(0).toObject();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    for (int r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(cellTextAt(read, r, 0), expected.at(r)) << "row " << r;
        ASSERT_EQ(cellTextAt(read, r, 1), expected.at(r)) << "row " << r;
    }
}

TEST(XlsWriter, MoreColumnsThanTheFormatHoldsIsRefused)
{
    sheet::Sheet s;
    QList<sheet::Cell> row;
    // The <= makes XlsMaxColumns + 1 cells, the smallest count that must be refused.
    for (int c = 0; c <= sheet::XlsMaxColumns; ++c)
        row << sheet::Cell{c, {}, {}};
    s.rows << row;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.xls"));
    EXPECT_FALSE(sheet::WriteXls(path, {s}).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
