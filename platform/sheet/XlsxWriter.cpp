/*
 * Builds a workbook with libxlsxwriter in a temporary folder, reads the finished file back and
 * hands its bytes to SaveFileAtomically, so the target path is touched only after every earlier
 * step succeeded. WriteXlsx drives an XlsxBook in a fixed order: open, one addSheet per sheet,
 * then a single close. Within a sheet, column widths and row heights come first, then merges, then
 * cells. Failures travel back as message strings, and an empty string means success. Formats are
 * shared across all sheets of the book through one cache.
 */
#include "platform/sheet/ExcelValue.h"
#include "platform/sheet/SheetLimits.h"
#include "platform/sheet/SheetNames.h"
#include "platform/sheet/Workbook.h"
#include "platform/sys/SaveFile.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <xlsxwriter.h>

// libxlsxwriter writes to a file name of its own choosing only, so the workbook is built in a
// private temporary folder and then moved into place in one step.
namespace sheet {

namespace {

// Everything that makes two cell formats differ. A field that formatFor applies must also be here
// and in qHash, or cells with different looks would share one format.
struct FormatKey {
    QString numberFormat;
    bool bold;
    QString fontName;
    double fontSize;
    HAlign align;
    bool operator==(const FormatKey &) const = default;
};

size_t qHash(const FormatKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.numberFormat, key.bold, key.fontName, key.fontSize, int(key.align));
}

class XlsxBook
{
public:
    // A failed creation leaves m_book null, so isOpen() has to be checked before addSheet.
    explicit XlsxBook(const QString &path)
    {
        // The bytes are held in a member because options keeps only a raw pointer to them; a
        // temporary QByteArray would be gone by the next statement.
        m_tempFolder = m_tempDir.path().toLocal8Bit();
        lxw_workbook_options options = {};
        options.tmpdir = m_tempFolder.data();
        m_book = workbook_new_opt(path.toLocal8Bit().constData(), &options);
    }
    ~XlsxBook()
    {
        if (m_book)
            lxw_workbook_free(m_book);  // only after a failure: nothing is written
    }

    bool isOpen() const { return m_book; }

    // Returns an empty string on success. It needs the open book, so it can't be called after
    // close(). The first failure stops the sheet and leaves it half filled, which is why the
    // caller then drops the whole book.
    QString addSheet(const Sheet &sheet, const QString &name)
    {
        lxw_worksheet *ws = workbook_add_worksheet(m_book, name.toUtf8().constData());
        if (!ws)
            return QStringLiteral("无法添加工作表“%1”").arg(name);
        for (int c = 0; c < sheet.columnWidths.size(); ++c) {
            // A width of 0 or less after UsableColumnWidth leaves the column at its default
            // instead of hiding it.
            if (const double width = UsableColumnWidth(sheet.columnWidths.at(c)); width > 0)
                worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), width, nullptr);
        }
        for (int r = 0; r < sheet.rowHeights.size(); ++r) {
            if (const double height = UsableRowHeight(sheet.rowHeights.at(r)); height > 0)
                worksheet_set_row(ws, lxw_row_t(r), height, nullptr);
        }
        // A merge writes an empty first cell, so merges go first and the cells overwrite them.
        for (const Merge &m : sheet.merges) {
            // Negative positions must be stopped here: the casts below would turn them into huge
            // unsigned ones, and cellAt checks the upper bounds only.
            if (m.lastRow < m.firstRow || m.lastColumn < m.firstColumn || m.firstRow < 0 || m.firstColumn < 0)
                return QStringLiteral("合并区域无效");
            // The library refuses to merge a single cell, and the cell loop writes it anyway.
            if (m.firstRow == m.lastRow && m.firstColumn == m.lastColumn)
                continue;
            // A merge may start beyond the stored cells; first is then null and the area gets no
            // format. Otherwise the whole area takes the first cell's format, the same cached one
            // writeCell uses for that cell.
            const Cell *first = cellAt(sheet, m.firstRow, m.firstColumn);
            const lxw_error error = worksheet_merge_range(ws, lxw_row_t(m.firstRow), lxw_col_t(m.firstColumn),
                                                          lxw_row_t(m.lastRow), lxw_col_t(m.lastColumn), "",
                                                          first ? formatFor(*first, ToExcelValue(*first)) : nullptr);
            if (error != LXW_NO_ERROR)
                return reason(error);
        }
        for (int r = 0; r < sheet.rows.size(); ++r) {
            const QList<Cell> &row = sheet.rows.at(r);
            for (int c = 0; c < row.size(); ++c) {
                const QString failure = writeCell(ws, r, c, row.at(c));
                if (!failure.isEmpty())
                    return failure;
            }
        }
        return {};
    }

    // Writes the file; the book is gone afterwards whatever the outcome.
    QString close()
    {
        // workbook_close frees the book even when it fails, so the pointer is cleared at once to
        // keep the destructor from freeing it again.
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        return error == LXW_NO_ERROR ? QString() : reason(error);
    }

    static QString reason(lxw_error error)
    {
        return QStringLiteral("XLSX 写入错误：%1").arg(QString::fromUtf8(lxw_strerror(error)));
    }

private:
    static const Cell *cellAt(const Sheet &sheet, int r, int c)
    {
        if (r >= sheet.rows.size() || c >= sheet.rows.at(r).size())
            return nullptr;
        return &sheet.rows.at(r).at(c);
    }

    // Writes one cell at zero-based r and c, choosing the library call by the kind ToExcelValue
    // gives.
    QString writeCell(lxw_worksheet *ws, int r, int c, const Cell &cell)
    {
        const ExcelValue value = ToExcelValue(cell);
        lxw_format *format = formatFor(cell, value);
        lxw_error error = LXW_NO_ERROR;
        switch (value.kind) {
        case ExcelValue::Kind::Empty:
            // A blank needs a format to be worth storing. An empty cell without one is left out,
            // which also keeps what a merge has put there.
            if (format)
                error = worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), format);
            break;
        case ExcelValue::Kind::Number:
            error = worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), value.number, format);
            break;
        case ExcelValue::Kind::Boolean:
            error = worksheet_write_boolean(ws, lxw_row_t(r), lxw_col_t(c), value.boolean, format);
            break;
        case ExcelValue::Kind::Text:
            // Checked here so that the message can name the cell, counted from one: r = 0 and c =
            // 2 reads as row 1, column 3.
            if (value.text.size() > ExcelMaxTextLength)
                return QStringLiteral("第 %1 行第 %2 列的文本超过 %3 个字符").arg(r + 1).arg(c + 1).arg(ExcelMaxTextLength);
            error = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), value.text.toUtf8().constData(), format);
            break;
        }
        return error == LXW_NO_ERROR ? QString() : reason(error);
    }

    // Returns the book's one format for this look, creating it at first use. The format belongs to
    // the book and is freed with it.
    lxw_format *formatFor(const Cell &cell, const ExcelValue &value)
    {
        const FormatKey key{value.format, cell.bold, cell.fontName, UsableFontSize(cell.fontSize), cell.align};
        // A cell with nothing special needs no format, and null tells the library to use its
        // default. A font size of 0 stands for none set.
        if (key == FormatKey{QString(), false, QString(), 0, HAlign::General})
            return nullptr;
        if (lxw_format *existing = m_formats.value(key))
            return existing;
        lxw_format *format = workbook_add_format(m_book);
        if (!key.numberFormat.isEmpty())
            format_set_num_format(format, key.numberFormat.toUtf8().constData());
        if (key.bold)
            format_set_bold(format);
        if (!key.fontName.isEmpty())
            format_set_font_name(format, key.fontName.toUtf8().constData());
        if (key.fontSize > 0)
            format_set_font_size(format, key.fontSize);
        // General sets nothing, so Excel aligns by content: numbers to the right, text to the
        // left.
        switch (key.align) {
        case HAlign::General: break;
        case HAlign::Left: format_set_align(format, LXW_ALIGN_LEFT); break;
        case HAlign::Center: format_set_align(format, LXW_ALIGN_CENTER); break;
        case HAlign::Right: format_set_align(format, LXW_ALIGN_RIGHT); break;
        }
        m_formats.insert(key, format);
        return format;
    }

    QTemporaryDir m_tempDir;
    QByteArray m_tempFolder;
    lxw_workbook *m_book = nullptr;
    // The pointers are owned by m_book and are valid only until it is closed or freed.
    QHash<FormatKey, lxw_format *> m_formats;
};

} // namespace

QString WriteXlsx(const QString &path, const QList<Sheet> &sheets)
{
    // Must outlive the block below, because the built file is read back from this folder.
    QTemporaryDir work;
    if (!work.isValid())
        return QStringLiteral("无法创建临时文件夹：%1").arg(work.errorString());
    const QString built = work.filePath(QStringLiteral("book.xlsx"));
    {
        // The block ends the book's life, and with it its own temporary folder, before the file is
        // read. An early return from it frees the book without writing.
        XlsxBook book(built);
        if (!book.isOpen())
            return QStringLiteral("无法创建 XLSX 工作簿");
        QStringList wanted;
        for (const Sheet &s : sheets)
            wanted << s.name;
        // With no sheets, one empty name is passed in, so names.first() has something to return.
        // Otherwise names.at(i) relies on one name per sheet in the same order.
        const QStringList names = ValidSheetNames(wanted.isEmpty() ? QStringList{QString()} : wanted);
        if (sheets.isEmpty()) {
            const QString failure = book.addSheet(Sheet{}, names.first());
            if (!failure.isEmpty())
                return failure;
        }
        for (int i = 0; i < sheets.size(); ++i) {
            const QString failure = book.addSheet(sheets.at(i), names.at(i));
            if (!failure.isEmpty())
                return failure;
        }
        const QString failure = book.close();
        if (!failure.isEmpty())
            return failure;
    }
    QFile file(built);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取临时文件：%1").arg(file.errorString());
    return SaveFileAtomically(path, file.readAll());
}

} // namespace sheet
