/*
 * Writes sheets to a temporary directory as XLSX and XLS, reads them back and compares what
 * survived. Each test body runs once per entry of formats, taking its writer, reader and file
 * extension from GetParam(), so both formats must meet the same expectations. Most of the tests go
 * through writeAndRead, which reports write and read errors itself and returns the parsed
 * workbook. The overwrite test calls the writer directly because it expects a failure.
 */
#include "SampleSheet.h"
#include "SpreadsheetReaders.h"

#include "platform/sheet/SheetLimits.h"
#include "platform/sheet/Workbook.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <limits>

// Both spreadsheet writers, each read back by an independent reader.
namespace {

// What a test needs to know about a file format. write returns an error message, empty on success;
// read returns the workbook and puts its error into the second argument.
struct Format {
    const char *name;
    const char *extension;
    std::function<QString(const QString &, const QList<sheet::Sheet> &)> write;
    std::function<QJsonObject(const QString &, QString *)> read;
};

// ReadXls has a third parameter with a default, and defaults are lost when a function is stored in
// a std::function, so a lambda makes the two-argument call.
const Format formats[] = {
    {"xlsx", ".xlsx", sheet::WriteXlsx, [](const QString &p, QString *e) { return ReadXlsx(p, e); }},
    {"xls", ".xls", sheet::WriteXls, [](const QString &p, QString *e) { return ReadXls(p, e); }},
};

// googletest creates a new fixture object for each test and parameter, so no test sees the files
// of another.
class SpreadsheetWriters : public ::testing::TestWithParam<Format>
{
protected:
    // EXPECT is used because ASSERT needs a function returning void. After a failure the caller
    // therefore still gets a result, possibly an empty object, and has to cope with it.
    QJsonObject writeAndRead(const QList<sheet::Sheet> &sheets)
    {
        // The Chinese file name also checks that writers and readers handle a path outside ASCII.
        const QString path = m_dir.filePath(QStringLiteral("导出") + QLatin1String(GetParam().extension));
        const QString failure = GetParam().write(path, sheets);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        QString error;
        const QJsonObject book = GetParam().read(path, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return book;
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// One cell as the readers should report it. The defaults fit a plain cell, so table rows name bold
// and align just where they differ.
struct Expected {
    int r;
    int c;
    const char *type;
    QJsonValue value;
    const char *format;
    bool bold = false;
    const char *align = "general";
};

// Compares with one second of tolerance, because spreadsheets keep times as fractions of a day and
// reading back may round. A value such as 14:05:08.999997 is cut to 14:05:08, one second short of
// the expected 14:05:09. An expected text without a T is a time of day and is compared without a
// date.
void expectMoment(const QString &actual, const QString &expected)
{
    if (!expected.contains(QLatin1Char('T'))) {
        const QTime a = QTime::fromString(actual.left(8), Qt::ISODate);
        const QTime e = QTime::fromString(expected, Qt::ISODate);
        EXPECT_LE(qAbs(a.secsTo(e)), 1) << actual.toStdString();
        return;
    }
    const QDateTime a = QDateTime::fromString(actual.left(19), Qt::ISODate);
    const QDateTime e = QDateTime::fromString(expected, Qt::ISODate);
    EXPECT_LE(qAbs(a.secsTo(e)), 1) << actual.toStdString();
}

TEST_P(SpreadsheetWriters, ValuesTypesFormatsWidthsAndMergesSurvive)
{
    const QJsonObject book = writeAndRead({SampleSheet()});
    const QJsonArray sheets = book.value(QStringLiteral("sheets")).toArray();
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject s = sheets.at(0).toObject();
    EXPECT_EQ(s.value(QStringLiteral("name")).toString(), QStringLiteral("付款单列表"));

    // Positions refer to SampleSheet. Formats are the translated ones: nn has become mm and %2.2f
    // has become 0.00. Dates and times given without a format get one by type, as in (3, 3) and
    // (4, 4), while 1899-12-01 comes back as text in General.
    const Expected expected[] = {
        {0, 0, "text", QStringLiteral("付款单明细"), "General", true, "center"},
        {1, 1, "text", QStringLiteral("金额"), "General", true, "center"},
        {2, 0, "text", QStringLiteral("北京某某科技有限公司"), "General"},
        {2, 1, "number", 1234.5, "#,##0.00", false, "right"},
        {2, 2, "number", 3.0, "0", false, "right"},
        {2, 3, "date", QStringLiteral("2024-03-15T00:00:00"), "yyyy-mm-dd"},
        {2, 4, "date", QStringLiteral("2024-03-15T14:05:09"), "yyyy-mm-dd hh:mm:ss"},
        {2, 5, "bool", true, "General"},
        {3, 0, "text", QStringLiteral("He said \"hi\", then <left> & went"), "General"},
        {3, 1, "number", -0.25, "#,##0.00", false, "right"},
        {3, 2, "number", 1234567890123.0, "General", false, "right"},
        {3, 3, "date", QStringLiteral("1900-01-01T00:00:00"), "yyyy-mm-dd"},
        {3, 5, "bool", false, "General"},
        {4, 0, "text", QStringLiteral("第一行\n第二行"), "General"},
        {4, 2, "number", 7.0, "0.00", false, "right"},
        {4, 3, "text", QStringLiteral("1899-12-01"), "General"},
        {4, 4, "date", QStringLiteral("08:30:00"), "hh:mm:ss"},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(testing::Message() << "cell " << e.r << "," << e.c);
        const QJsonObject cell = CellAt(s, e.r, e.c);
        // Stops at a missing cell, since the comparisons below would just repeat that failure for
        // every property.
        ASSERT_FALSE(cell.isEmpty());
        EXPECT_EQ(cell.value(QStringLiteral("t")).toString(), QLatin1String(e.type));
        // Dates go through the tolerant comparison; other values must match exactly. 1234567890123
        // is well below 2^53, so a double holds it without loss.
        if (QLatin1String(e.type) == QLatin1String("date"))
            expectMoment(cell.value(QStringLiteral("v")).toString(), e.value.toString());
        else
            EXPECT_EQ(cell.value(QStringLiteral("v")), e.value);
        EXPECT_EQ(cell.value(QStringLiteral("f")).toString(), QLatin1String(e.format));
        EXPECT_EQ(cell.value(QStringLiteral("bold")).toBool(), e.bold);
        EXPECT_EQ(cell.value(QStringLiteral("align")).toString(), QLatin1String(e.align));
    }
    // The first two are cells without a value, the third holds an empty string; none of them may
    // leave a value in the file.
    for (const auto &[r, c] : {std::pair{3, 4}, {4, 1}, {4, 5}})
        EXPECT_TRUE(CellAt(s, r, c).isEmpty()) << r << "," << c;

    // Widths come back in the stored unit: whole pixels of a 7-pixel digit plus 5 pixels padding.
    const QJsonObject widths = s.value(QStringLiteral("widths")).toObject();
    // For 12.5 characters: 12.5 * 7 + 0.5 is 88, plus 5 gives 93 pixels, and 93 / 7 is about
    // 13.29.
    const auto stored = [](double chars) { return (int(chars * 7 + 0.5) + 5) / 7.0; };
    EXPECT_NEAR(widths.value(QStringLiteral("0")).toDouble(), stored(30), 0.01);
    EXPECT_NEAR(widths.value(QStringLiteral("1")).toDouble(), stored(12), 0.01);
    // Column 2 was given width 0, which must leave the default width instead of hiding the column.
    EXPECT_FALSE(widths.contains(QStringLiteral("2")));
    EXPECT_NEAR(widths.value(QStringLiteral("3")).toDouble(), stored(12.5), 0.01);

    EXPECT_EQ(s.value(QStringLiteral("merges")).toArray(), QJsonArray({QJsonArray({0, 0, 0, 5})}));
}

TEST_P(SpreadsheetWriters, SheetNamesAreMadeValidAndUnique)
{
    const QString longName = QStringLiteral("收款单位名称很长很长很长很长很长很长很长很长很长很长很长很长很长");
    QList<sheet::Sheet> sheets;
    // The slash and colon are not allowed in sheet names and become underscores. "A:B" then
    // clashes with "a_b", because names are compared without regard to case, and gets a number.
    // The empty name takes its position, the third, and the long one is cut to Excel's limit of 31
    // characters.
    for (const QString &name : {QStringLiteral("a/b"), QStringLiteral("A:B"), QString(), longName}) {
        sheet::Sheet s;
        s.name = name;
        s.rows = {{sheet::Cell{name, {}, {}}}};
        sheets << s;
    }
    const QJsonArray read = writeAndRead(sheets).value(QStringLiteral("sheets")).toArray();
    QStringList names;
    for (const QJsonValue &s : read)
        names << s.toObject().value(QStringLiteral("name")).toString();
    // Comparing the whole list also checks the number and order of the sheets.
    EXPECT_EQ(names, (QStringList{QStringLiteral("a_b"), QStringLiteral("A_B (2)"), QStringLiteral("Sheet3"), longName.left(31)}));
}

TEST_P(SpreadsheetWriters, FontsAndChineseTextSurvive)
{
    sheet::Sheet s;
    s.name = QStringLiteral("字体");
    sheet::Cell song{QStringLiteral("宋体十二号"), {}, {}};
    song.fontName = QStringLiteral("宋体");
    song.fontSize = 12;
    sheet::Cell heavy{QStringLiteral("黑体加粗"), {}, {}};
    // No size is set here, so this cell covers a font name and bold without a size.
    heavy.fontName = QStringLiteral("黑体");
    heavy.bold = true;
    s.rows = {{song, heavy}};
    const QJsonObject read = writeAndRead({s}).value(QStringLiteral("sheets")).toArray().at(0).toObject();
    const QJsonObject a = CellAt(read, 0, 0);
    EXPECT_EQ(a.value(QStringLiteral("v")).toString(), QStringLiteral("宋体十二号"));
    EXPECT_EQ(a.value(QStringLiteral("font")).toString(), QStringLiteral("宋体"));
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("size")).toDouble(), 12);
    EXPECT_FALSE(a.value(QStringLiteral("bold")).toBool());
    const QJsonObject b = CellAt(read, 0, 1);
    EXPECT_EQ(b.value(QStringLiteral("font")).toString(), QStringLiteral("黑体"));
    EXPECT_TRUE(b.value(QStringLiteral("bold")).toBool());
}

// Negative infinity and NaN count as no width, whereas positive infinity and huge numbers are cut
// to the maximum. Row heights treat NaN and large values the same way.
TEST_P(SpreadsheetWriters, SizesASheetCannotHoldAreClamped)
{
    // Sizes as a damaged template or view may carry them: no number, infinite or absurd.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    sheet::Sheet s;
    s.name = QStringLiteral("尺寸");
    s.columnWidths = {nan, inf, -inf, 1e300, 12};
    s.rowHeights = {nan, inf, 1e12, 20};
    // Zero, negative and NaN sizes mean the default font size. 0.2 is positive but too small and
    // is raised to the minimum; the large ones are lowered to the maximum.
    const double fontSizes[] = {0, 100000, inf, nan, -3, 0.2, 1e300};
    QList<sheet::Cell> row;
    for (double size : fontSizes) {
        sheet::Cell cell{QStringLiteral("字")};
        cell.fontSize = size;
        row << cell;
    }
    s.rows << row;

    const QJsonObject read = writeAndRead({s}).value(QStringLiteral("sheets")).toArray().at(0).toObject();
    const QJsonObject widths = read.value(QStringLiteral("widths")).toObject();
    EXPECT_FALSE(widths.contains(QStringLiteral("0")));
    // The tolerance of 1 leaves room for pixel rounding and padding: 12 characters are stored as
    // 89 / 7, about 12.71.
    EXPECT_NEAR(widths.value(QStringLiteral("1")).toDouble(), sheet::MaxColumnWidth, 1);
    EXPECT_FALSE(widths.contains(QStringLiteral("2")));
    EXPECT_NEAR(widths.value(QStringLiteral("3")).toDouble(), sheet::MaxColumnWidth, 1);
    EXPECT_NEAR(widths.value(QStringLiteral("4")).toDouble(), 12, 1);

    const QJsonObject heights = read.value(QStringLiteral("heights")).toObject();
    EXPECT_FALSE(heights.contains(QStringLiteral("0")));
    EXPECT_DOUBLE_EQ(heights.value(QStringLiteral("1")).toDouble(), sheet::MaxRowHeight);
    EXPECT_DOUBLE_EQ(heights.value(QStringLiteral("2")).toDouble(), sheet::MaxRowHeight);
    EXPECT_DOUBLE_EQ(heights.value(QStringLiteral("3")).toDouble(), 20);

    // The default size is taken from the first cell, whose fontSize is 0, so the test does not
    // depend on a particular number.
    const double defaultSize = CellAt(read, 0, 0).value(QStringLiteral("size")).toDouble();
    // In the order of fontSizes; the loop below pairs both arrays by column.
    const double expectedSizes[] = {defaultSize, sheet::MaxFontSize, sheet::MaxFontSize, defaultSize,
                                    defaultSize, sheet::MinFontSize, sheet::MaxFontSize};
    for (int c = 0; c < int(std::size(expectedSizes)); ++c)
        EXPECT_DOUBLE_EQ(CellAt(read, 0, c).value(QStringLiteral("size")).toDouble(), expectedSizes[c])
            << "font size " << fontSizes[c];
}

TEST_P(SpreadsheetWriters, EmptyWorkbookStillOpens)
{
    const QJsonArray read = writeAndRead({}).value(QStringLiteral("sheets")).toArray();
    // A workbook needs at least one sheet, so the writers add an empty one when given none.
    ASSERT_EQ(read.size(), 1);
    EXPECT_TRUE(read.at(0).toObject().value(QStringLiteral("cells")).toArray().isEmpty());
}

// A cell holds at most 32767 characters in Excel, so 40000 must make the writer report an error,
// and a failed export must not damage the file it was to replace.
TEST_P(SpreadsheetWriters, TooLongTextFailsAndLeavesTheOldFile)
{
    const QString path = m_dir.filePath(QStringLiteral("old") + QLatin1String(GetParam().extension));
    {
        // The inner scope closes the file, which flushes the text to disk before the writer runs.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous export");
    }
    sheet::Sheet s;
    s.rows = {{sheet::Cell{QString(40000, QLatin1Char('x')), {}, {}}}};
    const QString failure = GetParam().write(path, {s});
    EXPECT_FALSE(failure.isEmpty());
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("previous export"));
    // The old file must be the sole entry, so no partial or temporary file is left behind. Hidden
    // files are listed too, as a leftover could have such a name.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

// The name becomes the suffix of each test, as in EmptyWorkbookStillOpens/xls. googletest accepts
// letters, digits and underscores there, so the extension with its dot would not do.
INSTANTIATE_TEST_SUITE_P(Formats, SpreadsheetWriters, ::testing::ValuesIn(formats),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
