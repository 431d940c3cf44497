/*
 * Checks how settings and stored codes turn into number formats, editor kinds and summary kinds,
 * and how grids, cells and row numbers are coloured. Number formats depend on settings published
 * for the whole program, so those tests set them through a scope object that puts the earlier ones
 * back. Colours are checked on a CellAppearance changed in place, on the styles of a grid, or by
 * painting into an image and counting pixels close to the wanted colour.
 */
#include "core/session/Globals.h"
#include "core/grid/GridKit.h"
#include "platform/db/MemTable.h"
#include "platform/sys/Colors.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Publishes settings for one test and puts the previous ones back.
class SettingsScope
{
public:
    // The previous settings are copied in the initialiser list, before the body publishes the new
    // ones. The other order would save the new settings and restore nothing.
    explicit SettingsScope(const SystemSettings &settings) : m_previous(CurrentSettings()) { PublishSettings(settings); }
    ~SettingsScope() { PublishSettings(m_previous); }

private:
    // Held by value, so that publishing other settings cannot change the saved copy.
    SystemSettings m_previous;
};

// Kind 0 sets the quantity settings, 1 the price settings and any other number the amount
// settings.
struct NumberFormatCase {
    int kind;
    int thousands;
    int decimals;
    const char *expected;
};

class NumberDisplayFormatTable : public ::testing::TestWithParam<NumberFormatCase>
{
};

} // namespace

TEST_P(NumberDisplayFormatTable, FollowsThousandsFlagAndDecimals)
{
    const NumberFormatCase c = GetParam();
    SystemSettings s;
    // All three groups start at zero, so a format built from the wrong group would not match the
    // non-zero settings of the case.
    s.QtyThousandsFlag = s.PriceThousandsFlag = s.AmountThousandsFlag = 0;
    s.QtyDecimals = s.PriceDecimals = s.AmountDecimals = 0;
    (c.kind == 0 ? s.QtyThousandsFlag : c.kind == 1 ? s.PriceThousandsFlag : s.AmountThousandsFlag) = c.thousands;
    (c.kind == 0 ? s.QtyDecimals : c.kind == 1 ? s.PriceDecimals : s.AmountDecimals) = c.decimals;
    SettingsScope scope(s);
    EXPECT_EQ(NumberDisplayFormat(c.kind), QString::fromUtf8(c.expected));
}

// Only the flag 1 groups thousands: 2 with two decimals still gives 0.00. Decimals of 5 and 7 give
// up to four optional digits instead of fixed ones. Kind 3 gives an empty format even though the
// amount settings are filled.
INSTANTIATE_TEST_SUITE_P(
    Settings, NumberDisplayFormatTable,
    ::testing::Values(NumberFormatCase{0, 1, 3, "#,##0.000"}, NumberFormatCase{0, 0, 5, "#.####"},
                      NumberFormatCase{0, 1, 0, "#,##0"}, NumberFormatCase{0, 0, 0, "0"},
                      NumberFormatCase{1, 0, 1, "0.0"}, NumberFormatCase{1, 1, 4, "#,##0.0000"},
                      NumberFormatCase{2, 0, 2, "0.00"}, NumberFormatCase{2, 1, 2, "#,##0.00"},
                      NumberFormatCase{2, 1, 7, "#,##.####"}, NumberFormatCase{2, 2, 2, "0.00"},
                      NumberFormatCase{3, 1, 2, ""}));

TEST(GridKit, DisplayFormatCodes)
{
    SystemSettings s;
    s.QtyDecimals = 3;
    s.PriceDecimals = 4;
    s.PriceThousandsFlag = 1;
    s.AmountDecimals = 2;
    s.AmountThousandsFlag = 1;
    SettingsScope scope(s);
    // The codes choose a group of settings and are not patterns to apply: #.## gives the quantity
    // format, here with three decimals, although it shows two places itself.
    EXPECT_EQ(DisplayFormatOfCode(QStringLiteral("#.##")), QStringLiteral("0.000"));
    EXPECT_EQ(DisplayFormatOfCode(QStringLiteral("#.##########")), QStringLiteral("#,##0.0000"));
    EXPECT_EQ(DisplayFormatOfCode(QStringLiteral("#.####")), QStringLiteral("#,##0.00"));
    EXPECT_EQ(DisplayFormatOfCode(QStringLiteral("#.#")), QStringLiteral("#,##0"));
    // These codes give an empty format, whereas 0.00 below is returned unchanged.
    for (const char *code : {"#.###", "%", "#.#####", "‰", "#.######", "x"})
        EXPECT_EQ(DisplayFormatOfCode(QString::fromUtf8(code)), QString()) << code;
    EXPECT_EQ(DisplayFormatOfCode(QStringLiteral("0.00")), QStringLiteral("0.00"));
    EXPECT_EQ(DisplayFormatOfCode(QString()), QString());

    db::MemTable cfg;
    cfg.addField(QStringLiteral("d_coldisplayformat"));
    // The null in the last row must give an empty format, like the percent code in the first.
    cfg.loadRows({{QStringLiteral("%")}, {QStringLiteral("#.####")}, {QVariant()}});
    const QStringList expected = {QString(), QStringLiteral("#,##0.00"), QString()};
    for (int row = 0; row < cfg.rowCount(); ++row) {
        // ColumnDisplayFormat takes no row number and reads the current row, so the row has to be
        // set before each call.
        cfg.setCurrentRow(row);
        EXPECT_EQ(ColumnDisplayFormat(cfg), expected.at(row));
    }
}

TEST(GridKit, StoredSettingsMapToEditorsAndSummaries)
{
    // The position in this list is the stored number, so the order matters: 0 is Text and 9 is
    // ProgressBar. Numbers on either side of that range fall back to Default.
    const QList<grid::EditorKind> editors = {
        grid::EditorKind::Text,     grid::EditorKind::Image,    grid::EditorKind::CheckBox,
        grid::EditorKind::ImageComboBox, grid::EditorKind::Currency, grid::EditorKind::Popup,
        grid::EditorKind::Date,     grid::EditorKind::Calc,     grid::EditorKind::ComboBox,
        grid::EditorKind::ProgressBar};
    for (int kind = 0; kind < editors.size(); ++kind)
        EXPECT_EQ(PropertiesClassNameOf(kind), editors.at(kind)) << kind;
    EXPECT_EQ(PropertiesClassNameOf(10), grid::EditorKind::Default);
    EXPECT_EQ(PropertiesClassNameOf(-1), grid::EditorKind::Default);

    const QList<grid::SummaryKind> kinds = {grid::SummaryKind::Average, grid::SummaryKind::Count,
                                            grid::SummaryKind::Maximum, grid::SummaryKind::Minimum,
                                            grid::SummaryKind::None,    grid::SummaryKind::Sum};
    // The stored number is again the list position. None is 4, and the unknown 6 maps to None as
    // well.
    for (int stored = 0; stored < kinds.size(); ++stored)
        EXPECT_EQ(SummaryKindOfSetting(stored), kinds.at(stored)) << stored;
    EXPECT_EQ(SummaryKindOfSetting(6), grid::SummaryKind::None);
    EXPECT_EQ(SummaryPositionOfSetting(0), grid::SummaryPosition::Footer);
    EXPECT_EQ(SummaryPositionOfSetting(1), grid::SummaryPosition::GroupRow);
}

TEST(GridKit, HighlightNumericCellColoursAndGreysZeros)
{
    InitFixedGlobals();
    const QColor plain(Qt::black);
    struct Case {
        const char *field;
        QVariant value;
        QColor color;
        bool bold;
    };
    // In the amt field a zero turns grey and a non-zero number gets a colour and bold type. In
    // by_t_amt only the zero is changed, and 5 stays plain. Text such as 2.5 counts as a number.
    // Field names are matched by case, so Amt is left alone.
    const QList<Case> cases = {
        {"amt", 0.0, ColorFromBgr(0x808080), false},
        {"amt", 12.5, ColorFromBgr(0x1A8CFF), true},
        {"qty", 3, ColorFromBgr(0xFF0000), true},
        {"price", QStringLiteral("2.5"), ColorFromBgr(0x0000FF), true},
        {"costprice", 4.0, QColor(0, 0, 0), true},
        {"by_t_amt", 0, ColorFromBgr(0x808080), false},
        {"by_t_amt", 5, plain, false},
        {"a_smsqty", 0.0, ColorFromBgr(0x808080), false},
        {"Amt", 0.0, plain, false},
        {"company", 0, plain, false},
    };
    for (const Case &c : cases) {
        // The function changes the cell in place, so each case needs a new one; otherwise bold
        // type would carry over to the next.
        grid::CellAppearance cell;
        cell.field = QString::fromUtf8(c.field);
        cell.value = c.value;
        cell.textColor = plain;
        HighlightNumericCell(cell);
        EXPECT_EQ(cell.textColor, c.color) << c.field << " " << c.value.toString().toStdString();
        EXPECT_EQ(cell.font.bold(), c.bold) << c.field;
    }
}

TEST(GridKit, InitGridViewSetsStylesAndEmptyText)
{
    InitFixedGlobals();
    grid::DataGrid grid;
    InitGridView(&grid);
    EXPECT_EQ(grid.emptyText(), QStringLiteral("提示：当前没有可显示的数据！"));
    EXPECT_EQ(grid.styles().selection.background, QColor(255, 255, 0));
    EXPECT_EQ(grid.styles().selection.text, QColor(128, 0, 0));
    EXPECT_TRUE(grid.styles().selection.font.bold());
    EXPECT_EQ(grid.styles().footer.text, QColor(255, 0, 0));
    EXPECT_EQ(grid.styles().group.text, QColor(0, 0, 255));
    EXPECT_EQ(grid.styles().groupSummary.background, QColor(255, 255, 128));
    EXPECT_EQ(grid.styles().groupSummary.text, QColor(255, 0, 255));
    EXPECT_TRUE(grid.indicatorPainter());
}

namespace {

// Counts pixels whose red, green and blue each differ from the wanted colour by less than 40. The
// margin takes in slightly blended edges of letters, yet keeps maroon apart from black, as their
// reds differ by 128.
int countNear(const QImage &image, const QColor &color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) < 40 && qAbs(c.green() - color.green()) < 40
                && qAbs(c.blue() - color.blue()) < 40)
                ++n;
        }
    return n;
}

// Paints one indicator cell on a white image and returns it. The brush is grey so that a
// background filled with it can be told from untouched white; done is passed through for the
// caller to check.
QImage paintIndicator(grid::DataGrid &grid, const grid::IndicatorCell &cell, bool &done)
{
    QImage image(60, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(QColor(220, 220, 220));
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    DrawRowNumber(&grid, &painter, cell, done);
    return image;
}

} // namespace

TEST(GridKit, DrawRowNumberPaintsTheFocusedRowMaroon)
{
    grid::DataGrid grid;
    grid::IndicatorCell cell;
    cell.kind = grid::IndicatorCell::Row;
    cell.rect = QRect(0, 0, 60, 24);
    cell.viewRow = 87;
    cell.viewHasRecords = true;
    // Starts as false, so finding it true later shows that the call set it.
    bool done = false;
    const QImage plain = paintIndicator(grid, cell, done);
    EXPECT_TRUE(done);
    EXPECT_EQ(countNear(plain, QColor(128, 0, 0)), 0);
    EXPECT_GT(countNear(plain, QColor(0, 0, 0)), 0);
    EXPECT_EQ(plain.pixelColor(0, 0), QColor(220, 220, 220));  // filled with the current brush

    cell.selected = true;
    const QImage selected = paintIndicator(grid, cell, done);
    EXPECT_GT(countNear(selected, QColor(128, 0, 0)), 0);

    // The cell keeps its row number and selection, and just the kind changes. A footer must still
    // show no black digits.
    cell.kind = grid::IndicatorCell::Footer;
    const QImage footer = paintIndicator(grid, cell, done);
    EXPECT_EQ(countNear(footer, QColor(0, 0, 0)), 0);
}
