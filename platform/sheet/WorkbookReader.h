#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Reading workbooks the user brings (.xlsx, .xls): every cell as the value it stores (a number, a
// date, a text, a truth value or an error) beside the text the sheet shows for it, so that an
// import takes what the cell holds and never has to read a number back from its formatted look.
// Both kinds of file give the same cells for the same sheet. A workbook is user input: whatever it
// holds, the reader answers with a reason instead of crashing, hanging or taking memory without end.
namespace sheet {

struct SheetCell {
    enum class Kind : quint8 { Empty, Number, Date, Time, Text, Boolean, Error };
    Kind kind = Kind::Empty;
    // Number: the stored number. Date: days since 1899-12-30 with the time of day as a fraction,
    // whichever date system the workbook counts in. Time (a format that shows only hours, minutes or
    // seconds): the stored number, a time of day as a fraction of a day; it names no day. Boolean: 1 or 0.
    double number = 0;
    // What the sheet shows: a number under its format (a whole number in General with all its
    // digits), a date "yyyy-MM-dd", a time "hh:mm:ss" or both, a text as stored, "TRUE" or "FALSE",
    // an error as "#DIV/0!" and the like.
    QString text;

    QDateTime dateTime() const;  // Date
};

// The cells of one sheet. Rows may be shorter than columnCount; missing cells are empty. A merged
// area holds its value once, in its first cell, as the sheet does.
struct SheetCells {
    QList<QList<SheetCell>> rows;
    int columnCount = 0;

    const SheetCell &cell(int row, int column) const;
    QString text(int row, int column) const { return cell(row, column).text; }
};

// What a workbook may hold before the reader refuses it.
inline constexpr int ReadMaxRows = 1000000;
inline constexpr int ReadMaxColumns = 16384;
// Room for cells the rows hold, each row up to its last cell, empty ones between filled ones counted too.
inline constexpr qint64 ReadMaxCells = 5000000;
// The shared strings of an .xlsx: more than a sheet has cells is no table any sheet can show, and
// their characters in all, with those of the texts the sheet's cells hold themselves, stay within
// what a sheet of that many cells can be expected to hold.
inline constexpr qint64 ReadMaxSharedStrings = ReadMaxCells;
inline constexpr qint64 ReadMaxTextCharacters = 32000000;
// Custom number formats of an .xlsx: Excel keeps a few hundred.
inline constexpr qsizetype ReadMaxNumberFormats = 65536;
inline constexpr qint64 ReadMaxPartBytes = 256LL * 1024 * 1024;  // one unpacked part of an .xlsx
// A part that unpacks to more than this many times its packed size (from 16 MB on) is no sheet
// but a decompression bomb: sheet XML packs ten to fifty times.
inline constexpr qint64 ReadMaxPackRatio = 200;
inline constexpr qint64 ReadMaxXlsBytes = 256LL * 1024 * 1024;

// The kind of file by its first bytes, whatever its name ends in.
enum class WorkbookKind { Unknown, Xlsx, Xls };
WorkbookKind DetectWorkbookKind(const QString &path);

// Each returns an empty text on success, otherwise the reason (Chinese, for the user).
[[nodiscard]] QString ReadSheetNames(const QString &path, QStringList *names);
[[nodiscard]] QString ReadSheet(const QString &path, const QString &sheetName, SheetCells *sheet);

// The text a number shows under an Excel format code, with serial dates counted in the 1900 or the
// 1904 date system. Dates show as "yyyy-MM-dd", times of day as "hh:mm:ss", both together as
// "yyyy-MM-dd hh:mm:ss". A code is read once and then shows any number of cells.
class NumberFormat
{
public:
    explicit NumberFormat(const QString &code = QString());
    QString text(double value, bool date1904) const;
    // A date, a time of day or both: the cell holds a moment, not an amount.
    bool isDate() const { return m_kind == Kind::Date || m_kind == Kind::Time || m_kind == Kind::DateTime; }
    // The cell a stored number makes under this format.
    SheetCell cell(double value, bool date1904) const;

private:
    enum class Kind { General, Number, Text, Date, Time, DateTime } m_kind = Kind::General;
    QString m_picture;   // Number: the first section as a number picture
    int m_decimals = -1; // a plain picture such as "#,##0.00" is shown without reading it again
    bool m_grouping = false;
    bool m_percent = false;
};

QString ExcelDisplayText(double value, const QString &formatCode, bool date1904);
// The format code of a built-in format number ("" for general and for numbers Excel does not define).
QString BuiltInFormatCode(int id);
// The text of an error value by its code in the binary format (0x07: "#DIV/0!"), "#N/A" when unknown.
QString ErrorText(int code);

} // namespace sheet
