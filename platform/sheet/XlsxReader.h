#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace sheet {

struct SheetCells;
class NumberFormat;

// An .xlsx workbook: its parts are read from the zip package with libzip; the sheet, its shared
// strings and the styles are scanned as they unpack, the other parts parsed with QXmlStreamReader
// (inline strings, number formats, both date systems).
class XlsxWorkbook
{
public:
    XlsxWorkbook();
    ~XlsxWorkbook();

    QString open(const QString &path);
    QStringList sheetNames() const;
    QString readSheet(int index, SheetCells *sheet);

private:
    struct Parts;
    // The number format of every cell style, each format once however many styles show it (a style
    // is a few bytes of the part, a format far more once read): styles holds each style's place in formats.
    QString readStyles(const QString &path, QList<NumberFormat> *formats, QList<qint32> *styles) const;

    std::unique_ptr<Parts> m_parts;
};

} // namespace sheet
