/*
 * Turns template XML into the ReportTemplate model and back, keeping elements and attributes the
 * model does not know. Loading checks and reads the file, decodes its text, parses it into a tree
 * of Nodes and maps that onto pages, bands and objects; an unknown element stays as raw XML with
 * its position among its known siblings. Saving rebuilds from the kept attributes what an element
 * read as and hands that to MergeAttributes beside the current model, so edits can be told apart.
 * Reading and writing must therefore agree on attribute tables, inherited fonts and the counting
 * of children.
 */
#include "platform/report/ReportTemplate.h"

#include "platform/report/ReportTemplateXml.h"
#include "platform/report/TemplateAttributes.h"
#include "platform/report/TemplateText.h"
#include "platform/sys/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace report {

using namespace report::xml;

namespace {

// A parsed element: enough to map known elements and to write unknown ones back.
struct Node {
    QString name;
    AttributeList attributes;
    // Non-blank text pieces of the element joined together; where they stood between the children
    // is not kept.
    QString text;
    QList<Node> children;
};

// Real templates nest a few levels (report, page, band, object, its details); a file nested far
// deeper is not a template and would exhaust the stack of the recursive reader and writer.
constexpr int kMaxNesting = 64;

// Expects the reader on a start element and leaves it on the matching end element, so the caller's
// next readNext() moves on to whatever follows. Comments and processing instructions are passed
// over.
bool ReadNode(QXmlStreamReader &reader, Node &node, int depth = 0)
{
    // The root has depth 0, so depth 64 is still read and 65 is refused. Raising the error on the
    // reader lets LoadTemplateFromData report it with a line number, like a syntax error.
    if (depth > kMaxNesting) {
        reader.raiseError(QStringLiteral("元素嵌套超过 %1 层").arg(kMaxNesting));
        return false;
    }
    node.name = reader.name().toString();
    for (const QXmlStreamAttribute &a : reader.attributes())
        node.attributes.append({a.qualifiedName().toString(), a.value().toString()});
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            Node child;
            if (!ReadNode(reader, child, depth + 1))
                return false;
            node.children.append(std::move(child));
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            // One run of text may arrive in several pieces, for example around a CDATA section, so
            // it is appended rather than assigned.
            node.text += reader.text();
        } else if (reader.isEndElement()) {
            return true;
        }
    }
    // Reached only when the input stops before this element's end tag.
    return !reader.hasError();
}

void WriteNode(QXmlStreamWriter &writer, const Node &node)
{
    writer.writeStartElement(node.name);
    for (const auto &a : node.attributes)
        writer.writeAttribute(a.first, a.second);
    if (!node.text.isEmpty())
        writer.writeCharacters(node.text);
    for (const Node &child : node.children)
        WriteNode(writer, child);
    writer.writeEndElement();
}

// Writes no XML declaration and no indentation, so the result starts directly with "<" and the
// element name. ReportTemplate::hasDotMatrixPage() depends on that.
QString NodeToXml(const Node &node)
{
    QString out;
    QXmlStreamWriter writer(&out);
    WriteNode(writer, node);
    return out;
}

// Copies a kept fragment token by token into the document being written.
void WriteRaw(QXmlStreamWriter &writer, const QString &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        // The fragment's own document start and end must not land in the middle of the outer
        // document. After a parse error atEnd() becomes true, so the loop stops there.
        if (reader.isStartDocument() || reader.isEndDocument() || reader.hasError())
            continue;
        // Blank text is dropped so that the outer writer's indentation applies and old indentation
        // does not pile up over repeated saves.
        if (reader.isCharacters() && reader.isWhitespace())
            continue;
        writer.writeCurrentToken(reader);
    }
}

// Two classes read as Memo, so the kind alone cannot give the class back; ReadObject keeps the
// element's name in className for writing. No value means the caller keeps the element raw.
std::optional<ObjectKind> ObjectKindOf(const QString &cls)
{
    if (cls == QLatin1String("TfrxMemoView") || cls == QLatin1String("TfrxSysMemoView"))
        return ObjectKind::Memo;
    if (cls == QLatin1String("TfrxLineView"))
        return ObjectKind::Line;
    if (cls == QLatin1String("TfrxShapeView"))
        return ObjectKind::Shape;
    if (cls == QLatin1String("TfrxPictureView"))
        return ObjectKind::Picture;
    if (cls == QLatin1String("TfrxCheckBoxView"))
        return ObjectKind::CheckBox;
    if (cls == QLatin1String("TfrxBarCodeView"))
        return ObjectKind::Barcode;
    if (cls == QLatin1String("TfrxRichView"))
        return ObjectKind::Rich;
    return std::nullopt;
}

// The reverse of BandClassOf: a new band kind has to be added to both, or its elements are kept
// raw on reading or get an empty name on writing.
std::optional<BandKind> BandKindOf(const QString &cls)
{
    static const QList<QPair<QString, BandKind>> map = {
        {QStringLiteral("TfrxReportTitle"), BandKind::ReportTitle},
        {QStringLiteral("TfrxPageHeader"), BandKind::PageHeader},
        {QStringLiteral("TfrxHeader"), BandKind::Header},
        {QStringLiteral("TfrxMasterData"), BandKind::MasterData},
        {QStringLiteral("TfrxDetailData"), BandKind::DetailData},
        {QStringLiteral("TfrxFooter"), BandKind::Footer},
        {QStringLiteral("TfrxReportSummary"), BandKind::ReportSummary},
        {QStringLiteral("TfrxPageFooter"), BandKind::PageFooter},
        {QStringLiteral("TfrxGroupHeader"), BandKind::GroupHeader},
        {QStringLiteral("TfrxGroupFooter"), BandKind::GroupFooter},
        {QStringLiteral("TfrxChild"), BandKind::Child},
    };
    for (const auto &m : map) {
        if (m.first == cls)
            return m.second;
    }
    return std::nullopt;
}

// Needed only for a band without a className, such as one built in code; a band that was read is
// written under the name it came with.
QString BandClassOf(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("TfrxReportTitle");
    case BandKind::PageHeader: return QStringLiteral("TfrxPageHeader");
    case BandKind::Header: return QStringLiteral("TfrxHeader");
    case BandKind::MasterData: return QStringLiteral("TfrxMasterData");
    case BandKind::DetailData: return QStringLiteral("TfrxDetailData");
    case BandKind::Footer: return QStringLiteral("TfrxFooter");
    case BandKind::ReportSummary: return QStringLiteral("TfrxReportSummary");
    case BandKind::PageFooter: return QStringLiteral("TfrxPageFooter");
    case BandKind::GroupHeader: return QStringLiteral("TfrxGroupHeader");
    case BandKind::GroupFooter: return QStringLiteral("TfrxGroupFooter");
    case BandKind::Child: return QStringLiteral("TfrxChild");
    }
    return QString();
}

// Fallback for objects without a className. Memo gives TfrxMemoView here, never TfrxSysMemoView.
QString ObjectClassOf(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Memo: return QStringLiteral("TfrxMemoView");
    case ObjectKind::Line: return QStringLiteral("TfrxLineView");
    case ObjectKind::Shape: return QStringLiteral("TfrxShapeView");
    case ObjectKind::Picture: return QStringLiteral("TfrxPictureView");
    case ObjectKind::CheckBox: return QStringLiteral("TfrxCheckBoxView");
    case ObjectKind::Barcode: return QStringLiteral("TfrxBarCodeView");
    case ObjectKind::Rich: return QStringLiteral("TfrxRichView");
    }
    return QString();
}

// A single "Font." attribute is enough, even beside a ParentFont that says true. Without one, only
// a ParentFont that reads as false counts; when both are missing the font comes from the band.
bool HasOwnFont(const AttributeList &attributes)
{
    for (const auto &a : attributes) {
        if (a.first.startsWith(QLatin1String("Font.")))
            return true;
    }
    const QString *parent = FindAttribute(attributes, QStringLiteral("ParentFont"));
    return parent && !ParseBool(*parent, true);
}

// Reads the band's attributes through the memo table just to reuse its font parsing; everything
// else in the holder is thrown away.
FontSpec BandFont(const AttributeList &attributes)
{
    ReportObject holder;
    ReadAttributes(ObjectAttributeTable(ObjectKind::Memo), attributes, holder);
    return holder.font;
}

// The model an object element reads as: its kind's defaults (the font taken from the band unless
// the element has its own), then every attribute the table knows.
ReportObject ObjectFromAttributes(const AttributeList &attributes, ObjectKind kind, const FontSpec &inherited)
{
    ReportObject o = DefaultObject(kind);
    // Set before the attributes are read, so they override it. An element that gives only part of
    // a font is completed from the default font, not from the band's.
    o.font = HasOwnFont(attributes) ? FontSpec() : inherited;
    ReadAttributes(ObjectAttributeTable(kind), attributes, o);
    // A format string without its kind is a number format.
    if (!FindAttribute(attributes, QStringLiteral("DisplayFormat.Kind")) && !o.displayFormat.formatStr.isEmpty())
        o.displayFormat.kind = DisplayFormat::Kind::Numeric;
    return o;
}

// Used on reading and again by WriteBand as the state to compare with, so it must depend on
// nothing but its arguments. The class name, raw attributes and children are filled in by
// ReadObjects.
Band BandFromAttributes(const AttributeList &attributes, BandKind kind)
{
    Band b;
    b.kind = kind;
    ReadAttributes(BandAttributeTable(kind), attributes, b);
    return b;
}

// A missing paper side falls back to A4 in millimetres, each side on its own: a landscape page
// that gives only a width of 100 becomes 100 x 210. A side that is present but not positive is
// left as read, and ReadTemplate refuses it.
ReportPageSpec PageFromAttributes(const AttributeList &attributes)
{
    ReportPageSpec p;
    ReadAttributes(PageAttributeTable(), attributes, p);
    if (!FindAttribute(attributes, QStringLiteral("PaperWidth")))
        p.paperWidthMm = p.landscape ? 297 : 210;
    if (!FindAttribute(attributes, QStringLiteral("PaperHeight")))
        p.paperHeightMm = p.landscape ? 210 : 297;
    return p;
}

ReportObject ReadObject(const Node &node, ObjectKind kind, const FontSpec &inherited)
{
    ReportObject o = ObjectFromAttributes(node.attributes, kind, inherited);
    o.className = node.name;
    // Kept exactly as read: WriteObject derives from them what the object looked like before any
    // edit.
    o.attributes = node.attributes;
    // An object has no known children, so the position is always 0 and WriteObject writes these in
    // list order.
    for (const Node &child : node.children)
        o.extraElements.append({int(0), NodeToXml(child)});
    return o;
}

// Reads the children of a band or page: known objects into `objects`, everything else kept raw.
void ReadObjects(const Node &node, const FontSpec &inherited, QList<ReportObject> &objects,
                 QList<RawElement> &extras, QList<Band> *bands)
{
    // Counts the children taken into the model so far, which is the position a raw element gets.
    // For object, unknown, object the unknown one gets 1 and is written back before the second
    // object.
    int known = 0;
    for (const Node &child : node.children) {
        // Without a band list, as when reading inside a band, a nested band element is not
        // recognised and falls through to the raw ones.
        if (bands) {
            if (const auto bk = BandKindOf(child.name)) {
                Band b = BandFromAttributes(child.attributes, *bk);
                b.className = child.name;
                b.attributes = child.attributes;
                // Objects inherit the font of the band that holds them. WriteBand has to compute
                // it from the same attributes, or untouched objects would seem to have changed
                // fonts.
                ReadObjects(child, BandFont(child.attributes), b.objects, b.extraElements, nullptr);
                bands->append(std::move(b));
                ++known;
                continue;
            }
        }
        if (const auto ok = ObjectKindOf(child.name)) {
            objects.append(ReadObject(child, *ok, inherited));
            ++known;
            continue;
        }
        extras.append({known, NodeToXml(child)});
    }
}

void WriteAttributes(QXmlStreamWriter &w, const AttributeList &list)
{
    for (const auto &a : list)
        w.writeAttribute(a.first, a.second);
}

// Writes known children interleaved with the raw ones at the positions they were read from.
template<typename WriteKnown>
void WriteChildren(QXmlStreamWriter &w, int knownCount, const QList<RawElement> &extras, WriteKnown writeKnown)
{
    // A single cursor moves forward through the extras, so they must be sorted by position, as
    // reading leaves them.
    int e = 0;
    // Runs one step past the last known child, to write what follows it. That step also flushes
    // extras whose position is now too high because children were removed: with 2 children and
    // extras at 1 and 5, the order is child 0, extra 1, child 1, extra 5.
    for (int i = 0; i <= knownCount; ++i) {
        while (e < extras.size() && (extras.at(e).beforeIndex <= i || i == knownCount)) {
            WriteRaw(w, extras.at(e).xml);
            ++e;
        }
        if (i < knownCount)
            writeKnown(i);
    }
}

// The inherited font must be that of the band the object is in now. An object moved to a band with
// another font still holds its old one, so the comparison below sees a difference and gives it a
// font of its own.
void WriteObject(QXmlStreamWriter &w, const ReportObject &o, const FontSpec &inherited)
{
    w.writeStartElement(o.className.isEmpty() ? ObjectClassOf(o.kind) : o.className);
    // What the object would be had nobody edited it, built by the same function that read it. For
    // an object made in code the attributes are empty, which leaves the defaults of its kind.
    ReportObject asRead = ObjectFromAttributes(o.attributes, o.kind, inherited);
    AttributeList original = o.attributes;
    if (!HasOwnFont(original) && !(o.font == inherited)) {
        // The object stops taking its band's font: what it reads as from now on starts from the
        // default font, so only what differs from that is written.
        asRead.font = FontSpec();
        original.append({QStringLiteral("ParentFont"), FormatBool(false)});
    }
    WriteAttributes(w, MergeAttributes(ObjectAttributeTable(o.kind), o, asRead, original));
    for (const RawElement &e : o.extraElements)
        WriteRaw(w, e.xml);
    w.writeEndElement();
}

void WriteBand(QXmlStreamWriter &w, const Band &b)
{
    w.writeStartElement(b.className.isEmpty() ? BandClassOf(b.kind) : b.className);
    WriteAttributes(w, MergeAttributes(BandAttributeTable(b.kind), b, BandFromAttributes(b.attributes, b.kind), b.attributes));
    // Taken from the kept attributes, as on reading, because a Band's objects are compared with
    // the font they inherited then.
    const FontSpec font = BandFont(b.attributes);
    WriteChildren(w, int(b.objects.size()), b.extraElements, [&](int i) { WriteObject(w, b.objects.at(i), font); });
    w.writeEndElement();
}

void WritePage(QXmlStreamWriter &w, const ReportPageSpec &p)
{
    w.writeStartElement(QStringLiteral("TfrxReportPage"));
    WriteAttributes(w, MergeAttributes(PageAttributeTable(), p, PageFromAttributes(p.attributes), p.attributes));
    const int bandCount = int(p.bands.size());
    // One index covers both lists, bands first: with 2 bands and 3 objects, index 2 is the first
    // object. ReadTemplate counts raw positions the same way. Page objects have no band, so they
    // inherit the default font, here and on reading.
    WriteChildren(w, bandCount + int(p.objects.size()), p.extraElements, [&](int i) {
        if (i < bandCount)
            WriteBand(w, p.bands.at(i));
        else
            WriteObject(w, p.objects.at(i - bandCount), FontSpec());
    });
    w.writeEndElement();
}

// Builds a local template and moves it to the result only at the end, so a refusal leaves the
// caller's template as it was. One page with an invalid paper size refuses the whole template.
QString ReadTemplate(const Node &root, ReportTemplate &out)
{
    if (root.name != QLatin1String("TfrxReport"))
        return QStringLiteral("不是报表模板文件（根元素为 %1）").arg(root.name);
    ReportTemplate t;
    t.attributes = root.attributes;
    int known = 0;
    for (const Node &child : root.children) {
        if (child.name != QLatin1String("TfrxReportPage")) {
            // Other children of the root are kept raw with the number of report pages before them,
            // including the dot matrix pages that the check at the end looks for.
            t.extraElements.append({known, NodeToXml(child)});
            continue;
        }
        ReportPageSpec p = PageFromAttributes(child.attributes);
        p.attributes = child.attributes;
        if (p.paperWidthMm <= 0 || p.paperHeightMm <= 0)
            return QStringLiteral("页面“%1”的纸张大小无效").arg(p.name);

        // Bands and page objects are read in one go; the raw positions count bands first, then
        // objects, which is the order they are written back in.
        QList<RawElement> extras;
        int bandsSeen = 0, objectsSeen = 0;
        Node bandsOnly, objectsOnly;
        for (const Node &c : child.children) {
            // Sorts the children by the same two tests ReadObjects uses, bands first, so neither
            // of the two calls below can meet an element it does not know and their extras stay
            // empty.
            if (BandKindOf(c.name)) {
                bandsOnly.children.append(c);
                ++bandsSeen;
            } else if (ObjectKindOf(c.name)) {
                objectsOnly.children.append(c);
                ++objectsSeen;
            } else {
                // With two bands, an unknown element and then an object, the position is 2, so it
                // is written back between the last band and the object.
                extras.append({bandsSeen + objectsSeen, NodeToXml(c)});
            }
        }
        QList<ReportObject> none;
        QList<RawElement> noExtras;
        ReadObjects(bandsOnly, FontSpec(), none, noExtras, &p.bands);
        ReadObjects(objectsOnly, FontSpec(), p.objects, noExtras, nullptr);
        p.extraElements = extras;
        t.pages.append(std::move(p));
        ++known;
    }
    // Dot matrix pages alone get their own refusal; beside at least one ordinary page they are
    // simply carried along raw.
    if (t.pages.isEmpty())
        return t.hasDotMatrixPage() ? kDotMatrixRefusal : QStringLiteral("报表模板中没有报表页");
    out = std::move(t);
    return QString();
}

} // namespace

bool ReportTemplate::hasDotMatrixPage() const
{
    return std::any_of(extraElements.begin(), extraElements.end(),
                       [](const RawElement &e) { return e.xml.startsWith(QLatin1String("<TfrxDMPPage")); });
}

// Goes page by page, a page's own objects before those in its bands, and returns the first match.
// The pointer leads into the template's lists, so it must not be kept across changes to them.
// Elements kept raw are not found.
ReportObject *ReportTemplate::findObject(const QString &name)
{
    for (ReportPageSpec &p : pages) {
        for (ReportObject &o : p.objects) {
            if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                return &o;
        }
        for (Band &b : p.bands) {
            for (ReportObject &o : b.objects) {
                if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &o;
            }
        }
    }
    return nullptr;
}

// Returns an empty text on success or the reason; the result is written only on success. Reading
// ends at the root's end tag, so anything after it is not looked at.
QString LoadTemplateFromData(const QByteArray &data, ReportTemplate &out)
{
    QString error;
    const QString text = DecodeTemplateText(data, &error);
    if (!error.isEmpty())
        return error;
    QXmlStreamReader reader(text);
    // Skips what may precede the root, such as the XML declaration and comments, because ReadNode
    // must begin on a start element.
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    if (!reader.isStartElement())
        return reader.hasError() ? QStringLiteral("模板文件格式错误：%1（第 %2 行）").arg(reader.errorString()).arg(reader.lineNumber())
                                 : QStringLiteral("模板文件为空");
    Node root;
    if (!ReadNode(reader, root) || reader.hasError())
        return QStringLiteral("模板文件格式错误：%1（第 %2 行）").arg(reader.errorString()).arg(reader.lineNumber());
    return ReadTemplate(root, out);
}

QString ReadTemplateData(const QString &path, QByteArray &bytes)
{
    const QString shown = QDir::toNativeSeparators(path);
    // The file is opened without following a link and then looked at through the descriptor: what
    // is checked is what is read, whatever takes the name in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe, which the
    // regular file check further down then refuses.
    if (fd < 0) {
        // Saved at once, since later calls may change errno.
        const int error = errno;
        if (error == ENOENT)
            return QStringLiteral("模板文件不存在：%1").arg(shown);
        // O_NOFOLLOW makes opening a link fail with this error.
        if (error == ELOOP)
            return QStringLiteral("无法读取模板文件：%1（该文件是一个链接）").arg(shown);
        return QStringLiteral("无法读取模板文件：%1（%2）").arg(shown, QString::fromLocal8Bit(std::strerror(error)));
    }
    QFile file;
    // From a successful open on, the QFile owns the descriptor and closes it on each return below.
    // When the open fails it has not taken it over, so it is closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QStringLiteral("无法读取模板文件：%1（%2）").arg(shown, file.errorString());
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return QStringLiteral("无法读取模板文件：%1（不是普通文件）").arg(shown);
    const QString tooLarge = QStringLiteral("模板文件过大：%1").arg(shown);
    // Turns down an oversized file before memory is spent on it.
    if (info.st_size > MaxTemplateFileBytes)
        return tooLarge;
    // Asks for one byte more than allowed, so a file that grew after the size was looked up is
    // noticed: exactly the limit passes, one byte over is refused.
    QByteArray read = file.read(MaxTemplateFileBytes + 1);
    if (file.error() != QFile::NoError)
        return QStringLiteral("无法读取模板文件：%1（%2）").arg(shown, file.errorString());
    if (read.size() > MaxTemplateFileBytes)
        return tooLarge;
    // Handed over only now, so the caller's bytes are unchanged after a failure.
    bytes = std::move(read);
    return QString();
}

QString LoadTemplate(const QString &path, ReportTemplate &out)
{
    QByteArray bytes;
    const QString failure = ReadTemplateData(path, bytes);
    return failure.isEmpty() ? LoadTemplateFromData(bytes, out) : failure;
}

QByteArray TemplateToData(const ReportTemplate &t)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // The added line breaks and indentation are blank text, which ReadNode ignores when the result
    // is loaded again.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("TfrxReport"));
    WriteAttributes(w, t.attributes);
    WriteChildren(w, int(t.pages.size()), t.extraElements, [&](int i) { WritePage(w, t.pages.at(i)); });
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QString SaveTemplateData(const QString &path, const QByteArray &data)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QString isLink = QStringLiteral("无法写入模板文件：%1（该文件是一个链接）").arg(shown);
    // A template goes to a file only. The new file takes the name by a rename, which replaces a name
    // and never writes through a link: a link that appears after the last look is replaced, its
    // target untouched.
    if (QFileInfo(path).isSymLink())
        return isLink;
    // The function passed in fills the temporary file and returns an empty text or the reason it
    // failed; messages name the template's path, not the temporary one.
    return WriteThroughTemporaryFile(
        path,
        [&](const QString &temporary) -> QString {
            QFile file(temporary);
            // A new file of its own (never one found under the name); unbuffered, so that a write
            // the disk refuses is seen.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
                return QStringLiteral("无法写入模板文件：%1（%2）").arg(shown, file.errorString());
            // A short write counts as a failure too, not just an error return.
            if (file.write(data) != data.size() || !file.flush())
                return QStringLiteral("无法写入模板文件：%1（%2）").arg(shown, file.errorString());
            file.close();
            // Looks at the target once more, since a link may have taken the name while the data
            // was being written.
            return QFileInfo(path).isSymLink() ? isLink : QString();
        },
        QStringLiteral("无法写入模板文件：%1").arg(shown));
}

QString SaveTemplate(const QString &path, const ReportTemplate &t)
{
    return SaveTemplateData(path, TemplateToData(t));
}

} // namespace report
