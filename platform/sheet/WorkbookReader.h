#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reading workbooks the user brings (.xlsx, .xls): every cell as the text the sheet shows it, so
// that what an import takes is what the user saw. A workbook is user input: whatever it holds, the
// reader answers with a reason instead of crashing, hanging or taking memory without end.
namespace sheet {

// The texts of one sheet. Rows may be shorter than columnCount; missing cells are empty. A merged
// area shows its text once, in its first cell, as the sheet does.
struct SheetText {
    QList<QStringList> rows;
    int columnCount = 0;

    QString text(int row, int column) const;
};

// What a workbook may hold before the reader refuses it.
inline constexpr int ReadMaxRows = 1000000;
inline constexpr int ReadMaxColumns = 16384;
inline constexpr qint64 ReadMaxCells = 5000000;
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
[[nodiscard]] QString ReadSheet(const QString &path, const QString &sheetName, SheetText *sheet);

// The text a number shows under an Excel format code, with serial dates counted in the 1900 or the
// 1904 date system. Dates show as "yyyy-MM-dd", times of day as "hh:mm:ss", both together as
// "yyyy-MM-dd hh:mm:ss". A code is read once and then shows any number of cells.
class NumberFormat
{
public:
    explicit NumberFormat(const QString &code = QString());
    QString text(double value, bool date1904) const;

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

} // namespace sheet
