#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// A workbook as rows of typed cells, independent of any widget, so that grid exports and report
// exports write through the same writers.
namespace sheet {

enum class HAlign { General, Left, Center, Right };

struct Cell {
    QVariant value;        // null: empty cell; numbers stay numbers, texts stay texts, dates stay dates
    // The text a reader of the plain formats (text, HTML, XML) sees, as the screen shows it. Null:
    // those writers write the value plainly (numbers without grouping, dates "yyyy-MM-dd").
    QString text = {};
    // Display format in the program's own notation: pictures such as "#,##0.00", date letters
    // such as "yyyy-mm-dd hh:nn:ss", or printf style such as "%2.2f". The spreadsheet writers turn
    // it into the matching Excel format code (ExcelNumberFormat); empty: general.
    QString numberFormat = {};
    bool bold = false;
    QString fontName = {}; // empty: the writer's default font
    double fontSize = 0;   // points; 0: the writer's default size
    HAlign align = HAlign::General;
};

struct Merge {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

struct Sheet {
    QString name;
    QList<QList<Cell>> rows;
    QList<double> columnWidths;  // in characters of the default font; missing or 0: default width
    QList<double> rowHeights;    // in points; missing or 0: default height
    QList<Merge> merges;
};

// An XLS sheet holds at most this many rows; longer sheets continue on further sheets named
// "name (2)", "name (3)", ..., each part with the same column widths.
inline constexpr int XlsMaxRows = 65536;
inline constexpr int XlsMaxColumns = 256;

// Each writer returns an empty text on success, otherwise the reason it failed; a failed write
// leaves no partial file under the target name (an existing file stays as it was).
// Sheet names are made valid for Excel: at most 31 characters, none of []:*?/\, unique.
[[nodiscard]] QString WriteXlsx(const QString &path, const QList<Sheet> &sheets);
// BIFF8 workbook in a compound document, as Excel 97-2003 writes it.
[[nodiscard]] QString WriteXls(const QString &path, const QList<Sheet> &sheets);
// UTF-8 lines of the cells' texts joined by separator, CR LF after each line. A field holding the
// separator, a double quote or a line break is written in double quotes, its quotes doubled.
[[nodiscard]] QString WriteText(const QString &path, const Sheet &sheet, QChar separator = QLatin1Char(','));
// A UTF-8 HTML page (well-formed XML) with one table; merged cells span rows and columns.
[[nodiscard]] QString WriteHtml(const QString &path, const Sheet &sheet);
// A UTF-8 XML document: <table name="..."><row><cell type="number" value="1234.5">1,234.50</cell>...
[[nodiscard]] QString WriteXml(const QString &path, const Sheet &sheet);

// The Excel format code for a display format of the program's notation ("" for general).
QString ExcelNumberFormat(const QString &displayFormat);
// The text the plain formats write for a cell (its text, or its value written plainly).
QString CellText(const Cell &cell);

} // namespace sheet
