#include "platform/report/Export.h"
#include "platform/sheet/Workbook.h"

#include <QTextDocumentFragment>
#include <algorithm>

// Spreadsheets have no free placement, so the texts of each page are laid on a grid: every distinct
// left edge starts a column (shared by all pages, so columns line up from page to page) and every
// distinct top edge of a page starts a row. A text wider than its column spans the following
// columns as a merged cell as long as they are free in its row.
namespace report {

namespace {

// Edges closer than this are taken as one; hand-placed objects are rarely aligned exactly.
constexpr double kSnapMm = 1.0;
// Width of one character of a spreadsheet's default font: 7 pixels at 96 dpi.
constexpr double kMmPerCharacter = 7 * 25.4 / 96;
constexpr double kPointsPerMm = 72 / 25.4;

struct PlacedText {
    const TextItem *item;
    int row;
    int column;
};

// Sorted starts of the clusters of values (each cluster spans less than kSnapMm from its start).
QList<double> ClusterStarts(QList<double> values)
{
    std::sort(values.begin(), values.end());
    QList<double> starts;
    for (double v : values) {
        if (starts.isEmpty() || v - starts.last() >= kSnapMm)
            starts.append(v);
    }
    return starts;
}

// Index of the cluster whose start is the last one not beyond value (with the snap tolerance).
int ClusterIndex(const QList<double> &starts, double value)
{
    const auto it = std::upper_bound(starts.begin(), starts.end(), value + kSnapMm / 2);
    return std::max(0, int(it - starts.begin()) - 1);
}

sheet::HAlign CellAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return sheet::HAlign::Center;
    if (alignment & Qt::AlignRight)
        return sheet::HAlign::Right;
    return sheet::HAlign::Left;
}

QString PlainText(const TextItem &item)
{
    return item.richText ? QTextDocumentFragment::fromHtml(item.text).toPlainText() : item.text;
}

} // namespace

QString ExportSheet(const PreparedReport &report, ExportFormat format, const QString &path)
{
    QList<QList<const TextItem *>> pageTexts;
    QList<double> lefts;
    double rightmost = 0;
    for (const PreparedPage &page : report.pages) {
        QList<const TextItem *> texts;
        for (const Item &item : page.items) {
            if (const auto *text = std::get_if<TextItem>(&item); text && !PlainText(*text).isEmpty()) {
                texts.append(text);
                lefts.append(text->rectMm.left());
                rightmost = std::max(rightmost, text->rectMm.right());
            }
        }
        pageTexts.append(texts);
    }
    const QList<double> columnStarts = ClusterStarts(lefts);

    sheet::Sheet out;
    out.name = QStringLiteral("Sheet1");
    for (int c = 0; c < columnStarts.size(); ++c) {
        const double end = c + 1 < columnStarts.size() ? columnStarts.at(c + 1) : rightmost;
        out.columnWidths.append(std::max(1.0, (end - columnStarts.at(c)) / kMmPerCharacter));
    }

    QList<PlacedText> placed;
    int firstRowOfPage = 0;
    for (const auto &texts : pageTexts) {
        QList<double> tops;
        for (const TextItem *text : texts)
            tops.append(text->rectMm.top());
        const QList<double> rowStarts = ClusterStarts(tops);
        QList<double> rowBottoms(rowStarts.size(), 0.0);
        for (const TextItem *text : texts) {
            const int row = ClusterIndex(rowStarts, text->rectMm.top());
            rowBottoms[row] = std::max(rowBottoms[row], text->rectMm.bottom());
            placed.append({text, firstRowOfPage + row, ClusterIndex(columnStarts, text->rectMm.left())});
        }
        for (int r = 0; r < rowStarts.size(); ++r) {
            const double end = r + 1 < rowStarts.size() ? rowStarts.at(r + 1) : rowBottoms.at(r);
            out.rowHeights.append(std::max(1.0, end - rowStarts.at(r)) * kPointsPerMm);
        }
        firstRowOfPage += rowStarts.size();
    }

    out.rows.resize(firstRowOfPage);
    for (auto &row : out.rows)
        row.resize(columnStarts.size());

    // Reading order within a cell when two texts fall into it.
    std::stable_sort(placed.begin(), placed.end(), [](const PlacedText &a, const PlacedText &b) {
        return std::pair(a.row, a.item->rectMm.left()) < std::pair(b.row, b.item->rectMm.left());
    });
    QList<QList<bool>> occupied(out.rows.size(), QList<bool>(columnStarts.size(), false));
    for (const PlacedText &p : placed)
        occupied[p.row][p.column] = true;

    for (const PlacedText &p : placed) {
        sheet::Cell &cell = out.rows[p.row][p.column];
        const QString text = PlainText(*p.item);
        if (cell.value.isNull()) {
            cell.value = text;
            cell.fontName = p.item->font.family();
            cell.fontSize = p.item->font.pointSizeF() > 0 ? p.item->font.pointSizeF() : 0;
            cell.bold = p.item->font.bold();
            cell.align = CellAlignment(p.item->alignment);
        } else {
            cell.value = cell.value.toString() + QLatin1Char(' ') + text;
            continue;
        }
        int last = p.column;
        while (last + 1 < columnStarts.size() && columnStarts.at(last + 1) < p.item->rectMm.right() - kSnapMm / 2
               && !occupied[p.row][last + 1])
            ++last;
        if (last > p.column) {
            for (int c = p.column + 1; c <= last; ++c)
                occupied[p.row][c] = true;
            out.merges.append({p.row, p.column, p.row, last});
        }
    }

    return format == ExportFormat::Xls ? sheet::WriteXls(path, {out}) : sheet::WriteXlsx(path, {out});
}

} // namespace report
