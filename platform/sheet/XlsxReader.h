#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace sheet {

struct SheetCells;

// An .xlsx workbook: its parts are read from the zip package with libzip; the sheet and its shared
// strings are scanned as they unpack, the other parts parsed with QXmlStreamReader (inline strings,
// number formats, both date systems).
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
    std::unique_ptr<Parts> m_parts;
};

} // namespace sheet
