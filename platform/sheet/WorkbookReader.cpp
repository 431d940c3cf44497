/*
 * Chooses a reader by the file's leading bytes and runs one generic callback on whichever workbook
 * class opened, so listing names and reading a sheet follow the same path. Failures travel back as
 * returned texts, empty meaning success. The output is cleared before the file is opened, so
 * nothing from an earlier call survives a file that cannot be opened.
 */
#include "platform/sheet/WorkbookReader.h"

#include "platform/sheet/XlsReader.h"
#include "platform/sheet/XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace sheet {

namespace {

QString NotAWorkbook(const QString &path)
{
    return QFileInfo::exists(path) ? QStringLiteral("文件不是Excel工作簿（.xls或.xlsx）") : QStringLiteral("文件不存在");
}

// Opens the workbook of either kind and hands it to use; the reason it could not be opened otherwise.
template<typename Use>
QString WithWorkbook(const QString &path, Use use)
{
    // The book lives inside its case block, so the callback must copy out what it wants to keep
    // before returning.
    switch (DetectWorkbookKind(path)) {
    case WorkbookKind::Xlsx: {
        XlsxWorkbook book;
        if (QString failure = book.open(path); !failure.isEmpty())
            return failure;
        return use(book);
    }
    case WorkbookKind::Xls: {
        XlsWorkbook book;
        if (QString failure = book.open(path); !failure.isEmpty())
            return failure;
        return use(book);
    }
    default:
        return NotAWorkbook(path);
    }
}

} // namespace

WorkbookKind DetectWorkbookKind(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return WorkbookKind::Unknown;
    const QByteArray head = file.read(8);
    if (head.startsWith("PK\x03\x04"))
        return WorkbookKind::Xlsx;
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return WorkbookKind::Xls;
    return WorkbookKind::Unknown;
}

QString ReadSheetNames(const QString &path, QStringList *names)
{
    names->clear();
    return WithWorkbook(path, [names](auto &book) {
        *names = book.sheetNames();
        return QString();
    });
}

QString ReadSheet(const QString &path, const QString &sheetName, SheetCells *sheet)
{
    *sheet = SheetCells();
    return WithWorkbook(path, [&](auto &book) {
        // An exact, case-sensitive match; of two sheets with the same name the first is read.
        const qsizetype index = book.sheetNames().indexOf(sheetName);
        if (index < 0)
            return QStringLiteral("工作簿中没有工作表“%1”").arg(sheetName);
        return book.readSheet(int(index), sheet);
    });
}

} // namespace sheet
