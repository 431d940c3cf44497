/*
 * Reads a BIFF8 stream in two walks. Opening goes once through the globals and keeps the whole
 * stream together with the date system, formats, shared strings and sheet positions; reading a
 * sheet starts a second walk at that sheet's stored position and turns its cell records into
 * cells. A record cursor checks that each record lies inside the stream, and a segment reader on
 * top of it follows strings across CONTINUE records. A workbook must therefore be opened
 * successfully before a sheet is read from it.
 */
#include "platform/sheet/XlsReader.h"

#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetCellsBuilder.h"
#include "platform/sheet/WorkbookReader.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QtEndian>

#include <cstring>

namespace sheet {

namespace {

// The end record cannot be called plain EOF, which the C library defines as a macro.
enum Record : quint16 {
    BOF = 0x0809, EOFRecord = 0x000A, FILEPASS = 0x002F, DATEMODE = 0x0022, FORMAT = 0x041E, XF = 0x00E0,
    BOUNDSHEET = 0x0085, SST = 0x00FC, CONTINUE = 0x003C, NUMBER = 0x0203, RK = 0x027E, MULRK = 0x00BD,
    LABELSST = 0x00FD, LABEL = 0x0204, RSTRING = 0x00D6, BOOLERR = 0x0205, FORMULA = 0x0006, STRING = 0x0207,
};

constexpr quint16 Biff8 = 0x0600;
constexpr quint16 WorksheetSubstream = 0x0010;
constexpr quint16 GlobalsSubstream = 0x0005;

QString Broken()
{
    return QStringLiteral("文件不是有效的Excel工作簿（记录已损坏）");
}

// The records of a stream, each checked to lie inside it.
class Records
{
public:
    explicit Records(const QByteArray &stream, qsizetype from = 0) : m_stream(stream), m_next(from) {}

    // False at the end of the stream or at a record that does not fit in it.
    bool next()
    {
        // Running out of bytes here simply ends the walk. Only a header whose body overruns the
        // stream sets the broken flag, and readSheet tells the two apart.
        if (m_next < 0 || m_next + 4 > m_stream.size())
            return false;
        m_type = qFromLittleEndian<quint16>(m_stream.constData() + m_next);
        m_length = qFromLittleEndian<quint16>(m_stream.constData() + m_next + 2);
        m_body = m_next + 4;
        if (m_body + m_length > m_stream.size()) {
            m_broken = true;
            return false;
        }
        m_next = m_body + m_length;
        return true;
    }

    // The CONTINUE records right after the current one join it: their bodies are its further segments.
    QList<std::pair<qsizetype, qsizetype>> withContinues()
    {
        // Moves the cursor past the joined records, so the following next() does not see them
        // again, while length() still gives the first record's own length. A CONTINUE that
        // overruns the stream is left in place, and the following next() then reports it as
        // broken.
        QList<std::pair<qsizetype, qsizetype>> segments{{m_body, m_length}};
        while (m_next + 4 <= m_stream.size() && qFromLittleEndian<quint16>(m_stream.constData() + m_next) == CONTINUE) {
            const quint16 length = qFromLittleEndian<quint16>(m_stream.constData() + m_next + 2);
            if (m_next + 4 + length > m_stream.size())
                break;
            segments.append({m_next + 4, length});
            m_next += 4 + length;
        }
        return segments;
    }

    quint16 type() const { return m_type; }
    quint16 length() const { return m_length; }
    bool broken() const { return m_broken; }
    // This and the readers below count from the start of the body and do not check the record's
    // length; the caller compares length() first, for example at least 14 before f64(6).
    quint8 u8(int at) const { return quint8(m_stream.at(m_body + at)); }
    quint16 u16(int at) const { return qFromLittleEndian<quint16>(m_stream.constData() + m_body + at); }
    quint32 u32(int at) const { return qFromLittleEndian<quint32>(m_stream.constData() + m_body + at); }
    double f64(int at) const
    {
        const quint64 bits = qFromLittleEndian<quint64>(m_stream.constData() + m_body + at);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    qsizetype body() const { return m_body; }

private:
    // Held by reference: the bytes must outlive the cursor and stay unchanged while it walks.
    const QByteArray &m_stream;
    qsizetype m_next = 0;
    qsizetype m_body = 0;
    quint16 m_type = 0;
    quint16 m_length = 0;
    bool m_broken = false;
};

// A reader over a record and its CONTINUE records. Characters of a string that run on into the
// next segment start there with a new flag byte telling their width; everything else just runs on.
class Segments
{
public:
    Segments(const QByteArray &stream, QList<std::pair<qsizetype, qsizetype>> segments)
        : m_stream(stream), m_segments(std::move(segments))
    {
    }

    // A single range of a record's body.
    Segments(const QByteArray &stream, qsizetype at, qsizetype length)
        : Segments(stream, QList<std::pair<qsizetype, qsizetype>>{{at, length}})
    {
    }

    // Copies across segment borders, so a four-byte number split two and two still comes out
    // whole. A null target skips the bytes. On false, part of the target may already be filled.
    bool bytes(qsizetype count, char *out)
    {
        while (count > 0) {
            if (!nextSegmentIfDone())
                return false;
            const qsizetype take = qMin(count, left());
            if (out) {
                std::memcpy(out, m_stream.constData() + m_segments.at(m_index).first + m_offset, size_t(take));
                out += take;
            }
            m_offset += take;
            count -= take;
        }
        return true;
    }

    bool u8(quint8 *v) { return bytes(1, reinterpret_cast<char *>(v)); }
    bool u16(quint16 *v)
    {
        char raw[2];
        if (!bytes(2, raw))
            return false;
        *v = qFromLittleEndian<quint16>(raw);
        return true;
    }
    bool u32(quint32 *v)
    {
        char raw[4];
        if (!bytes(4, raw))
            return false;
        *v = qFromLittleEndian<quint32>(raw);
        return true;
    }

    // A string of count characters: its flags (and what they announce) first, then the characters,
    // then the formatting runs and the extended data that follow them.
    bool string(quint32 count, QString *text)
    {
        // Bit 0x08 announces a 16-bit count of formatting runs, bit 0x04 a 32-bit size of extended
        // data, and bit 0x01 two-byte characters. Both counts stand before the characters although
        // their data follows them.
        quint8 flags = 0;
        if (!u8(&flags))
            return false;
        quint16 runs = 0;
        quint32 extended = 0;
        if ((flags & 0x08) && !u16(&runs))
            return false;
        if ((flags & 0x04) && !u32(&extended))
            return false;
        text->clear();
        // A hint to save reallocations, capped because the count comes from the file and has not
        // yet been matched by real characters.
        text->reserve(qsizetype(qMin<quint32>(count, 32768)));
        bool wide = flags & 0x01;
        while (count > 0) {
            // The segment change is made here rather than by nextSegmentIfDone(), because the new
            // segment's first byte is a width flag and would otherwise be taken for a character.
            if (left() == 0) {
                if (++m_index >= m_segments.size())
                    return false;
                m_offset = 0;
                quint8 more = 0;
                if (!u8(&more))
                    return false;
                // The width may change in mid-string: of 10 characters with 4 single bytes left, 4
                // are taken here, and a following flag of 1 makes the remaining 6 take 12 bytes.
                wide = more & 0x01;
            }
            const qsizetype width = wide ? 2 : 1;
            const qsizetype take = qMin<qsizetype>(count, left() / width);
            // A two-byte character with a single byte left in the segment. Characters are not
            // split across segments, and going on would loop forever without progress.
            if (take == 0)
                return false;
            const char *at = m_stream.constData() + m_segments.at(m_index).first + m_offset;
            if (wide) {
                for (qsizetype i = 0; i < take; ++i)
                    text->append(QChar(qFromLittleEndian<quint16>(at + 2 * i)));
            } else {
                text->append(QLatin1StringView(at, take));
            }
            m_offset += take * width;
            count -= quint32(take);
        }
        // Four bytes for each run. Skipping both blocks puts the reader at the next string of a
        // shared string table; a block cut short fails the string.
        return bytes(qsizetype(runs) * 4, nullptr) && bytes(qsizetype(extended), nullptr);
    }

    bool atEnd()
    {
        // Steps over used-up and empty segments as it looks, so it may move the position, though
        // it consumes no bytes.
        return !nextSegmentIfDone();
    }

private:
    // Needs m_index to name an existing segment; callers make sure of that before asking.
    qsizetype left() const { return m_segments.at(m_index).second - m_offset; }

    bool nextSegmentIfDone()
    {
        while (m_index < m_segments.size() && left() == 0) {
            ++m_index;
            m_offset = 0;
        }
        return m_index < m_segments.size();
    }

    const QByteArray &m_stream;
    QList<std::pair<qsizetype, qsizetype>> m_segments;
    qsizetype m_index = 0;
    qsizetype m_offset = 0;
};

// A string with a 16-bit character count (cells, formats, formula results).
bool LongString(Segments &in, QString *text)
{
    quint16 count = 0;
    return in.u16(&count) && in.string(count, text);
}

// Unpacks a number squeezed into 32 bits. Bit 1 set means a signed 30-bit integer, otherwise the
// upper 30 bits are the top of a double whose remaining bits are zero; bit 0 set means divide by
// 100. So 0xC0E7 is 12345 with both bits set and gives 123.45, while 0x3FF00000 gives 1.
double RkNumber(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

} // namespace

// names and offsets run in parallel, and the position in them is the index readSheet takes. Cell
// records refer to cellFormats and shared by position as well, so both keep the file's order.
struct XlsWorkbook::Globals {
    QByteArray stream;
    bool date1904 = false;
    QHash<int, QString> formats;   // custom format codes by number
    QList<quint16> cellFormats;    // the format number of every XF
    QStringList shared;
    QStringList names;
    QList<qsizetype> offsets;      // of each worksheet's BOF
};

XlsWorkbook::XlsWorkbook() : m_globals(std::make_unique<Globals>()) {}
XlsWorkbook::~XlsWorkbook() = default;

QStringList XlsWorkbook::sheetNames() const
{
    return m_globals->names;
}

QString XlsWorkbook::open(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("文件无法读取");
    if (file.size() > ReadMaxXlsBytes)
        return QStringLiteral("文件过大");
    return openBytes(file.readAll());
}

QString XlsWorkbook::openBytes(const QByteArray &file)
{
    Globals &g = *m_globals;
    // Starts from nothing, so the same object can open another file without keeping formats or
    // strings of the previous one.
    g = Globals();
    if (file.size() > ReadMaxXlsBytes)
        return QStringLiteral("文件过大");
    if (QString failure = ReadCompoundStream(file, QStringLiteral("Workbook"), &g.stream); !failure.isEmpty()) {
        // Older versions name their stream "Book". Looking for it after the first failure lets the
        // user be told to save the file anew; if it is not there either, the first failure is the
        // one returned.
        QByteArray old;
        if (ReadCompoundStream(file, QStringLiteral("Book"), &old).isEmpty())
            return QStringLiteral("不支持Excel 95及更早版本的工作簿，请另存为.xls或.xlsx后再导入");
        return failure;
    }
    Records records(g.stream);
    if (!records.next() || records.type() != BOF || records.length() < 4)
        return Broken();
    if (records.u16(0) != Biff8)
        return QStringLiteral("不支持Excel 95及更早版本的工作簿，请另存为.xls或.xlsx后再导入");
    if (records.u16(2) != GlobalsSubstream)
        return Broken();
    bool ended = false;
    while (!ended && records.next()) {
        switch (records.type()) {
        case EOFRecord:
            ended = true;
            break;
        case FILEPASS:
            return QStringLiteral("工作簿设有密码，无法读取");
        case DATEMODE:
            if (records.length() >= 2)
                g.date1904 = records.u16(0) == 1;
            break;
        case FORMAT: {
            if (records.length() < 2)
                break;
            // The text starts after the two-byte format number. A code that cannot be read is left
            // out, and cells using its number fall back to the built-in code of that number.
            Segments in(g.stream, records.body() + 2, records.length() - 2);
            QString code;
            if (LongString(in, &code))
                g.formats.insert(records.u16(0), code);
            break;
        }
        case XF:
            // Style formats are kept along with cell formats, because cells count through both
            // kinds when they name one.
            if (records.length() >= 4)
                g.cellFormats << records.u16(2);
            break;
        case BOUNDSHEET: {
            if (records.length() < 8)
                return Broken();
            // The position counts from the start of the stream and is checked when the sheet is
            // read. Byte 4, the visibility, is not looked at, so hidden sheets are listed too.
            const quint32 offset = records.u32(0);
            const quint8 type = records.u8(5);
            const quint8 count = records.u8(6);
            Segments in(g.stream, records.body() + 7, records.length() - 7);
            QString name;
            if (!in.string(count, &name))
                return Broken();
            // Charts, macro and module sheets hold no cells.
            if (type == 0) {
                // Appended together, so that an index into the names finds the matching position.
                g.names << name;
                g.offsets << qsizetype(offset);
            }
            break;
        }
        case SST: {
            if (records.length() < 8)
                return Broken();
            const quint32 unique = records.u32(4);
            Segments in(g.stream, records.withContinues());
            // Skips the two counts, uses and distinct strings, which were read from the record
            // directly.
            in.bytes(8, nullptr);
            // Each string takes at least three bytes: a count above that is a lie.
            g.shared.reserve(qsizetype(qMin<qint64>(unique, g.stream.size() / 3)));
            // A table that ends between two strings is accepted with fewer than it announced; one
            // that ends inside a string is broken.
            for (quint32 i = 0; i < unique && !in.atEnd(); ++i) {
                QString text;
                if (!LongString(in, &text))
                    return Broken();
                g.shared << text;
            }
            break;
        }
        default:
            break;
        }
    }
    // The globals must reach their end record. Otherwise sheets or strings could be missing
    // without notice.
    if (!ended)
        return Broken();
    return QString();
}

QString XlsWorkbook::readSheet(int index, SheetCells *sheet) const
{
    const Globals &g = *m_globals;
    if (index < 0 || index >= g.offsets.size())
        return QStringLiteral("工作簿中没有这个工作表");
    // A cell names its format in 16 bits: formats past those are shown by none.
    const qsizetype named = qMin<qsizetype>(g.cellFormats.size(), 0x10000);
    // One parsed format for each cell format, built before the walk so that a code is not parsed
    // again for each cell.
    QList<NumberFormat> formats;
    formats.reserve(named);
    // A code stored in the file wins over the built-in one of the same number.
    for (const quint16 id : g.cellFormats.first(named))
        formats << NumberFormat(g.formats.contains(id) ? g.formats.value(id) : BuiltInFormatCode(id));
    const NumberFormat general;
    // What numbers' formats add to their texts counts against the workbook's characters.
    qint64 characters = 0;
    // Makes a number cell and adds to the character count as a side effect; the caller compares
    // that count with the limit before storing the cell. A format index past the list shows as
    // General.
    const auto number = [&](quint16 xf, double value) {
        SheetCell cell = (xf < formats.size() ? formats.at(xf) : general).cell(value, g.date1904);
        characters += SheetCellsBuilder::formatCharacters(cell);
        return cell;
    };

    Records records(g.stream, g.offsets.at(index));
    // The stored position must lead to a worksheet's opening record. It is consumed here, so a
    // further BOF in the loop belongs to a nested substream.
    if (!records.next() || records.type() != BOF || records.length() < 4 || records.u16(2) != WorksheetSubstream)
        return Broken();
    SheetCellsBuilder result;
    int depth = 0;              // charts embedded in the sheet come as substreams of their own
    int formulaRow = -1;        // a text result comes in the STRING record after its FORMULA
    int formulaColumn = -1;
    bool ended = false;
    while (!ended && records.next()) {
        const quint16 type = records.type();
        if (type == BOF) {
            ++depth;
            continue;
        }
        if (type == EOFRecord) {
            // An end record at depth 0 closes the sheet itself; at a greater depth it closes an
            // embedded chart and reading goes on.
            ended = depth == 0;
            --depth;
            continue;
        }
        if (depth > 0)
            continue;
        const quint16 length = records.length();
        if (type == STRING) {
            // No formula is waiting for a text, so the record has no cell to go to.
            if (formulaRow < 0)
                continue;
            Segments in(g.stream, records.withContinues());
            SheetCell cell;
            cell.kind = SheetCell::Kind::Text;
            if (!LongString(in, &cell.text))
                return Broken();
            // The second put for this position: the FORMULA record has already put an empty cell
            // there.
            if (!result.put(formulaRow, formulaColumn, std::move(cell)))
                return SheetCellsBuilder::tooLarge();
            formulaRow = -1;
            continue;
        }
        if (type != NUMBER && type != RK && type != MULRK && type != LABELSST && type != LABEL && type != RSTRING
            && type != BOOLERR && type != FORMULA)
            continue;
        // Row, column and format take the first six bytes in each of the types let through; what
        // lies beyond is checked type by type.
        if (length < 6)
            return Broken();
        const int row = records.u16(0);
        const int column = records.u16(2);
        const quint16 xf = records.u16(4);
        // Another cell record ends the wait for a STRING. The record types skipped above do not,
        // since a shared formula's record may stand between a FORMULA and its text.
        formulaRow = -1;
        SheetCell cell;
        switch (type) {
        case NUMBER:
            if (length < 14)
                return Broken();
            cell = number(xf, records.f64(6));
            break;
        case RK:
            if (length < 10)
                return Broken();
            cell = number(xf, RkNumber(records.u32(6)));
            break;
        case MULRK: {
            // Row and first column, then pairs of a 2-byte format and a 4-byte number, then the
            // last column. A body of 18 bytes gives (18 - 6) / 6 = 2 cells, with formats at 4 and
            // 10 and numbers at 6 and 12; the last column is not needed.
            const int count = (length - 6) / 6;
            for (int i = 0; i < count; ++i) {
                SheetCell one = number(records.u16(4 + 6 * i), RkNumber(records.u32(6 + 6 * i)));
                // Tested inside the loop, because this case continues with the next record and
                // never reaches the test after the switch.
                if (characters > ReadMaxTextCharacters)
                    return SheetCellsBuilder::tooMuchText();
                if (!result.put(row, column + i, std::move(one)))
                    return SheetCellsBuilder::tooLarge();
            }
            continue;
        }
        case LABELSST: {
            if (length < 10)
                return Broken();
            const quint32 i = records.u32(6);
            cell.kind = SheetCell::Kind::Text;
            // An index past the table gives a text cell with no characters instead of failing the
            // sheet.
            cell.text = i < quint32(g.shared.size()) ? g.shared.at(qsizetype(i)) : QString();
            break;
        }
        case LABEL:
        case RSTRING: {
            // RSTRING has formatting runs after its text; they stay unread, as each record gets a
            // reader of its own.
            Segments in(g.stream, records.body() + 6, length - 6);
            cell.kind = SheetCell::Kind::Text;
            if (!LongString(in, &cell.text))
                return Broken();
            break;
        }
        case BOOLERR:
            if (length < 8)
                return Broken();
            // Byte 7 tells what byte 6 holds: an error code if set, a truth value if zero.
            if (records.u8(7)) {
                cell.kind = SheetCell::Kind::Error;
                cell.text = ErrorText(records.u8(6));
            } else {
                cell.kind = SheetCell::Kind::Boolean;
                cell.number = records.u8(6) ? 1 : 0;
                cell.text = cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            }
            break;
        case FORMULA:
            if (length < 20)
                return Broken();
            // The eight result bytes at 6 are a double unless their top two are 0xFFFF. That
            // pattern would be a NaN, so no ordinary number is mistaken for it. Otherwise byte 6
            // gives the kind of result and byte 8 its value.
            if (records.u16(12) != 0xFFFF) {
                cell = number(xf, records.f64(6));
                break;
            }
            switch (records.u8(6)) {
            case 0:  // a text: its STRING record follows
                // The cell stays empty for now; its position is kept until the STRING record
                // arrives.
                formulaRow = row;
                formulaColumn = column;
                break;
            case 1:
                cell.kind = SheetCell::Kind::Boolean;
                cell.number = records.u8(8) ? 1 : 0;
                cell.text = cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                break;
            case 2:
                cell.kind = SheetCell::Kind::Error;
                cell.text = ErrorText(records.u8(8));
                break;
            default:  // an empty text
                break;
            }
            break;
        default:
            break;
        }
        if (characters > ReadMaxTextCharacters)
            return SheetCellsBuilder::tooMuchText();
        if (!result.put(row, column, std::move(cell)))
            return SheetCellsBuilder::tooLarge();
    }
    // A stream that stops without an end record still gives the cells read so far; one cut inside
    // a record is refused. The caller's sheet is assigned after this test, so a failure leaves it
    // as it was.
    if (!ended && records.broken())
        return Broken();
    *sheet = result.take();
    return QString();
}

} // namespace sheet
