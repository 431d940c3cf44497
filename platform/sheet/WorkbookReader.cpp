#include "platform/sheet/WorkbookReader.h"

#include "platform/sheet/XlsxReader.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <memory>

namespace sheet {

namespace {

struct FreexlCloser {
    void operator()(const void *handle) const { freexl_close(handle); }
};
using FreexlHandle = std::unique_ptr<const void, FreexlCloser>;

QString FreexlFailure(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件无法读取");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("不支持此工作簿的字符集");
    default:
        return QStringLiteral("文件不是有效的Excel工作簿（错误代码%1）").arg(code);
    }
}

QString OpenXls(const QString &path, FreexlHandle *handle)
{
    if (QFileInfo(path).size() > ReadMaxXlsBytes)
        return QStringLiteral("文件过大");
    const void *raw = nullptr;
    const int code = freexl_open(QFile::encodeName(path).constData(), &raw);
    handle->reset(raw);
    if (code != FREEXL_OK)
        return FreexlFailure(code);
    unsigned int protection = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK && protection == FREEXL_BIFF_OBFUSCATED)
        return QStringLiteral("工作簿设有密码，无法读取");
    return QString();
}

QStringList XlsSheetNames(const void *handle)
{
    QStringList names;
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return names;
    for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, (unsigned short)i, &name) == FREEXL_OK && name)
            names << QString::fromUtf8(name);
        else
            names << QString();
    }
    return names;
}

QString ReadXlsSheet(const void *handle, int index, SheetText *sheet)
{
    int code = freexl_select_active_worksheet(handle, (unsigned short)index);
    if (code != FREEXL_OK)
        return FreexlFailure(code);
    unsigned int rows = 0;
    unsigned short columns = 0;
    code = freexl_worksheet_dimensions(handle, &rows, &columns);
    if (code != FREEXL_OK)
        return FreexlFailure(code);
    if (rows > unsigned(ReadMaxRows) || columns > ReadMaxColumns || qint64(rows) * columns > ReadMaxCells)
        return QStringLiteral("工作表过大：最多%1行、%2列、%3个单元格").arg(ReadMaxRows).arg(ReadMaxColumns).arg(ReadMaxCells);
    SheetText result;
    result.rows.reserve(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK)
                continue;
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = ExcelDisplayText(cell.value.double_value, QString(), false);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
                break;
            default:
                break;
            }
            if (text.isEmpty())
                continue;
            if (row.size() <= c)
                row.resize(c + 1);
            row[c] = text;
            result.columnCount = qMax(result.columnCount, c + 1);
        }
        result.rows << row;
    }
    while (!result.rows.isEmpty() && result.rows.constLast().isEmpty())
        result.rows.removeLast();
    *sheet = std::move(result);
    return QString();
}

} // namespace

QString SheetText::text(int row, int column) const
{
    if (row < 0 || row >= rows.size())
        return QString();
    return rows.at(row).value(column);
}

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
    switch (DetectWorkbookKind(path)) {
    case WorkbookKind::Xlsx: {
        XlsxWorkbook book;
        const QString failure = book.open(path);
        if (failure.isEmpty())
            *names = book.sheetNames();
        return failure;
    }
    case WorkbookKind::Xls: {
        FreexlHandle handle;
        const QString failure = OpenXls(path, &handle);
        if (failure.isEmpty())
            *names = XlsSheetNames(handle.get());
        return failure;
    }
    default:
        return QFileInfo::exists(path) ? QStringLiteral("文件不是Excel工作簿（.xls或.xlsx）") : QStringLiteral("文件不存在");
    }
}

QString ReadSheet(const QString &path, const QString &sheetName, SheetText *sheet)
{
    *sheet = SheetText();
    const QString missing = QStringLiteral("工作簿中没有工作表“%1”").arg(sheetName);
    switch (DetectWorkbookKind(path)) {
    case WorkbookKind::Xlsx: {
        XlsxWorkbook book;
        if (QString failure = book.open(path); !failure.isEmpty())
            return failure;
        const qsizetype index = book.sheetNames().indexOf(sheetName);
        return index < 0 ? missing : book.readSheet(int(index), sheet);
    }
    case WorkbookKind::Xls: {
        FreexlHandle handle;
        if (QString failure = OpenXls(path, &handle); !failure.isEmpty())
            return failure;
        const qsizetype index = XlsSheetNames(handle.get()).indexOf(sheetName);
        return index < 0 ? missing : ReadXlsSheet(handle.get(), int(index), sheet);
    }
    default:
        return QFileInfo::exists(path) ? QStringLiteral("文件不是Excel工作簿（.xls或.xlsx）") : QStringLiteral("文件不存在");
    }
}

} // namespace sheet
