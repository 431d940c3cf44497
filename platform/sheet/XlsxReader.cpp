/*
 * Lists the worksheets of an .xlsx package and reads the cells of one of them, with limits on
 * size, nesting and text. XlsxWorkbook::open has to succeed first: it reads the workbook and its
 * relations whole, through Package::read and PartReader, and leaves names and part paths in Parts.
 * readSheet then takes an index into those lists and streams the styles, the shared strings and
 * the sheet, in that order, from PartStream through SheetXmlScanner into a SheetCellsBuilder.
 * Failures travel as QString messages, and an empty string means success.
 */
#include "platform/sheet/XlsxReader.h"

#include "platform/sheet/SharedStrings.h"
#include "platform/sheet/SheetCellsBuilder.h"
#include "platform/sheet/SheetXmlScanner.h"
#include "platform/sheet/WorkbookReader.h"
#include "platform/sys/DateTexts.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <charconv>
#include <memory>

namespace sheet {

namespace {

// No part of a workbook nests deeper than a few levels; a deeper one is made to hurt readers.
constexpr int MaxDepth = 64;

// Ends the archive with zip_discard rather than zip_close: it is only read, so there are no
// changes to write back, and zip_discard has no failure to handle.
struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

// Owns the open archive and finds parts by name without regard to case. open(path) must succeed
// before the other methods are used, since they hand m_archive to libzip as it is.
class Package
{
public:
    QString open(const QString &path)
    {
        int error = 0;
        m_archive.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
        if (!m_archive)
            return QStringLiteral("文件不是有效的Excel工作簿（无法打开压缩包）");
        return QString();
    }

    bool contains(const QString &name) const
    {
        return zip_name_locate(m_archive.get(), name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    // The part opened for reading, with the size it declares; refused when it would unpack beyond
    // ReadMaxPartBytes or packs suspiciously tight.
    QString open(const QString &name, std::unique_ptr<zip_file_t, ZipFileCloser> *file, zip_uint64_t *size) const
    {
        const zip_int64_t index = zip_name_locate(m_archive.get(), name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return QStringLiteral("工作簿缺少部件“%1”").arg(name);
        // libzip fills in what it knows and marks it in stat.valid, so a size counts only when its
        // flag is set. Without a declared size neither the limit below nor the later length checks
        // would have anything to go by.
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_archive.get(), zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return QStringLiteral("工作簿部件“%1”无法读取").arg(name);
        // The ratio is looked at from 16 MiB on, as small parts of repetitive XML may pack very
        // tightly without costing much. 32 MiB packed into 32 KiB gives 1024, which is compared
        // with ReadMaxPackRatio. qMax keeps a packed size of 0 from dividing by zero.
        const bool bomb = stat.size >= 16 * 1024 * 1024 && (stat.valid & ZIP_STAT_COMP_SIZE)
                          && stat.size / qMax<zip_uint64_t>(stat.comp_size, 1) > zip_uint64_t(ReadMaxPackRatio);
        // Both refusals come before zip_fopen_index, so nothing has been unpacked when a part is
        // turned down.
        if (stat.size > zip_uint64_t(ReadMaxPartBytes) || bomb)
            return QStringLiteral("工作簿部件“%1”解压后过大").arg(name);
        file->reset(zip_fopen_index(m_archive.get(), zip_uint64_t(index), 0));
        if (!*file)
            return QStringLiteral("工作簿部件“%1”无法读取").arg(name);
        *size = stat.size;
        return QString();
    }

    // The unpacked bytes of one part: reading stops one byte past the declared size, so a part that
    // lies about its size costs no more than it declared.
    QString read(const QString &name, QByteArray *data) const
    {
        std::unique_ptr<zip_file_t, ZipFileCloser> file;
        zip_uint64_t size = 0;
        if (const QString refusal = open(name, &file, &size); !refusal.isEmpty())
            return refusal;
        // The spare byte is what reveals a part longer than declared: with 100 declared the buffer
        // holds 101, and a total of 101 fails the comparison after the loop just as 99 does.
        data->resize(qsizetype(size) + 1);
        qint64 total = 0;
        // zip_fread may deliver less than asked for, so reading goes on until the buffer is full
        // or the part ends with 0.
        while (total < data->size()) {
            const zip_int64_t got = zip_fread(file.get(), data->data() + total, zip_uint64_t(data->size() - total));
            if (got < 0)
                return QStringLiteral("工作簿部件“%1”已损坏").arg(name);
            if (got == 0)
                break;
            total += got;
        }
        if (total != qint64(size))
            return QStringLiteral("工作簿部件“%1”已损坏").arg(name);
        // Drops the spare byte, so the caller gets exactly the declared bytes.
        data->resize(qsizetype(total));
        return QString();
    }

private:
    std::unique_ptr<zip_t, ZipCloser> m_archive;
};

// A part as it unpacks, for SheetXmlScanner: a part that unpacks to more, or less, than it declared
// is damaged.
struct PartStream {
    // Follows the scanner's read contract: the number of bytes, 0 at the end, -1 for damage.
    // Excess is noticed with the block that passes the declared size, a shortfall when the end
    // comes early, so a truncated part isn't taken for a complete one.
    qint64 read(char *buffer, qint64 capacity)
    {
        const zip_int64_t got = zip_fread(file.get(), buffer, zip_uint64_t(capacity));
        if (got < 0)
            return -1;
        unpacked += zip_uint64_t(got);
        if (unpacked > declared || (got == 0 && unpacked != declared))
            return -1;
        return got;
    }

    // Package::open fills file and declared; unpacked has to start at 0 for the same part, as
    // read() compares the running sum with declared.
    std::unique_ptr<zip_file_t, ZipFileCloser> file;
    zip_uint64_t declared = 0;
    zip_uint64_t unpacked = 0;
};

// A reader over one part that refuses nesting beyond MaxDepth.
class PartReader
{
public:
    explicit PartReader(const QByteArray &data) : m_xml(data) {}

    // The next start element at any depth, false at the end or after an error.
    bool nextStart()
    {
        // atEnd() also turns true after an XML error, so the loop stops for malformed input as
        // well. A false result therefore says nothing about success, and callers must ask failed()
        // afterwards.
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                // The root element has depth 1, so 64 nested elements pass and the 65th is
                // refused. Raising an error on the reader, not just returning false, is what makes
                // failed() report it.
                if (++m_depth > MaxDepth) {
                    m_xml.raiseError(QStringLiteral("nesting too deep"));
                    return false;
                }
                return true;
            case QXmlStreamReader::EndElement:
                --m_depth;
                break;
            default:
                break;
            }
        }
        return false;
    }

    QXmlStreamReader &xml() { return m_xml; }
    bool failed() const { return m_xml.hasError(); }
    int depth() const { return m_depth; }

private:
    QXmlStreamReader m_xml;
    int m_depth = 0;
};

QString BrokenPart(const QString &name)
{
    return QStringLiteral("工作簿部件“%1”已损坏").arg(name);
}

// "xl/worksheets/sheet1.xml" for the target "worksheets/sheet1.xml" of a relation of "xl/workbook.xml".
QString ResolveTarget(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

// A row number as a sheet writes it, from 1; 0 for anything else. Numbers past any sheet stay past it.
qint64 RowNumber(QByteArrayView digits)
{
    if (digits.isEmpty())
        return 0;
    qint64 number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        // Capping at 2^40 after each digit keeps the next multiplication by ten far inside qint64,
        // however many digits follow. "12" goes 1, then 1 * 10 + 2 = 12.
        number = qMin<qint64>(number * 10 + (c - '0'), qint64(1) << 40);
    }
    return number;
}

// Zero-based column of a reference such as "AB12"; -1 when it starts with no letter.
int ColumnOfReference(QByteArrayView reference)
{
    int column = 0;
    qsizetype i = 0;
    // Letters are digits of base 26 running from 1 to 26, with 1 taken off at the end: "AB12"
    // gives A = 1, then 1 * 26 + 2 = 28, so column 27. Stopping after four letters keeps the int
    // from overflowing.
    for (; i < reference.size() && i < 4; ++i) {
        const char c = reference.at(i);
        if (c >= 'A' && c <= 'Z')
            column = column * 26 + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            column = column * 26 + (c - 'a' + 1);
        else
            break;
    }
    return i == 0 ? -1 : column - 1;
}

// The row number (from 1) of a reference such as "AB12", 0 when there is none.
qint64 RowOfReference(QByteArrayView reference)
{
    qsizetype i = 0;
    // Skips all leading letters, also those beyond the four that ColumnOfReference counts, so the
    // digits start at the same place for any length. "B5" leaves "5"; "B" leaves nothing and gives
    // 0.
    while (i < reference.size() && ((reference.at(i) >= 'A' && reference.at(i) <= 'Z')
                                    || (reference.at(i) >= 'a' && reference.at(i) <= 'z')))
        ++i;
    return RowNumber(reference.sliced(i));
}

// A number as a sheet stores it ("12.5", "1E-3", "-4"); false for anything else.
bool ReadNumber(QByteArrayView text, double *number)
{
    // std::from_chars accepts no leading plus, so it is taken off first. It is used because it
    // ignores the locale: the decimal separator is a point everywhere.
    if (text.startsWith('+'))
        text = text.sliced(1);
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *number);
    // The whole text must be used up: "12abc" stops at "a" and is refused, though *number has been
    // set to 12 by then. A value out of the range of double is refused too, and readSheet keeps
    // such a cell as text.
    return error == std::errc() && stop == end && !text.isEmpty();
}

} // namespace

// What open() learns and readSheet() relies on. Once open() has succeeded, names and paths run in
// parallel, so one index picks a sheet's name and its part. An empty sharedStringsPath or
// stylesPath means the workbook has no such part.
struct XlsxWorkbook::Parts {
    Package package;
    QStringList names;
    QStringList paths;
    QString sharedStringsPath;
    QString stylesPath;
    bool date1904 = false;
};

XlsxWorkbook::XlsxWorkbook() : m_parts(std::make_unique<Parts>()) {}
// Defined here and not in the header because destroying the unique_ptr needs the complete type
// Parts.
XlsxWorkbook::~XlsxWorkbook() = default;

QStringList XlsxWorkbook::sheetNames() const
{
    return m_parts->names;
}

QString XlsxWorkbook::open(const QString &path)
{
    Parts &parts = *m_parts;
    if (QString failure = parts.package.open(path); !failure.isEmpty())
        return failure;
    const QString workbookPath = QStringLiteral("xl/workbook.xml");
    QByteArray data;
    if (QString failure = parts.package.read(workbookPath, &data); !failure.isEmpty())
        return failure;
    // Runs in parallel with parts.names until the chart sheets are dropped: one entry for each
    // sheet element, empty when it has no relation id.
    QStringList relationIds;
    {
        PartReader reader(data);
        while (reader.nextStart()) {
            const QStringView name = reader.xml().name();
            const QXmlStreamAttributes attributes = reader.xml().attributes();
            if (name == QLatin1String("workbookPr")) {
                const QStringView flag = attributes.value(QLatin1String("date1904"));
                parts.date1904 = flag == QLatin1String("1") || flag == QLatin1String("true");
            } else if (name == QLatin1String("sheet")) {
                QString id;
                // The relation id is usually written r:id, but the prefix is the file's choice, so
                // the local name is compared. sheetId has a different local name and isn't picked
                // up.
                for (const QXmlStreamAttribute &attribute : attributes) {
                    if (attribute.name() == QLatin1String("id"))
                        id = attribute.value().toString();
                }
                parts.names << attributes.value(QLatin1String("name")).toString();
                relationIds << id;
            }
        }
        if (reader.failed())
            return BrokenPart(workbookPath);
    }
    const QString relationsPath = QStringLiteral("xl/_rels/workbook.xml.rels");
    QHash<QString, QString> targets;
    QHash<QString, QString> types;
    // A workbook without relations is still read: the maps stay empty and the usual part names
    // further down take over.
    if (parts.package.contains(relationsPath)) {
        if (QString failure = parts.package.read(relationsPath, &data); !failure.isEmpty())
            return failure;
        PartReader reader(data);
        while (reader.nextStart()) {
            if (reader.xml().name() != QLatin1String("Relationship"))
                continue;
            const QXmlStreamAttributes attributes = reader.xml().attributes();
            const QString id = attributes.value(QLatin1String("Id")).toString();
            const QString type = attributes.value(QLatin1String("Type")).toString();
            const QString target = ResolveTarget(attributes.value(QLatin1String("Target")).toString());
            targets.insert(id, target);
            types.insert(id, type);
            // Only the tail of the type is compared, because the transitional and strict forms of
            // the format use different URIs before it.
            if (type.endsWith(QLatin1String("/sharedStrings")))
                parts.sharedStringsPath = target;
            else if (type.endsWith(QLatin1String("/styles")))
                parts.stylesPath = target;
        }
        if (reader.failed())
            return BrokenPart(relationsPath);
    }
    // Chart sheets hold no cells: only worksheets are offered.
    QStringList names;
    for (qsizetype i = 0; i < parts.names.size(); ++i) {
        const QString id = relationIds.at(i);
        if (types.value(id).endsWith(QLatin1String("/chartsheet")))
            continue;
        QString target = targets.value(id);
        // A sheet whose relation isn't found gets the customary name by its place in the workbook,
        // chart sheets included: the third sheet element has i = 2 and becomes sheet3.xml.
        if (target.isEmpty())
            target = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
        names << parts.names.at(i);
        parts.paths << target;
    }
    parts.names = names;
    // An unlisted part is looked for under its customary name. When it isn't there either the path
    // stays empty, and readSheet goes on without it.
    if (parts.sharedStringsPath.isEmpty() && parts.package.contains(QStringLiteral("xl/sharedStrings.xml")))
        parts.sharedStringsPath = QStringLiteral("xl/sharedStrings.xml");
    if (parts.stylesPath.isEmpty() && parts.package.contains(QStringLiteral("xl/styles.xml")))
        parts.stylesPath = QStringLiteral("xl/styles.xml");
    return QString();
}

// Fills styles with one entry for each xf of cellXfs, an index into formats, which holds one
// NumberFormat for each distinct id. Ids 0, 14, 0 give two formats and the styles 0, 1, 0. A
// numFmt has to come before the first xf that uses it, since its code is looked up right there.
QString XlsxWorkbook::readStyles(const QString &path, QList<NumberFormat> *formats, QList<qint32> *styles) const
{
    PartStream part;
    if (QString failure = m_parts->package.open(path, &part.file, &part.declared); !failure.isEmpty())
        return failure;
    // The lambda keeps a reference to part, so part is declared before the scanner and outlives
    // it.
    SheetXmlScanner xml([&part](char *buffer, qint64 capacity) { return part.read(buffer, capacity); }, MaxDepth);
    QHash<int, QString> customFormats;
    qint64 codeCharacters = 0;
    QHash<int, qint32> formatOfId;
    int cellXfsDepth = 0;  // inside the cell styles, their depth
    // Gives 0 for a missing, empty or unreadable attribute, as from_chars leaves value untouched
    // when it fails.
    const auto number = [](QByteArrayView digits) {
        int value = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return value;
    };
    for (;;) {
        const SheetXmlScanner::Event event = xml.next();
        if (event == SheetXmlScanner::Event::Finished)
            return QString();
        if (event == SheetXmlScanner::Event::Broken)
            return BrokenPart(path);
        // At an end event the depth no longer counts the closed element, hence the + 1. With
        // cellXfsDepth at 0 the comparison can't hold.
        if (event == SheetXmlScanner::Event::End && xml.depth() + 1 == cellXfsDepth)
            cellXfsDepth = 0;
        if (event != SheetXmlScanner::Event::Start)
            continue;
        const QByteArrayView name = xml.name();
        if (name == "numFmt") {
            const QString code = xml.attributeText("formatCode");
            // Each code counts, also one whose id is defined again and replaces the earlier one,
            // so repeating an id doesn't get round the limit on text.
            codeCharacters += code.size();
            if (codeCharacters > ReadMaxTextCharacters)
                return SheetCellsBuilder::tooMuchText();
            customFormats.insert(number(xml.attribute("numFmtId")), code);
            if (customFormats.size() > ReadMaxNumberFormats)
                return BrokenPart(path);
        } else if (name == "cellXfs") {
            cellXfsDepth = xml.depth();
        } else if (cellXfsDepth > 0 && name == "xf" && xml.depth() == cellXfsDepth + 1) {
            const int id = number(xml.attribute("numFmtId"));
            auto known = formatOfId.constFind(id);
            if (known == formatOfId.cend()) {
                // The index is taken before the format is appended, so the size at that moment is
                // the position the new format gets.
                known = formatOfId.insert(id, qint32(formats->size()));
                *formats << NumberFormat(customFormats.contains(id) ? customFormats.value(id) : BuiltInFormatCode(id));
            }
            *styles << *known;
        }
    }
}

// Reads styles and shared strings anew on each call, before the sheet, because its cells refer to
// both by index. *sheet is assigned at the very end, so a failed read leaves the caller's cells as
// they were.
QString XlsxWorkbook::readSheet(int index, SheetCells *sheet)
{
    Parts &parts = *m_parts;
    if (index < 0 || index >= parts.paths.size())
        return QStringLiteral("工作簿中没有这个工作表");
    QList<NumberFormat> formats;
    QList<qint32> styles;
    if (!parts.stylesPath.isEmpty()) {
        if (QString failure = readStyles(parts.stylesPath, &formats, &styles); !failure.isEmpty())
            return failure;
    }

    // The shared strings and the sheet are read as they unpack: each can be many times larger
    // than what it holds.
    SharedStrings shared;
    if (!parts.sharedStringsPath.isEmpty()) {
        PartStream part;
        if (QString failure = parts.package.open(parts.sharedStringsPath, &part.file, &part.declared); !failure.isEmpty())
            return failure;
        SheetXmlScanner xml([&part](char *buffer, qint64 capacity) { return part.read(buffer, capacity); }, MaxDepth);
        switch (shared.read(xml)) {
        case SharedStrings::Result::Read:
            break;
        case SharedStrings::Result::Broken:
            return BrokenPart(parts.sharedStringsPath);
        case SharedStrings::Result::TooLarge:
            return SharedStrings::tooLarge();
        }
    }

    const QString sheetPath = parts.paths.at(index);
    PartStream part;
    if (QString failure = parts.package.open(sheetPath, &part.file, &part.declared); !failure.isEmpty())
        return failure;
    const NumberFormat general;
    SheetCellsBuilder result;
    SheetXmlScanner xml([&part](char *buffer, qint64 capacity) { return part.read(buffer, capacity); }, MaxDepth);
    const QString tooLarge = SheetCellsBuilder::tooLarge();
    // Every cell stands where its file names it: the row of its reference ("B5"), else of its row
    // element; a row without a number follows the row before it, a cell without a reference the
    // cell before it. Rows and cells may come in any order, and a cell named twice keeps the value
    // named last.
    qint64 rowNumber = 0;   // of the row element, from 1
    qint64 cellRow = 1;     // of the cell, from 1
    int column = -1;
    int skipDepth = 0;      // inside an element of no concern to the cells, from this depth on
    // The cell being read: depths of the open elements that matter, 0 when not inside one.
    int cellDepth = 0;
    int valueDepth = 0;     // <v>, or <is> of an inline string
    int textDepth = 0;      // <t> of an inline string
    int phoneticDepth = 0;  // <rPh> of an inline string, no part of its text
    bool inlineString = false;
    bool hasValue = false;
    enum class Type { Number, Shared, Text, Error, Boolean, Date } type = Type::Number;
    int styleIndex = 0;
    std::string value;
    // A text the cell holds itself counts with the shared strings against the workbook's characters,
    // and so do what a number's format adds to it and a value while it is read, whatever it turns
    // out to be.
    qint64 characters = shared.characters();
    qint64 valueCharacters = 0;
    for (;;) {
        const SheetXmlScanner::Event event = xml.next();
        if (event == SheetXmlScanner::Event::Finished)
            break;
        if (event == SheetXmlScanner::Event::Broken)
            return BrokenPart(sheetPath);
        if (event == SheetXmlScanner::Event::Text) {
            // An inline string takes text only from t elements outside rPh, so runs holding "Ab"
            // and "cd" join to "Abcd" and whitespace between the tags is dropped. For a plain v
            // all text counts.
            if (valueDepth > 0 && !skipDepth && (!inlineString || (textDepth > 0 && phoneticDepth == 0))) {
                valueCharacters += xml.appendText(value);
                // Checked with each piece of text, so a huge value is stopped while it grows and
                // not when its cell closes.
                if (characters + valueCharacters > ReadMaxTextCharacters)
                    return SheetCellsBuilder::tooMuchText();
            }
            continue;
        }
        const QByteArrayView name = xml.name();
        if (event == SheetXmlScanner::Event::End) {
            const int depth = xml.depth() + 1;
            // Ends inside a skipped element are passed over until the element itself closes. With
            // cols skipped at depth 2, the end of a col at depth 3 changes nothing and the end of
            // cols resumes reading.
            if (skipDepth) {
                if (depth == skipDepth)
                    skipDepth = 0;
                continue;
            }
            if (depth == textDepth)
                textDepth = 0;
            if (depth == phoneticDepth)
                phoneticDepth = 0;
            if (depth == valueDepth)
                valueDepth = 0;
            if (depth != cellDepth)
                continue;
            cellDepth = 0;
            // A cell with no v or is, such as one that carries just a style, is left out of the
            // result. It has still moved column on for the cell after it.
            if (!hasValue)
                continue;
            SheetCell cell;
            if (type == Type::Shared) {
                // The index stays -1 when the value holds no number, and it is passed on
                // unchecked: SharedStrings::at has to answer for any index.
                qint64 i = -1;
                const QByteArrayView digits = QByteArrayView(value).trimmed();
                std::from_chars(digits.data(), digits.data() + digits.size(), i);
                cell.kind = SheetCell::Kind::Text;
                cell.text = shared.at(i);
            } else if (type == Type::Text) {
                cell.kind = SheetCell::Kind::Text;
                cell.text = QString::fromUtf8(value.data(), qsizetype(value.size()));
            } else if (type == Type::Error) {
                cell.kind = SheetCell::Kind::Error;
                cell.text = QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed();
            } else if (type == Type::Boolean) {
                cell.kind = SheetCell::Kind::Boolean;
                cell.number = QByteArrayView(value).trimmed() == "1" ? 1 : 0;
                cell.text = cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == Type::Date) {
                const QString text = QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed();
                const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
                if (moment.isValid()) {
                    cell.kind = SheetCell::Kind::Date;
                    // Turns the date into a day number counted from 1899-12-30, with the time as a
                    // fraction of the 86400000 milliseconds of a day: 2024-01-01T12:00:00 gives
                    // 45292 + 0.5.
                    cell.number = QDate(1899, 12, 30).daysTo(moment.date()) + moment.time().msecsSinceStartOfDay() / 86400000.0;
                    cell.text = moment.time() == QTime(0, 0) ? moment.date().toString(DateFormat)
                                                             : moment.toString(DateTimeFormat);
                } else {
                    cell.kind = SheetCell::Kind::Text;
                    cell.text = text;
                }
            } else {
                double number = 0;
                // A value that isn't a number isn't dropped: the cell becomes text, with the
                // spaces it was written with.
                if (ReadNumber(QByteArrayView(value).trimmed(), &number)) {
                    // Index 0, which also stands for a missing or unreadable style, and an index
                    // outside the list read from the styles part use the general format.
                    cell = (styleIndex > 0 && styleIndex < styles.size() ? formats.at(styles.at(styleIndex)) : general)
                               .cell(number, parts.date1904);
                    characters += SheetCellsBuilder::formatCharacters(cell);
                    if (characters > ReadMaxTextCharacters)
                        return SheetCellsBuilder::tooMuchText();
                } else {
                    cell.kind = SheetCell::Kind::Text;
                    cell.text = QString::fromUtf8(value.data(), qsizetype(value.size()));
                }
            }
            // Shared texts were counted once, when characters started from shared.characters().
            // Adding them for each cell would refuse workbooks that merely repeat a string.
            if (type != Type::Shared && (cell.kind == SheetCell::Kind::Text || cell.kind == SheetCell::Kind::Error))
                characters += valueCharacters;
            // Rows count from 1 up to here and columns from 0, so "B5" is stored at row 4, column
            // 1.
            if (!result.put(cellRow - 1, column, std::move(cell)))
                return tooLarge;
            continue;
        }
        // A start.
        if (skipDepth)
            continue;
        const int depth = xml.depth();
        if (cellDepth > 0) {
            // Nothing inside a value is skipped, so rich text runs are walked through to reach
            // their t elements. A t within rPh doesn't set textDepth, which keeps phonetic text
            // out.
            if (valueDepth > 0) {
                if (inlineString && phoneticDepth == 0 && name == "rPh")
                    phoneticDepth = depth;
                else if (inlineString && phoneticDepth == 0 && name == "t")
                    textDepth = depth;
            } else if (depth == cellDepth + 1 && (name == "v" || name == "is")) {
                // Clearing here means that when a cell has a second v or is, the later one
                // replaces the first instead of being joined to it.
                valueDepth = depth;
                inlineString = name == "is";
                hasValue = true;
                value.clear();
                valueCharacters = 0;
            } else {
                // Passes over whatever else a cell contains: in a cell with f and v, the formula
                // is skipped and its stored result read.
                skipDepth = depth;
            }
        } else if (name == "c") {
            const QByteArrayView reference = xml.attribute("r");
            const int referenced = ColumnOfReference(reference);
            if (referenced >= 0) {
                column = referenced;
                const qint64 row = RowOfReference(reference);
                // For a reference with letters but no usable row, such as "B", the row element
                // decides, or row 1 when there has been none.
                cellRow = row > 0 ? row : qMax<qint64>(rowNumber, 1);
            } else {
                // cellRow stays as it is, so after a cell named "D7" one without a reference lands
                // in E7, even inside the element of row 5. At the start of a row column is -1, and
                // the first such cell gets 0.
                ++column;
            }
            const QByteArrayView t = xml.attribute("t");
            type = t == "s" ? Type::Shared
                   : t == "inlineStr" || t == "str" ? Type::Text
                   : t == "e" ? Type::Error
                   : t == "b" ? Type::Boolean
                   : t == "d" ? Type::Date
                              : Type::Number;
            // Reset first because from_chars leaves the variable alone when the attribute is
            // missing or no number, and the previous cell's style would carry over.
            styleIndex = 0;
            const QByteArrayView style = xml.attribute("s");
            std::from_chars(style.data(), style.data() + style.size(), styleIndex);
            cellDepth = depth;
            hasValue = false;
            value.clear();
            valueCharacters = 0;
        } else if (name == "row") {
            // Only cells count against the limits: a row element, however far, holds nothing itself.
            const qint64 number = RowNumber(xml.attribute("r"));
            rowNumber = number > 0 ? number : rowNumber + 1;
            cellRow = rowNumber;
            column = -1;
        } else if (name != "worksheet" && name != "sheetData") {
            skipDepth = depth;
        }
    }
    *sheet = result.take();
    return QString();
}

} // namespace sheet
