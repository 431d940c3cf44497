/*
 * Cuts tall sheets into parts, settles their names, and turns each part into a substream while
 * collecting its fonts, formats and strings in tables shared by the whole book. The globals stand
 * first in the stream but are built last, because they hold those finished tables and the sheets'
 * positions, which depend on the globals' own length. Indexes handed out while cells are written
 * must therefore match the order in which the tables are written later. The file is assembled in
 * memory and saved in one step, so a refused cell or merge returns its reason before anything
 * reaches the disk.
 */
#include "platform/sheet/ByteWriter.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/ExcelValue.h"
#include "platform/sheet/SheetLimits.h"
#include "platform/sheet/SheetNames.h"
#include "platform/sheet/Workbook.h"
#include "platform/sys/SaveFile.h"

#include <QHash>
#include <algorithm>

// A BIFF8 workbook stream: the globals (fonts, number formats, cell formats, sheet list, shared
// strings) followed by one substream per sheet, stored as the "Workbook" stream of a compound
// document. Texts are stored as Unicode, numbers as NUMBER records whose cell format carries the
// Excel format code.
namespace sheet {

namespace {

enum Record : quint16 {
    BOF = 0x0809, EOFRecord = 0x000A, CODEPAGE = 0x0042, WINDOW1 = 0x003D, DATEMODE = 0x0022,
    PRECISION = 0x000E, FONT = 0x0031, FORMAT = 0x041E, XF = 0x00E0, STYLE = 0x0293,
    BOUNDSHEET = 0x0085, SST = 0x00FC, CONTINUE = 0x003C, EXTSST = 0x00FF, COLINFO = 0x007D,
    DIMENSIONS = 0x0200, ROW = 0x0208, NUMBER = 0x0203, LABELSST = 0x00FD, BOOLERR = 0x0205,
    BLANK = 0x0201, WINDOW2 = 0x023E, MERGEDCELLS = 0x00E5,
};

// The most a BIFF8 record body may hold. Of the records here, the shared strings are split over
// CONTINUE records and the merges over several records of their own.
constexpr int maxRecordData = 8224;
// Lower numbers belong to the built-in formats.
constexpr int firstCustomFormat = 164;
// Style formats take indexes 0 to 14, the default cell format is 15, and those made for cells
// start at 16.
constexpr int styleXfCount = 15;
constexpr int defaultCellXf = 15;
constexpr int maxXfCount = 4000;
constexpr int rowsPerBlock = 32;
// A two-byte count and eight bytes for each area: 2 + 1026 * 8 = 8210 bytes, within the record
// limit.
constexpr int mergesPerRecord = 1026;
const QString defaultFontName = QStringLiteral("Arial");
constexpr double defaultFontSize = 10;
constexpr int maxFontNameLength = 31;

void record(ByteWriter &out, quint16 type, const QByteArray &body)
{
    // The caller keeps the body short enough; the size field behind the type has 16 bits.
    Q_ASSERT(body.size() <= maxRecordData);
    out.u16(type).u16(quint16(body.size())).raw(body);
}

bool fitsLatin1(QStringView text)
{
    // True for an empty text too. Characters below 0x100 can be stored as one byte each, which
    // halves the text.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

void characters(ByteWriter &out, QStringView text, bool compressed)
{
    if (compressed) {
        for (const QChar c : text)
            out.u8(quint8(c.unicode()));
    } else {
        out.utf16(text);
    }
}

// Text with a one-byte length (font and sheet names).
void shortString(ByteWriter &out, const QString &text)
{
    const bool compressed = fitsLatin1(text);
    // The length has one byte. Font names are cut to 31 characters before they come here, and
    // sheet names are limited to 31 by ValidSheetNames.
    out.u8(quint8(text.size())).u8(compressed ? 0 : 1);
    characters(out, text, compressed);
}

// Text with a two-byte length (format codes).
void longString(ByteWriter &out, const QString &text)
{
    const bool compressed = fitsLatin1(text);
    out.u16(quint16(text.size())).u8(compressed ? 0 : 1);
    characters(out, text, compressed);
}

// Column width in characters to the stored unit (1/256 of a character cell including its
// padding), rounded through whole pixels of a 7-pixel digit as Excel does.
quint16 storedColumnWidth(double characters)
{
    const double digit = 7;
    const double padding = 5;
    // Ten characters give 70 + 5 = 75 pixels and 75 / 7 * 256 = 2742 after truncation. Below one
    // character the padding shrinks along with the width, and at exactly 1 both formulas give 12
    // pixels, so there is no jump. The cap of 65280 keeps the result within 16 bits.
    const int pixels = characters < 1 ? int(characters * (digit + padding) + 0.5)
                                      : int(characters * digit + 0.5) + int(padding);
    return quint16(std::min(255.0 * 256, pixels / digit * 256));
}

struct FontKey {
    QString name;
    double size;
    bool bold;
    bool operator==(const FontKey &) const = default;
};

// What makes two cells share one format record. The font and format here are the indexes as stored
// in the file, not positions in the lists.
struct XfKey {
    int font;
    int format;
    HAlign align;
    bool operator==(const XfKey &) const = default;
};
// Has to cover the same fields as the comparison, since QHash relies on equal keys having equal
// hashes.
size_t qHash(const XfKey &k, size_t seed = 0) { return qHashMulti(seed, k.font, k.format, int(k.align)); }

// Sheets are added first and the stream is asked for once at the end. Each addSheet may extend the
// shared tables, and the substreams already built hold indexes into them, so entries are appended
// and never moved or removed.
class XlsBook
{
public:
    // Builds the substream of one sheet (at most XlsMaxRows rows) and collects its strings and
    // formats. Empty text on success.
    QString addSheet(const Sheet &sheet, const QString &name)
    {
        QString failure;
        // The first sheet added becomes the selected one. A failure may leave strings and formats
        // of the refused sheet in the tables, so the book is to be dropped then, as WriteXls does.
        ByteWriter out = sheetStream(sheet, m_sheets.isEmpty(), failure);
        if (!failure.isEmpty())
            return failure;
        m_sheets << out.bytes();
        m_names << name;
        return {};
    }

    QByteArray workbookStream() const
    {
        // The sheets must follow in the order of m_names and without gaps, because globals() has
        // computed their positions that way.
        ByteWriter book = globals();
        for (const QByteArray &s : m_sheets)
            book.raw(s);
        return book.bytes();
    }

private:
    ByteWriter sheetStream(const Sheet &sheet, bool firstSheet, QString &failure)
    {
        ByteWriter out;
        record(out, BOF, bof(0x0010));
        // Widths given for columns past the limit are ignored; only cells and merges there make
        // the write fail.
        for (int c = 0; c < std::min<qsizetype>(sheet.columnWidths.size(), XlsMaxColumns); ++c) {
            const double width = UsableColumnWidth(sheet.columnWidths.at(c));
            if (width <= 0)
                continue;
            ByteWriter body;
            body.u16(quint16(c)).u16(quint16(c)).u16(storedColumnWidth(width))
                .u16(defaultCellXf).u16(0).u16(0);
            record(out, COLINFO, body.bytes());
        }

        // Cells first into their own buffer, so the dimensions and row records know the extent.
        const int rowCount = int(std::max(sheet.rows.size(), sheet.rowHeights.size()));
        int usedRows = 0;
        int usedColumns = 0;
        ByteWriter blocks;
        // Rows go out in blocks of 32: first the ROW records of the block, then the cells of the
        // same rows. Two buffers allow this in one pass, even though a ROW record needs the extent
        // of cells that follow it.
        for (int blockStart = 0; blockStart < rowCount; blockStart += rowsPerBlock) {
            ByteWriter rowRecords;
            ByteWriter cellRecords;
            for (int r = blockStart; r < std::min(rowCount, blockStart + rowsPerBlock); ++r) {
                const double height = r < sheet.rowHeights.size() ? UsableRowHeight(sheet.rowHeights.at(r)) : 0;
                int first = -1;
                int last = -1;
                if (r < sheet.rows.size()) {
                    const QList<Cell> &row = sheet.rows.at(r);
                    for (int c = 0; c < row.size(); ++c) {
                        const bool written = writeCell(cellRecords, r, c, row.at(c), failure);
                        if (!failure.isEmpty())
                            return out;
                        // Cells that store nothing do not widen the extent, but gaps between
                        // stored cells lie within it.
                        if (written) {
                            first = first < 0 ? c : first;
                            last = c;
                        }
                    }
                }
                // Neither a stored cell nor a height of its own: the row needs no record.
                if (first < 0 && height <= 0)
                    continue;
                ByteWriter body;
                // The last column is stored as one past the end. A row that has only a height gets
                // 0 and 0.
                body.u16(quint16(r)).u16(quint16(std::max(first, 0))).u16(quint16(last + 1));
                // Heights are in twentieths of a point, so 15 points become 300, and 255 is the
                // default of 12.75. Bit 0x40 in the flags below marks a height set by hand.
                body.u16(height > 0 ? quint16(qRound(height * 20)) : 255);
                body.u16(0).u16(0);
                body.u32(0x100 | (height > 0 ? 0x40 : 0) | (quint32(defaultCellXf) << 16));
                record(rowRecords, ROW, body.bytes());
                usedRows = r + 1;
                usedColumns = std::max(usedColumns, last + 1);
            }
            blocks.raw(rowRecords.bytes()).raw(cellRecords.bytes());
        }

        ByteWriter dimensions;
        // The ends are exclusive: cells in rows 0 to 9 and columns 0 to 2 give 10 and 3, and an
        // empty sheet gives zeros.
        dimensions.u32(0).u32(quint32(usedRows)).u16(0).u16(quint16(usedColumns)).u16(0);
        record(out, DIMENSIONS, dimensions.bytes());
        out.raw(blocks.bytes());

        ByteWriter window;
        // The first sheet has the extra bits 0x0600, which mark it as selected and shown; this
        // agrees with the single selected tab in WINDOW1.
        window.u16(firstSheet ? 0x06B6 : 0x00B6).u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0);
        record(out, WINDOW2, window.bytes());

        QList<Merge> merges;
        for (const Merge &m : sheet.merges) {
            // Checked before the numbers are narrowed to 16 bits, where a negative or too large
            // one would turn into another valid-looking cell.
            if (m.firstRow < 0 || m.firstColumn < 0 || m.lastRow < m.firstRow || m.lastColumn < m.firstColumn
                || m.lastRow >= XlsMaxRows) {
                failure = QStringLiteral("合并区域无效");
                return out;
            }
            if (m.lastColumn >= XlsMaxColumns) {
                failure = columnLimitText();
                return out;
            }
            // An area of one cell merges nothing and is left out.
            if (m.firstRow != m.lastRow || m.firstColumn != m.lastColumn)
                merges << m;
        }
        // 2000 areas make two records, of 1026 and 974. Without merges no record is written.
        for (qsizetype start = 0; start < merges.size(); start += mergesPerRecord) {
            const qsizetype count = std::min<qsizetype>(mergesPerRecord, merges.size() - start);
            ByteWriter body;
            body.u16(quint16(count));
            for (qsizetype i = start; i < start + count; ++i) {
                const Merge &m = merges.at(i);
                body.u16(quint16(m.firstRow)).u16(quint16(m.lastRow)).u16(quint16(m.firstColumn)).u16(quint16(m.lastColumn));
            }
            record(out, MERGEDCELLS, body.bytes());
        }
        record(out, EOFRecord, {});
        return out;
    }

    static QString columnLimitText()
    {
        return QStringLiteral("XLS 工作表最多 %1 列").arg(XlsMaxColumns);
    }

    // Appends the cell's record; false when the cell stores nothing.
    bool writeCell(ByteWriter &out, int r, int c, const Cell &cell, QString &failure)
    {
        const ExcelValue value = ToExcelValue(cell);
        const int xf = xfFor(cell, value, failure);
        if (!failure.isEmpty())
            return false;
        // An empty cell that has a font, format or alignment of its own goes on and becomes a
        // BLANK record, which keeps its look.
        if (value.kind == ExcelValue::Kind::Empty && xf == defaultCellXf)
            return false;
        // Tested after the empty case, so a row may run past the limit as long as the cells there
        // are empty and unformatted.
        if (c >= XlsMaxColumns) {
            failure = columnLimitText();
            return false;
        }
        ByteWriter body;
        body.u16(quint16(r)).u16(quint16(c)).u16(quint16(xf));
        switch (value.kind) {
        case ExcelValue::Kind::Empty:
            record(out, BLANK, body.bytes());
            break;
        case ExcelValue::Kind::Number:
            body.f64(value.number);
            record(out, NUMBER, body.bytes());
            break;
        case ExcelValue::Kind::Boolean:
            // The second byte, 0, says that the first is a truth value and not an error code.
            body.u8(value.boolean ? 1 : 0).u8(0);
            record(out, BOOLERR, body.bytes());
            break;
        case ExcelValue::Kind::Text:
            if (value.text.size() > ExcelMaxTextLength) {
                failure = QStringLiteral("第 %1 行第 %2 列的文本超过 %3 个字符").arg(r + 1).arg(c + 1).arg(ExcelMaxTextLength);
                return false;
            }
            body.u32(sharedString(value.text));
            record(out, LABELSST, body.bytes());
            break;
        }
        return true;
    }

    quint32 sharedString(const QString &text)
    {
        // Counts uses, not distinct strings, as the table's header wants both. The texts "a", "b",
        // "a" make three uses and two strings, and the third call returns index 0 again.
        ++m_stringUses;
        auto found = m_stringIndex.constFind(text);
        if (found != m_stringIndex.constEnd())
            return found.value();
        const quint32 index = quint32(m_strings.size());
        m_strings << text;
        m_stringIndex.insert(text, index);
        return index;
    }

    int xfFor(const Cell &cell, const ExcelValue &value, QString &failure)
    {
        const double size = UsableFontSize(cell.fontSize);
        FontKey font{cell.fontName.isEmpty() ? defaultFontName : cell.fontName, size > 0 ? size : defaultFontSize,
                     cell.bold};
        int fontIndex = 0;
        // The default font is index 0 and is never added to the list, as globals() writes it
        // itself.
        if (!(font == FontKey{defaultFontName, defaultFontSize, false})) {
            qsizetype i = m_fonts.indexOf(font);
            if (i < 0) {
                i = m_fonts.size();
                m_fonts << font;
            }
            fontIndex = int(i) + 5;  // font index 4 does not exist in BIFF
        }
        int formatIndex = 0;
        if (!value.format.isEmpty()) {
            qsizetype i = m_formats.indexOf(value.format);
            if (i < 0) {
                i = m_formats.size();
                m_formats << value.format;
            }
            // Must match the number globals() gives the format record: the first code becomes 164,
            // the second 165.
            formatIndex = firstCustomFormat + int(i);
        }
        const XfKey key{fontIndex, formatIndex, cell.align};
        if (key == XfKey{0, 0, HAlign::General})
            return defaultCellXf;
        auto found = m_xfIndex.constFind(key);
        if (found != m_xfIndex.constEnd())
            return found.value();
        // Counts the 15 style formats and the default one too. With 3983 added the sum is 3999 and
        // one more fits as index 3999; the next is refused, so the file holds at most 4000.
        // Formats already known are found above and still work at the limit.
        if (m_xfs.size() + styleXfCount + 1 >= maxXfCount) {
            failure = QStringLiteral("单元格格式种类过多");
            return defaultCellXf;
        }
        const int index = styleXfCount + 1 + int(m_xfs.size());
        m_xfs << key;
        m_xfIndex.insert(key, index);
        return index;
    }

    static QByteArray bof(quint16 kind)
    {
        // Version 0x0600 marks BIFF8; kind is 0x0005 for the globals and 0x0010 for a worksheet.
        ByteWriter b;
        b.u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06);
        return b.bytes();
    }

    static QByteArray fontRecord(const FontKey &font)
    {
        ByteWriter b;
        // Option bit 0 repeats the weight for readers of older versions.
        b.u16(quint16(qRound(font.size * 20))).u16(font.bold ? 1 : 0).u16(0x7FFF).u16(font.bold ? 700 : 400);
        // A name with characters beyond Latin-1 is marked with the GB2312 character set, 0x86.
        b.u16(0).u8(0).u8(0).u8(fitsLatin1(font.name) ? 0 : 0x86).u8(0);
        shortString(b, font.name.left(maxFontNameLength));
        return b.bytes();
    }

    static QByteArray xfRecord(int font, int format, HAlign align, bool style)
    {
        ByteWriter b;
        b.u16(quint16(font)).u16(quint16(format));
        b.u16(style ? 0xFFF5 : 0x0001);       // locked; style XFs have no parent, cell XFs the Normal style
        // General alignment is 0, which leaves the side to the kind of value: numbers to the
        // right, texts to the left.
        const quint8 horizontal = align == HAlign::Left ? 1 : align == HAlign::Center ? 2 : align == HAlign::Right ? 3 : 0;
        b.u8(quint8(horizontal | 0x20));     // vertical alignment: bottom
        b.u8(0).u8(0);
        b.u8(style ? 0x00 : 0xFC);           // cell XFs carry their own attributes
        b.u32(0).u32(0);                     // no borders, no fill
        b.u16(0x20C0);                       // pattern colours: system foreground and background
        return b.bytes();
    }

    ByteWriter globals() const
    {
        ByteWriter out;
        record(out, BOF, bof(0x0005));
        // 1200 is the code page number of UTF-16.
        record(out, CODEPAGE, ByteWriter().u16(1200).bytes());
        record(out, WINDOW1, ByteWriter().u16(0).u16(0).u16(0x3A5C).u16(0x2328).u16(0x0038)
                                 .u16(0).u16(0).u16(1).u16(600).bytes());
        // 0 chooses the 1900 date system, so the serial numbers in date cells count from there.
        record(out, DATEMODE, ByteWriter().u16(0).bytes());
        record(out, PRECISION, ByteWriter().u16(1).bytes());

        const QByteArray defaultFont = fontRecord({defaultFontName, defaultFontSize, false});
        // The four copies take indexes 0 to 3. As index 4 is skipped, the fifth record is font 5,
        // which is what xfFor gives the first added font; another number of copies would shift the
        // added fonts.
        for (int i = 0; i < 4; ++i)
            record(out, FONT, defaultFont);
        for (const FontKey &font : m_fonts)
            record(out, FONT, fontRecord(font));

        for (qsizetype i = 0; i < m_formats.size(); ++i) {
            ByteWriter b;
            b.u16(quint16(firstCustomFormat + i));
            longString(b, m_formats.at(i));
            record(out, FORMAT, b.bytes());
        }

        // The order fixes the indexes: 15 style formats, the default cell format as 15, then the
        // collected ones from 16 on, as xfFor numbered them.
        for (int i = 0; i < styleXfCount; ++i)
            record(out, XF, xfRecord(0, 0, HAlign::General, true));
        record(out, XF, xfRecord(0, 0, HAlign::General, false));
        for (const XfKey &xf : m_xfs)
            record(out, XF, xfRecord(xf.font, xf.format, xf.align, false));
        record(out, STYLE, ByteWriter().u16(0x8000).u8(0).u8(0xFF).bytes());  // built-in "Normal"

        QList<qsizetype> offsetFields;
        for (const QString &name : m_names) {
            ByteWriter b;
            b.u32(0).u8(0).u8(0);  // position patched below; visible worksheet
            shortString(b, name);
            // Taken before the record is appended: four bytes of type and size come first, then
            // the position field.
            offsetFields << out.size() + 4;
            record(out, BOUNDSHEET, b.bytes());
        }

        sharedStrings(out);
        record(out, EOFRecord, {});

        // The globals have their final length by now, and patching does not change it. With 2000
        // bytes of globals and a first sheet of 500, the sheets start at 2000 and 2500.
        quint32 position = quint32(out.size());
        for (qsizetype i = 0; i < m_sheets.size(); ++i) {
            out.patchU32(offsetFields.at(i), position);
            position += quint32(m_sheets.at(i).size());
        }
        return out;
    }

    // The shared string table, continued over CONTINUE records when longer than one record; a
    // string's characters may break across records (the continuation repeats the option byte),
    // its header never does. EXTSST indexes every n-th string by stream position.
    void sharedStrings(ByteWriter &out) const
    {
        // At least 8 strings to an index entry, and more for large tables, so that there are at
        // most 128 entries: 2000 strings give buckets of 16 and 125 entries. The index thus takes
        // at most 2 + 128 * 8 = 1026 bytes and fits one record.
        const quint32 bucketSize = std::max<quint32>(8, quint32((m_strings.size() + 127) / 128));
        struct Entry { quint32 position; quint16 offset; };
        QList<Entry> index;

        ByteWriter body;
        body.u32(m_stringUses).u32(quint32(m_strings.size()));
        quint16 type = SST;
        // The first flush writes the SST record, later ones its CONTINUE records.
        const auto flush = [&] {
            record(out, type, body.bytes());
            body = ByteWriter();
            type = CONTINUE;
        };
        for (qsizetype s = 0; s < m_strings.size(); ++s) {
            const QString &text = m_strings.at(s);
            const bool compressed = fitsLatin1(text);
            const int charSize = compressed ? 1 : 2;
            // Keeps the three header bytes and the first character together in one record; an
            // empty text needs room for its header alone.
            if (body.size() + 3 + (text.isEmpty() ? 0 : charSize) > maxRecordData)
                flush();
            // Taken after a possible flush, when the string's record is certain. The position
            // counts from the start of the stream, which works because the globals come first in
            // it; the offset counts from the record's header. The first string, behind the two
            // counts, has offset 4 + 8 = 12.
            if (s % bucketSize == 0)
                index << Entry{quint32(out.size() + 4 + body.size()), quint16(4 + body.size())};
            body.u16(quint16(text.size())).u8(compressed ? 0 : 1);
            QStringView rest(text);
            for (;;) {
                // Whole characters only: a two-byte text beginning at byte 11 of the body gets
                // (8224 - 11) / 2 = 4106 characters, and one byte of the record stays unused.
                const qsizetype fit = (maxRecordData - body.size()) / charSize;
                characters(body, rest.left(fit), compressed);
                if (rest.size() <= fit)
                    break;
                rest = rest.mid(fit);
                flush();
                // A continued text starts with its width flag again; a reader would otherwise take
                // the first character byte for the flag.
                body.u8(compressed ? 0 : 1);
            }
        }
        // Writes what is left, and for a book without texts an SST record with both counts 0.
        flush();

        ByteWriter ext;
        ext.u16(quint16(bucketSize));
        for (const Entry &e : index)
            ext.u32(e.position).u16(e.offset).u16(0);
        record(out, EXTSST, ext.bytes());
    }

    QList<FontKey> m_fonts;
    QStringList m_formats;
    QList<XfKey> m_xfs;
    // Finds a format's index as stored in the file, which is 16 more than its position in m_xfs.
    QHash<XfKey, int> m_xfIndex;
    QStringList m_strings;
    QHash<QString, quint32> m_stringIndex;
    quint32 m_stringUses = 0;
    QList<QByteArray> m_sheets;
    QStringList m_names;
};

// Cuts a sheet into parts of at most XlsMaxRows rows; merges are clipped to each part.
QList<Sheet> splitForXls(const Sheet &sheet)
{
    const qsizetype rowCount = std::max(sheet.rows.size(), sheet.rowHeights.size());
    QList<Sheet> parts;
    // The test for 0 gives an empty sheet one part as well. 70000 rows make two parts, of 65536
    // and 4464 rows.
    for (qsizetype start = 0; start == 0 || start < rowCount; start += XlsMaxRows) {
        Sheet part;
        part.name = start == 0 ? sheet.name : QStringLiteral("%1 (%2)").arg(sheet.name).arg(parts.size() + 1);
        part.columnWidths = sheet.columnWidths;
        // Rows and heights may differ in number, so the start is held within each list; the
        // shorter one then gives an empty remainder.
        part.rows = sheet.rows.mid(std::min(start, sheet.rows.size()), XlsMaxRows);
        part.rowHeights = sheet.rowHeights.mid(std::min(start, sheet.rowHeights.size()), XlsMaxRows);
        const qsizetype end = start + XlsMaxRows;
        for (const Merge &m : sheet.merges) {
            if (m.lastRow < m.firstRow || m.firstRow < 0) {
                part.merges << m;  // refused with a reason when the part is written
                continue;
            }
            // Rows 65530 to 65540 become 65530 to 65535 in the first part and 0 to 4 in the
            // second. An area outside the part ends up with first greater than last and is
            // dropped.
            const qsizetype first = std::max<qsizetype>(m.firstRow, start);
            const qsizetype last = std::min<qsizetype>(m.lastRow, end - 1);
            if (first <= last)
                part.merges << Merge{int(first - start), m.firstColumn, int(last - start), m.lastColumn};
        }
        parts << part;
    }
    return parts;
}

} // namespace

QString WriteXls(const QString &path, const QList<Sheet> &sheets)
{
    QList<Sheet> parts;
    for (const Sheet &s : sheets)
        parts << splitForXls(s);
    // A workbook needs at least one sheet, so an empty list still gives a file with one empty
    // sheet.
    if (parts.isEmpty())
        parts << Sheet{};
    QStringList wanted;
    for (const Sheet &s : parts)
        wanted << s.name;
    // Names are settled after the split, so that the added "(2)" and the like are also held to the
    // length limit and kept unique across the book. They come back in the order of the parts.
    const QStringList names = ValidSheetNames(wanted);

    XlsBook book;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString failure = book.addSheet(parts.at(i), names.at(i));
        if (!failure.isEmpty())
            return failure;
    }
    return SaveFileAtomically(path, BuildCompoundFile(QStringLiteral("Workbook"), book.workbookStream()));
}

} // namespace sheet
