#include "platform/sheet/XlsxReader.h"

#include "platform/sheet/WorkbookReader.h"
#include "platform/sys/DateTexts.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace sheet {

namespace {

// No part of a workbook nests deeper than a few levels; a deeper one is made to hurt readers.
constexpr int MaxDepth = 64;

struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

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

    // The unpacked bytes of one part, refused when it would unpack beyond ReadMaxPartBytes: the
    // declared size is checked first, and reading stops one byte past it, so a part that lies
    // about its size costs no more than it declared.
    QString read(const QString &name, QByteArray *data) const
    {
        const zip_int64_t index = zip_name_locate(m_archive.get(), name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return QStringLiteral("工作簿缺少部件“%1”").arg(name);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_archive.get(), zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return QStringLiteral("工作簿部件“%1”无法读取").arg(name);
        const bool bomb = stat.size >= 16 * 1024 * 1024 && (stat.valid & ZIP_STAT_COMP_SIZE)
                          && stat.size / qMax<zip_uint64_t>(stat.comp_size, 1) > zip_uint64_t(ReadMaxPackRatio);
        if (stat.size > zip_uint64_t(ReadMaxPartBytes) || bomb)
            return QStringLiteral("工作簿部件“%1”解压后过大").arg(name);
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(m_archive.get(), zip_uint64_t(index), 0));
        if (!file)
            return QStringLiteral("工作簿部件“%1”无法读取").arg(name);
        data->resize(qsizetype(stat.size) + 1);
        qint64 total = 0;
        while (total < data->size()) {
            const zip_int64_t got = zip_fread(file.get(), data->data() + total, zip_uint64_t(data->size() - total));
            if (got < 0)
                return QStringLiteral("工作簿部件“%1”已损坏").arg(name);
            if (got == 0)
                break;
            total += got;
        }
        if (total != qint64(stat.size))
            return QStringLiteral("工作簿部件“%1”已损坏").arg(name);
        data->resize(qsizetype(total));
        return QString();
    }

private:
    std::unique_ptr<zip_t, ZipCloser> m_archive;
};

// A reader over one part that refuses nesting beyond MaxDepth.
class PartReader
{
public:
    explicit PartReader(const QByteArray &data) : m_xml(data) {}

    // The next start element at any depth, false at the end or after an error.
    bool nextStart()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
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

    // The text inside the current element, leaving it. A rich text (a shared or inline string)
    // shows the texts of its <t> elements joined; phonetic guides (rPh) are no part of it.
    QString elementText(bool richText = false)
    {
        QString text;
        const int depth = m_depth;
        int skipFrom = 0;
        int textDepth = richText ? -1 : depth;
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (++m_depth > MaxDepth) {
                    m_xml.raiseError(QStringLiteral("nesting too deep"));
                    return text;
                }
                if (skipFrom == 0 && m_xml.name() == QLatin1String("rPh"))
                    skipFrom = m_depth;
                else if (richText && m_xml.name() == QLatin1String("t"))
                    textDepth = m_depth;
                break;
            case QXmlStreamReader::EndElement:
                if (m_depth == skipFrom)
                    skipFrom = 0;
                if (richText && m_depth == textDepth)
                    textDepth = -1;
                if (--m_depth < depth)
                    return text;
                break;
            case QXmlStreamReader::Characters:
                if (skipFrom == 0 && m_depth == textDepth)
                    text += m_xml.text();
                break;
            default:
                break;
            }
        }
        return text;
    }

    // The next child element of the element open at depth, false once that element ends.
    bool nextChildOf(int depth)
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (++m_depth > MaxDepth) {
                    m_xml.raiseError(QStringLiteral("nesting too deep"));
                    return false;
                }
                if (m_depth == depth + 1)
                    return true;
                break;
            case QXmlStreamReader::EndElement:
                if (--m_depth < depth)
                    return false;
                break;
            default:
                break;
            }
        }
        return false;
    }

    // The element just started is left unread.
    void skipElement()
    {
        const int depth = m_depth;
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (++m_depth > MaxDepth) {
                    m_xml.raiseError(QStringLiteral("nesting too deep"));
                    return;
                }
                break;
            case QXmlStreamReader::EndElement:
                if (--m_depth < depth)
                    return;
                break;
            default:
                break;
            }
        }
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

// Zero-based column of a reference such as "AB12"; -1 when it starts with no letter.
int ColumnOfReference(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && i < 4; ++i) {
        const char16_t c = reference.at(i).unicode();
        if (c >= u'A' && c <= u'Z')
            column = column * 26 + (c - u'A' + 1);
        else if (c >= u'a' && c <= u'z')
            column = column * 26 + (c - u'a' + 1);
        else
            break;
    }
    return i == 0 ? -1 : column - 1;
}

// The row number (from 1) of a reference such as "AB12", 0 when there is none.
qint64 RowOfReference(QStringView reference)
{
    qsizetype i = 0;
    while (i < reference.size() && reference.at(i).isLetter())
        ++i;
    bool ok = false;
    const qint64 row = reference.mid(i).toLongLong(&ok);
    return ok ? row : 0;
}

} // namespace

struct XlsxWorkbook::Parts {
    Package package;
    QStringList names;
    QStringList paths;
    QString sharedStringsPath;
    QString stylesPath;
    bool date1904 = false;
};

XlsxWorkbook::XlsxWorkbook() : m_parts(std::make_unique<Parts>()) {}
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
        if (target.isEmpty())
            target = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
        names << parts.names.at(i);
        parts.paths << target;
    }
    parts.names = names;
    if (parts.sharedStringsPath.isEmpty() && parts.package.contains(QStringLiteral("xl/sharedStrings.xml")))
        parts.sharedStringsPath = QStringLiteral("xl/sharedStrings.xml");
    if (parts.stylesPath.isEmpty() && parts.package.contains(QStringLiteral("xl/styles.xml")))
        parts.stylesPath = QStringLiteral("xl/styles.xml");
    return QString();
}

QString XlsxWorkbook::readSheet(int index, SheetText *sheet)
{
    Parts &parts = *m_parts;
    if (index < 0 || index >= parts.paths.size())
        return QStringLiteral("工作簿中没有这个工作表");
    QByteArray data;

    // Styles: the number format of every cell style.
    QList<NumberFormat> styles;
    if (!parts.stylesPath.isEmpty()) {
        if (QString failure = parts.package.read(parts.stylesPath, &data); !failure.isEmpty())
            return failure;
        QHash<int, QString> customFormats;
        PartReader reader(data);
        bool inCellXfs = false;
        int cellXfsDepth = 0;
        while (reader.nextStart()) {
            if (inCellXfs && reader.depth() <= cellXfsDepth)
                inCellXfs = false;
            const QStringView name = reader.xml().name();
            if (name == QLatin1String("numFmt")) {
                const QXmlStreamAttributes attributes = reader.xml().attributes();
                customFormats.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                                     attributes.value(QLatin1String("formatCode")).toString());
            } else if (name == QLatin1String("cellXfs")) {
                inCellXfs = true;
                cellXfsDepth = reader.depth();
            } else if (inCellXfs && name == QLatin1String("xf") && reader.depth() == cellXfsDepth + 1) {
                const int id = reader.xml().attributes().value(QLatin1String("numFmtId")).toInt();
                styles << NumberFormat(customFormats.contains(id) ? customFormats.value(id) : BuiltInFormatCode(id));
            }
        }
        if (reader.failed())
            return BrokenPart(parts.stylesPath);
    }

    QStringList shared;
    if (!parts.sharedStringsPath.isEmpty()) {
        if (QString failure = parts.package.read(parts.sharedStringsPath, &data); !failure.isEmpty())
            return failure;
        PartReader reader(data);
        while (reader.nextStart()) {
            if (reader.xml().name() == QLatin1String("sst")) {
                const qint64 count = reader.xml().attributes().value(QLatin1String("uniqueCount")).toLongLong();
                if (count > 0 && count <= ReadMaxCells)
                    shared.reserve(qsizetype(count));
            } else if (reader.xml().name() == QLatin1String("si")) {
                shared << reader.elementText(true);
            }
        }
        if (reader.failed())
            return BrokenPart(parts.sharedStringsPath);
    }

    const QString sheetPath = parts.paths.at(index);
    if (QString failure = parts.package.read(sheetPath, &data); !failure.isEmpty())
        return failure;
    const NumberFormat general;
    SheetText result;
    PartReader reader(data);
    data = QByteArray();  // the reader keeps its own reference
    QXmlStreamReader &xml = reader.xml();
    const QString tooLarge = QStringLiteral("工作表过大：最多%1行、%2列、%3个单元格")
                                 .arg(ReadMaxRows).arg(ReadMaxColumns).arg(ReadMaxCells);
    qint64 rowNumber = 0;   // from 1
    int column = -1;
    qint64 cells = 0;
    QStringList *row = nullptr;
    while (reader.nextStart()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("c")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView reference = attributes.value(QLatin1String("r"));
            const int referenced = reference.isEmpty() ? -1 : ColumnOfReference(reference);
            column = referenced >= 0 ? referenced : column + 1;
            if (column >= ReadMaxColumns || ++cells > ReadMaxCells)
                return tooLarge;
            if (!row) {  // a cell outside any row element
                rowNumber = qMax<qint64>(rowNumber, RowOfReference(reference));
                if (rowNumber < 1 || rowNumber > ReadMaxRows)
                    return tooLarge;
                result.rows.resize(qsizetype(rowNumber));
                row = &result.rows[qsizetype(rowNumber - 1)];
            }
            const QStringView type = attributes.value(QLatin1String("t"));
            const int styleIndex = attributes.value(QLatin1String("s")).toInt();
            QString value;
            bool hasValue = false;
            const int depth = reader.depth();
            while (reader.nextChildOf(depth)) {
                if (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("is")) {
                    value = reader.elementText(xml.name() == QLatin1String("is"));
                    hasValue = true;
                } else {
                    reader.skipElement();
                }
            }
            if (reader.failed())
                break;
            QString text;
            if (hasValue) {
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const qsizetype i = value.toLongLong(&ok);
                    text = ok && i >= 0 && i < shared.size() ? shared.at(i) : QString();
                } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")
                           || type == QLatin1String("e")) {
                    text = value;
                } else if (type == QLatin1String("b")) {
                    text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                } else if (type == QLatin1String("d")) {
                    const QDateTime moment = QDateTime::fromString(value.trimmed(), Qt::ISODate);
                    text = !moment.isValid() ? value
                           : moment.time() == QTime(0, 0) ? moment.date().toString(DateFormat)
                                                          : moment.toString(DateTimeFormat);
                } else {
                    bool ok = false;
                    const double number = value.trimmed().toDouble(&ok);
                    if (!ok)
                        text = value;
                    else
                        text = (styleIndex > 0 && styleIndex < styles.size() ? styles.at(styleIndex) : general)
                                   .text(number, parts.date1904);
                }
            }
            if (!text.isEmpty()) {
                if (row->size() <= column)
                    row->resize(column + 1);
                (*row)[column] = text;
                result.columnCount = qMax(result.columnCount, column + 1);
            }
        } else if (name == QLatin1String("row")) {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            bool ok = false;
            const qint64 number = r.toLongLong(&ok);
            rowNumber = ok && number > rowNumber ? number : rowNumber + 1;
            if (rowNumber > ReadMaxRows)
                return tooLarge;
            if (rowNumber == result.rows.size() + 1)
                result.rows.emplace_back();
            else
                result.rows.resize(qsizetype(rowNumber));
            row = &result.rows.last();
            column = -1;
        } else if (name == QLatin1String("dimension")) {
            const QStringView reference = xml.attributes().value(QLatin1String("ref"));
            const QStringView last = reference.mid(reference.indexOf(QLatin1Char(':')) + 1);
            if (RowOfReference(last) > ReadMaxRows || ColumnOfReference(last) >= ReadMaxColumns)
                return tooLarge;
        } else if (name != QLatin1String("worksheet") && name != QLatin1String("sheetData")) {
            reader.skipElement();
        }
    }
    if (reader.failed())
        return BrokenPart(sheetPath);
    // Rows after the last one with text are no part of what the sheet shows.
    while (!result.rows.isEmpty() && result.rows.constLast().isEmpty())
        result.rows.removeLast();
    *sheet = std::move(result);
    return QString();
}

} // namespace sheet
