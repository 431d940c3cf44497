/*
 * Writes a sheet as delimited text, one CRLF-ended line per row, building it all in memory before
 * saving it as UTF-8.
 */
#include "platform/sheet/Workbook.h"
#include "platform/sys/SaveFile.h"

namespace sheet {

namespace {

QString field(const QString &text, QChar separator)
{
    // Unquoted, any of these would split the field or the row when read back.
    const bool needsQuotes = text.contains(separator) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return text;
    QString escaped = text;
    // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b".
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QString WriteText(const QString &path, const Sheet &sheet, QChar separator)
{
    QString out;
    for (const QList<Cell> &row : sheet.rows) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += separator;
            out += field(CellText(row.at(c)), separator);
        }
        out += QLatin1String("\r\n");
    }
    return SaveFileAtomically(path, out.toUtf8());
}

} // namespace sheet
