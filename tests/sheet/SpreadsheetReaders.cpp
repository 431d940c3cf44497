/*
 * Reads workbooks back by handing embedded Python scripts to RunPython and returning the JSON
 * object they print. Both scripts reduce their library's view of a file to the same keys, units
 * and zero-based positions, so one set of expectations can serve both formats. When the run or the
 * parsing fails, the result is an empty object and error holds the reason. CellAt then looks up
 * single cells in a sheet of that result.
 */
#include "SpreadsheetReaders.h"

#include "PythonReader.h"

namespace {

// bool is tested before int because Python's bool is a subclass of int, and True would otherwise
// be reported as the number 1. Cells without a value are skipped, even when they carry a style.
// openpyxl counts rows and columns from 1, hence the subtractions. One column entry may cover a
// range from min to max, so its width is repeated for every column in that range.
const char *xlsxScript = R"PY(
import json, sys, datetime, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
align_names = {None: 'general', 'general': 'general', 'left': 'left', 'center': 'center', 'right': 'right'}
out = {'sheets': []}
for ws in book.worksheets:
    cells = []
    for row in ws.iter_rows():
        for c in row:
            v = c.value
            if v is None:
                continue
            if isinstance(v, bool):
                t = 'bool'
            elif isinstance(v, (int, float)):
                t, v = 'number', float(v)
            elif isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
                t, v = 'date', v.isoformat()
            else:
                t = 'text'
            cells.append({'r': c.row - 1, 'c': c.column - 1, 't': t, 'v': v, 'f': c.number_format,
                          'bold': bool(c.font.b), 'font': c.font.name, 'size': float(c.font.sz or 0),
                          'align': align_names.get(c.alignment.horizontal, c.alignment.horizontal)})
    widths = {}
    for key, dim in ws.column_dimensions.items():
        if dim.customWidth:
            for col in range(dim.min, dim.max + 1):
                widths[str(col - 1)] = dim.width
    heights = {str(r - 1): dim.height for r, dim in ws.row_dimensions.items() if dim.customHeight}
    merges = [[m.min_row - 1, m.min_col - 1, m.max_row - 1, m.max_col - 1] for m in ws.merged_cells.ranges]
    out['sheets'].append({'name': ws.title, 'rows': ws.max_row, 'cells': cells, 'widths': widths,
                          'heights': heights, 'merges': merges})
print(json.dumps(out))
)PY";

// formatting_info is needed for fonts, formats, column widths and merges. Dates are serial numbers
// whose fraction is the time, so a value below 1 is a time of day: 0.354166 is about 08:30. Widths
// are stored in 1/256 of a character and heights in 1/20 of a point. Merge ends are exclusive in
// xlrd, so 1 is taken off. In summary mode the set keeps a one-row sheet from listing its row
// twice.
const char *xlsScript = R"PY(
import json, sys, xlrd
summary = len(sys.argv) > 2
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
align_names = {0: 'general', 1: 'left', 2: 'center', 3: 'right'}
out = {'sheets': []}
for sh in book.sheets():
    cells = []
    rows = range(sh.nrows)
    if summary:
        rows = sorted(set([0, sh.nrows - 1])) if sh.nrows else []
    for r in rows:
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            v = cell.value
            if cell.ctype == xlrd.XL_CELL_TEXT:
                t = 'text'
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                t, v = 'number', float(v)
            elif cell.ctype == xlrd.XL_CELL_DATE:
                t = 'date'
                d = xlrd.xldate.xldate_as_datetime(v, book.datemode)
                v = d.time().isoformat() if v < 1 else d.isoformat()
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                t, v = 'bool', bool(v)
            else:
                t = 'other'
            xf = book.xf_list[cell.xf_index]
            font = book.font_list[xf.font_index]
            cells.append({'r': r, 'c': c, 't': t, 'v': v, 'f': book.format_map[xf.format_key].format_str,
                          'bold': bool(font.bold), 'font': font.name, 'size': font.height / 20.0,
                          'align': align_names.get(xf.alignment.hor_align, 'other')})
    widths = {str(c): info.width / 256.0 for c, info in sh.colinfo_map.items()}
    heights = {str(r): info.height / 20.0 for r, info in sh.rowinfo_map.items() if info.height_mismatch}
    merges = [[rlo, clo, rhi - 1, chi - 1] for rlo, rhi, clo, chi in sh.merged_cells]
    out['sheets'].append({'name': sh.name, 'rows': sh.nrows, 'cells': cells, 'widths': widths,
                          'heights': heights, 'merges': merges})
print(json.dumps(out))
)PY";

} // namespace

QJsonObject ReadXlsx(const QString &path, QString *error)
{
    return RunPython(QString::fromUtf8(xlsxScript), {path}, error).object();
}

QJsonObject ReadXls(const QString &path, QString *error, bool summaryOnly)
{
    // The script tests just the number of arguments, so the word passed here has no meaning of its
    // own.
    QStringList arguments{path};
    if (summaryOnly)
        arguments << QStringLiteral("summary");
    return RunPython(QString::fromUtf8(xlsScript), arguments, error).object();
}

QJsonObject CellAt(const QJsonObject &sheet, int r, int c)
{
    // A linear search, since the list has no entries for blank cells and a position cannot serve
    // as an index. An empty result therefore also means that the cell was blank.
    for (const QJsonValue &cell : sheet.value(QStringLiteral("cells")).toArray()) {
        const QJsonObject o = cell.toObject();
        if (o.value(QStringLiteral("r")).toInt() == r && o.value(QStringLiteral("c")).toInt() == c)
            return o;
    }
    return {};
}
