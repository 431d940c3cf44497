/*
 * Loads report templates from a folder outside the project and checks that saving one loses
 * nothing and that prepared pages put text and lines at the expected millimetre positions. The
 * round trip runs once for each listed file name. Each layout test loads one template, supplies a
 * data set, prepares the report and then finds items by their text. Expected positions add up the
 * page margin, the object's offset and a small text gap. Without the folder the tests are skipped,
 * but a missing file inside it makes them fail.
 */
#include "ReportTestHelpers.h"

#include "platform/report/ReportEngine.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace report;

// Templates made with other tools, kept outside the project.
namespace {

// An unreadable file gives the same empty array as an empty one, so callers must assert that the
// result is not empty.
QByteArray ReadFixture(const QString &name)
{
    QFile file(QDir(reporttest::FixtureDir()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ExpectNear(const QPointF &actual, const QPointF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 0.01);
    EXPECT_NEAR(actual.y(), expected.y(), 0.01);
}

// Text starts 2 pixels right of and 1 pixel below its object's corner. At about 3.78 pixels per mm
// that is 0.53 and 0.26 mm, well above the 0.01 tolerance of ExpectNear.
const double kGapX = 2 / kPixelsPerMm;
const double kGapY = 1 / kPixelsPerMm;

class FixtureTemplate : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running.
        if (!QDir(reporttest::FixtureDir()).exists())
            GTEST_SKIP() << "fixture folder absent";
    }
};

} // namespace

TEST_P(FixtureTemplate, SavedAgainKeepsEverything)
{
    const QByteArray original = ReadFixture(GetParam());
    ASSERT_FALSE(original.isEmpty());
    ReportTemplate t;
    ASSERT_EQ(LoadTemplateFromData(original, t), QString());
    const QByteArray saved = TemplateToData(t);
    // Comparing the two loaded templates alone would not show what the loader drops, as both would
    // lack it, so the saved elements are also held against the original file.
    EXPECT_EQ(reporttest::Elements(saved), reporttest::Elements(original));
    ReportTemplate back;
    ASSERT_EQ(LoadTemplateFromData(saved, back), QString());
    EXPECT_TRUE(back == t);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTemplate,
                         ::testing::Values(QStringLiteral("agenda-memo-text.fr3"), QStringLiteral("planer-bands.fr3")),
                         [](const ::testing::TestParamInfo<QString> &info) {
                             // Test names may hold only letters, digits and underscores:
                             // "planer-bands.fr3" becomes "planerbands". The copy is needed
                             // because remove() changes the string in place.
                             return QString(info.param).remove(QLatin1Char('-')).section(QLatin1Char('.'), 0, 0).toStdString();
                         });

TEST(FixtureLayout, ObjectsOnThePageUseMemoTextAndDataFields)
{
    if (!QDir(reporttest::FixtureDir()).exists())
        GTEST_SKIP() << "fixture folder absent";
    Report report;
    ASSERT_EQ(report.load(QDir(reporttest::FixtureDir()).filePath(QStringLiteral("agenda-memo-text.fr3"))), QString());
    report.setDataSet({QStringLiteral("frxDBDataset1"), {QStringLiteral("NOME"), QStringLiteral("ENDERECO"), QStringLiteral("NUMERO")},
                       {{QStringLiteral("Ana"), QStringLiteral("Rua A"), 12}}});
    ASSERT_EQ(report.prepare(), QString());
    ASSERT_EQ(report.prepared().pages.size(), 1);
    const PreparedPage &page = report.prepared().pages.first();
    // The tolerance is tight enough to tell this size from a plain 210 x 297 mm.
    EXPECT_NEAR(page.paperMm.width(), 209.973333, 1e-6);
    EXPECT_NEAR(page.paperMm.height(), 297.010667, 1e-6);
    const TextItem *name = reporttest::FindText(page, QStringLiteral("Ana"));
    ASSERT_NE(name, nullptr);
    // Left 83,14966 px = 22 mm and Top 18,89765 px = 5 mm inside 10 mm margins.
    ExpectNear(name->rectMm.topLeft(), QPointF(10 + 22 + kGapX, 10 + 5 + kGapY));
    const TextItem *number = reporttest::FindText(page, QStringLiteral("12"));
    ASSERT_NE(number, nullptr);
    ExpectNear(number->rectMm.topLeft(), QPointF(10 + 22 + kGapX, 10 + 19 + kGapY));
}

TEST(FixtureLayout, BandsStackTitleHeaderDataAndFooter)
{
    if (!QDir(reporttest::FixtureDir()).exists())
        GTEST_SKIP() << "fixture folder absent";
    Report report;
    ASSERT_EQ(report.load(QDir(reporttest::FixtureDir()).filePath(QStringLiteral("planer-bands.fr3"))), QString());
    DataSet rows{QStringLiteral("frxUserDataSet1"), {QStringLiteral("Naziv"), QStringLiteral("Cijena"), QStringLiteral("Kategorija")}, {}};
    for (int i = 1; i <= 3; ++i)
        rows.rows << QVariantList{QStringLiteral("Guma %1").arg(i), 10.5 * i, QStringLiteral("K%1").arg(i)};
    report.setDataSet(rows);
    ASSERT_EQ(report.prepare(), QString());
    ASSERT_EQ(report.prepared().pages.size(), 1);
    const PreparedPage &page = report.prepared().pages.first();

    // Report title first at the top margin: 3,78 px = 1 mm from the left.
    const TextItem *title = reporttest::FindText(page, QStringLiteral("Gume zelina j.d.o.o. cjenik"));
    ASSERT_NE(title, nullptr);
    ExpectNear(title->rectMm.topLeft(), QPointF(10 + 1 + kGapX, 10 + kGapY));
    EXPECT_EQ(title->alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_NEAR(title->font.pointSizeF(), 11.25, 1e-9);

    // Page header below the 7 mm title; its memo 10 mm in and 1 mm down.
    const TextItem *header = reporttest::FindText(page, QStringLiteral("Naziv"));
    ASSERT_NE(header, nullptr);
    ExpectNear(header->rectMm.topLeft(), QPointF(10 + 10 + kGapX, 17 + 1 + kGapY));

    // Master data rows of 9 mm below the 6 mm page header.
    for (int i = 1; i <= 3; ++i) {
        const TextItem *row = reporttest::FindText(page, QStringLiteral("Guma %1").arg(i));
        ASSERT_NE(row, nullptr);
        // 23 is the 10 mm margin plus the 7 mm title and 6 mm header, so the rows start at 23, 32
        // and 41.
        ExpectNear(row->rectMm.topLeft(), QPointF(20 + kGapX, 23 + 9 * (i - 1) + kGapY));
        const TextItem *price = reporttest::FindText(page, QString::number(10.5 * i));
        ASSERT_NE(price, nullptr);
        ExpectNear(price->rectMm.topLeft(), QPointF(10 + 80 + kGapX, 23 + 9 * (i - 1) + 1 + kGapY));
    }
    // Counts the lines and also serves as the row index, so the items must come in top to bottom
    // order: 29, 38 and 47 mm.
    int lines = 0;
    for (const Item &item : page.items) {
        if (const auto *line = std::get_if<LineItem>(&item)) {
            ExpectNear(line->fromMm, QPointF(10, 23 + 9 * lines + 6));
            EXPECT_NEAR(line->toMm.x() - line->fromMm.x(), 189, 0.01);
            ++lines;
        }
    }
    EXPECT_EQ(lines, 3);

    // The memo placed on the page itself: 1016,69 px = 269 mm down from the top margin.
    const TextItem *note = reporttest::FindText(page, QStringLiteral("Cjenik je prikazan u EUR s uračunatim PDV-om"));
    ASSERT_NE(note, nullptr);
    ExpectNear(note->rectMm.topLeft(), QPointF(10 + kGapX, 10 + 269 + kGapY));
}
