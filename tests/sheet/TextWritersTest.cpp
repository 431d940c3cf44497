/*
 * Checks the text, HTML and XML writers by the bytes they leave in a temporary directory. Text
 * output is compared literally, because quoting and line ends are what matters there. HTML and XML
 * are run through QXmlStreamReader, which proves them well formed and returns the decoded texts
 * for comparison. Most tests start from SampleSheet, and two of them replace its last cell with a
 * text holding a control character.
 */
#include "SampleSheet.h"

#include "platform/sheet/Workbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

// The plain formats: text, HTML and XML.
namespace {

// A file that cannot be opened yields no bytes, so the comparison in the calling test fails.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

sheet::Cell textCell(const QString &text) { return sheet::Cell{text, {}, {}}; }

TEST(TextWriter, QuotesOnlyFieldsThatNeedIt)
{
    // A comma, a quote, a line feed or a carriage return calls for quotes, and inner quotes are
    // doubled. Spaces at the ends and an empty field do not. The field stands between x and y so
    // that a wrong separator would show as well.
    const struct {
        QString field;
        QString written;
    } table[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("收款单位"), QStringLiteral("收款单位")},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("\"two\nlines\"")},
        {QStringLiteral("cr\rhere"), QStringLiteral("\"cr\rhere\"")},
        {QStringLiteral(" spaced "), QStringLiteral(" spaced ")},
        {QString(), QString()},
    };
    QTemporaryDir dir;
    for (const auto &row : table) {
        sheet::Sheet s;
        s.rows = {{textCell(QStringLiteral("x")), textCell(row.field), textCell(QStringLiteral("y"))}};
        // The same path is used for every row, so each write also has to replace the previous
        // content completely.
        const QString path = dir.filePath(QStringLiteral("t.txt"));
        ASSERT_TRUE(sheet::WriteText(path, s).isEmpty());
        EXPECT_EQ(QString::fromUtf8(readAll(path)), QStringLiteral("x,%1,y\r\n").arg(row.written))
            << row.field.toStdString();
    }
}

TEST(TextWriter, WritesShownTextsLineByLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    ASSERT_TRUE(sheet::WriteText(path, SampleSheet()).isEmpty());
    // Splitting at CR LF leaves the bare line feed inside the quoted cell of the last row alone.
    const QStringList lines = QString::fromUtf8(readAll(path)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    // The merge has no effect in text: the title is followed by five separators for its empty
    // neighbours, keeping six fields per line.
    EXPECT_EQ(lines.at(0), QStringLiteral("付款单明细,,,,,"));
    EXPECT_EQ(lines.at(1), QStringLiteral("收款单位,金额,数量,日期,时间,已审核"));
    // The amount appears as its shown text, whose comma forces the quotes. The date and boolean
    // have no text and are written from their values.
    EXPECT_EQ(lines.at(2), QStringLiteral("北京某某科技有限公司,\"1,234.50\",3,2024-03-15,2024-03-15 14:05:09,True"));
}

TEST(HtmlWriter, IsWellFormedEscapedAndSpansMerges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.html"));
    sheet::Sheet s = SampleSheet();
    // The literal is split because c is a hex digit: in one piece, \x01c would be read as a single
    // escape. XML forbids this character, so the writer has to drop it.
    s.rows[4][5] = textCell(QStringLiteral("bad\x01" "control"));
    ASSERT_TRUE(sheet::WriteHtml(path, s).isEmpty());
    const QByteArray bytes = readAll(path);

    QXmlStreamReader xml(bytes);
    QStringList cells;
    QString colspan;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("td")) {
            // The first cell is the merged title, so its colspan must be read before its text is
            // added to cells.
            if (cells.isEmpty())
                colspan = xml.attributes().value(QLatin1String("colspan")).toString();
            // Child elements are included because a cell may hold markup around its text, which
            // would otherwise raise an error.
            cells << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(colspan, QStringLiteral("6"));
    EXPECT_EQ(cells.first(), QStringLiteral("付款单明细"));
    // One cell for the merged title, then four rows of six, 25 in total; the covered cells must
    // not be written.
    EXPECT_EQ(cells.size(), 1 + 6 * 4);
    EXPECT_TRUE(cells.contains(QStringLiteral("He said \"hi\", then <left> & went")));
    EXPECT_TRUE(cells.contains(QStringLiteral("badcontrol")));
    // The parser has already decoded the texts above, so the escaping itself is checked in the raw
    // bytes.
    EXPECT_TRUE(bytes.contains("&lt;left&gt; &amp; went"));
    EXPECT_TRUE(bytes.contains("<meta charset=\"utf-8\"/>"));
}

TEST(XmlWriter, IsWellFormedAndKeepsTextsAndValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xml"));
    sheet::Sheet s = SampleSheet();
    // The name is written as an attribute, where the quotes need escaping as well as the angle
    // brackets and the ampersand.
    s.name = QStringLiteral("名称 \"<&>\"");
    s.rows[4][5] = textCell(QStringLiteral("bad\x02" "control"));
    ASSERT_TRUE(sheet::WriteXml(path, s).isEmpty());

    QXmlStreamReader xml(readAll(path));
    QString tableName;
    QList<QStringList> rows;
    QStringList amount;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("table")) {
            tableName = xml.attributes().value(QLatin1String("name")).toString();
        } else if (xml.name() == QLatin1String("row")) {
            rows << QStringList();
        } else if (xml.name() == QLatin1String("cell")) {
            // Taken before readElementText, which moves the reader on to the end tag, where the
            // attributes are gone.
            const QXmlStreamAttributes attributes = xml.attributes();
            // Three rows begun and one cell stored in the last means that this is the second cell
            // of the third row, the amount.
            if (rows.size() == 3 && rows.last().size() == 1)
                amount = {attributes.value(QLatin1String("type")).toString(), attributes.value(QLatin1String("value")).toString()};
            rows.last() << xml.readElementText();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(tableName, QStringLiteral("名称 \"<&>\""));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.at(2).at(1), QStringLiteral("1,234.50"));
    // The shown text and the raw value are both kept: "1,234.50" as content, 1234.5 as an
    // attribute.
    EXPECT_EQ(amount, (QStringList{QStringLiteral("number"), QStringLiteral("1234.5")}));
    EXPECT_EQ(rows.at(3).at(0), QStringLiteral("He said \"hi\", then <left> & went"));
    EXPECT_EQ(rows.at(4).at(0), QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(rows.at(4).at(5), QStringLiteral("badcontrol"));
}

} // namespace
