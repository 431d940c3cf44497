#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace sheet {

struct SheetCells;

// An .xls workbook (BIFF8 in a compound document, as Excel 97 and later, LibreOffice and xlwt
// write it), read by the program itself: the file is user input, so every record, count and offset
// is checked against the bytes that are there. Formula cells give the result the file keeps for
// them; number formats and the date system make dates and the texts the sheet shows.
class XlsWorkbook
{
public:
    XlsWorkbook();
    ~XlsWorkbook();

    QString open(const QString &path);
    // The same from bytes already read.
    QString openBytes(const QByteArray &file);
    QStringList sheetNames() const;
    QString readSheet(int index, SheetCells *sheet) const;

private:
    struct Globals;
    std::unique_ptr<Globals> m_globals;
};

} // namespace sheet
