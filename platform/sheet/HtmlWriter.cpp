/*
 * Renders one sheet as a standalone HTML page holding a single bordered table. WriteHtml first
 * turns the merges into two lookups, the cells that span an area and the cells hidden under one,
 * then walks the rows and builds the whole page in memory. Each cell's text passes through
 * escaped() before any tags are put around it. An invalid merge returns its message before
 * anything is saved; otherwise the result of SaveFileAtomically is returned.
 */
#include "platform/sheet/MarkupText.h"
#include "platform/sheet/Workbook.h"
#include "platform/sys/SaveFile.h"

#include <QSet>

namespace sheet {

namespace {

QString escaped(const QString &text)
{
    // Unstorable characters go first, then markup is escaped; the <br/> tags come last, since
    // escaping after them would show them as text.
    QString out = XmlSafeText(text).toHtmlEscaped();
    // Without this step a CRLF would leave a stray carriage return before its <br/>.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return out;
}

QString alignStyle(HAlign align)
{
    switch (align) {
    case HAlign::Left: return QStringLiteral(" style=\"text-align:left\"");
    case HAlign::Center: return QStringLiteral(" style=\"text-align:center\"");
    case HAlign::Right: return QStringLiteral(" style=\"text-align:right\"");
    case HAlign::General: break;
    }
    return {};
}

} // namespace

QString WriteHtml(const QString &path, const Sheet &sheet)
{
    // Cells under a merge other than its first are left out; the first spans the area.
    QSet<QPair<int, int>> covered;
    QHash<QPair<int, int>, Merge> spans;
    for (const Merge &m : sheet.merges) {
        if (m.firstRow < 0 || m.firstColumn < 0 || m.lastRow < m.firstRow || m.lastColumn < m.firstColumn)
            return QStringLiteral("合并区域无效");
        // Keyed by the first cell. A merge of rows 1 to 2 and columns 0 to 1 puts (1,0) here and
        // (1,1), (2,0) and (2,1) in covered.
        spans.insert({m.firstRow, m.firstColumn}, m);
        for (int r = m.firstRow; r <= m.lastRow; ++r)
            for (int c = m.firstColumn; c <= m.lastColumn; ++c)
                if (r != m.firstRow || c != m.firstColumn)
                    covered.insert({r, c});
    }

    const QString title = escaped(sheet.name);
    QString out = QStringLiteral("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
                                 "<meta charset=\"utf-8\"/>\n<title>%1</title>\n</head>\n<body>\n"
                                 "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n").arg(title);
    for (int r = 0; r < sheet.rows.size(); ++r) {
        out += QLatin1String("<tr>");
        const QList<Cell> &row = sheet.rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            // The column index still advances, so later cells are looked up at their own sheet
            // position.
            if (covered.contains({r, c}))
                continue;
            const Cell &cell = row.at(c);
            QString attributes = alignStyle(cell.align);
            const auto span = spans.constFind({r, c});
            if (span != spans.constEnd()) {
                // Both ends are inclusive: rows 1 to 3 give a rowspan of 3. A single row gets no
                // attribute.
                if (span->lastRow > span->firstRow)
                    attributes += QStringLiteral(" rowspan=\"%1\"").arg(span->lastRow - span->firstRow + 1);
                if (span->lastColumn > span->firstColumn)
                    attributes += QStringLiteral(" colspan=\"%1\"").arg(span->lastColumn - span->firstColumn + 1);
            }
            QString text = escaped(CellText(cell));
            if (cell.bold)
                text = QLatin1String("<b>") + text + QLatin1String("</b>");
            // Both values go in at one pass, so a "%1" inside a cell's text stays as it is.
            out += QStringLiteral("<td%1>%2</td>").arg(attributes, text);
        }
        out += QLatin1String("</tr>\n");
    }
    out += QLatin1String("</table>\n</body>\n</html>\n");
    return SaveFileAtomically(path, out.toUtf8());
}

} // namespace sheet
