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
    QString numberFormat;  // Excel format code such as "#,##0.00" or "yyyy-mm-dd"; empty: general
    bool bold = false;
    QString fontName;      // empty: the writer's default font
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
    QList<double> columnWidths;  // in characters of the default font; missing: default width
    QList<double> rowHeights;    // in points; missing or 0: default height
    QList<Merge> merges;
};

// Each writer returns an empty text on success, otherwise the reason it failed; a failed write
// leaves no partial file under the target name.
QString WriteXlsx(const QString &path, const QList<Sheet> &sheets);
QString WriteXls(const QString &path, const QList<Sheet> &sheets);

} // namespace sheet
