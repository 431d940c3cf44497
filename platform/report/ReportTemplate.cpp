#include "platform/report/ReportTemplate.h"

#include "platform/report/ReportTemplateXml.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

using namespace report::xml;

namespace {

// A parsed element: enough to map known elements and to write unknown ones back.
struct Node {
    QString name;
    AttributeList attributes;
    QString text;
    QList<Node> children;

    QString attr(const QString &key) const
    {
        for (const auto &a : attributes) {
            if (a.first == key)
                return a.second;
        }
        return QString();
    }
    bool has(const QString &key) const
    {
        for (const auto &a : attributes) {
            if (a.first == key)
                return true;
        }
        return false;
    }
};

bool ReadNode(QXmlStreamReader &reader, Node &node)
{
    node.name = reader.name().toString();
    for (const QXmlStreamAttribute &a : reader.attributes())
        node.attributes.append({a.qualifiedName().toString(), a.value().toString()});
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            Node child;
            if (!ReadNode(reader, child))
                return false;
            node.children.append(std::move(child));
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            node.text += reader.text();
        } else if (reader.isEndElement()) {
            return true;
        }
    }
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

QString NodeToXml(const Node &node)
{
    QString out;
    QXmlStreamWriter writer(&out);
    WriteNode(writer, node);
    return out;
}

void WriteRaw(QXmlStreamWriter &writer, const QString &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartDocument() || reader.isEndDocument() || reader.hasError())
            continue;
        if (reader.isCharacters() && reader.isWhitespace())
            continue;
        writer.writeCurrentToken(reader);
    }
}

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
    };
    for (const auto &m : map) {
        if (m.first == cls)
            return m.second;
    }
    return std::nullopt;
}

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
    }
    return QString();
}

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

const QList<QPair<QString, Qt::PenStyle>> &FrameStyles()
{
    static const QList<QPair<QString, Qt::PenStyle>> styles = {
        {QStringLiteral("fsSolid"), Qt::SolidLine}, {QStringLiteral("fsDash"), Qt::DashLine},
        {QStringLiteral("fsDot"), Qt::DotLine}, {QStringLiteral("fsDashDot"), Qt::DashDotLine},
        {QStringLiteral("fsDashDotDot"), Qt::DashDotDotLine}, {QStringLiteral("fsDouble"), Qt::SolidLine},
    };
    return styles;
}

const QList<QPair<QString, ShapeKind>> &ShapeNames()
{
    static const QList<QPair<QString, ShapeKind>> names = {
        {QStringLiteral("skRectangle"), ShapeKind::Rectangle},
        {QStringLiteral("skRoundRectangle"), ShapeKind::RoundRectangle},
        {QStringLiteral("skEllipse"), ShapeKind::Ellipse}, {QStringLiteral("skTriangle"), ShapeKind::Triangle},
        {QStringLiteral("skDiamond"), ShapeKind::Diamond}, {QStringLiteral("skDiagonal1"), ShapeKind::Diagonal1},
        {QStringLiteral("skDiagonal2"), ShapeKind::Diagonal2},
    };
    return names;
}

const QList<QPair<QString, DisplayFormat::Kind>> &FormatKinds()
{
    static const QList<QPair<QString, DisplayFormat::Kind>> kinds = {
        {QStringLiteral("fkText"), DisplayFormat::Kind::Text}, {QStringLiteral("fkNumeric"), DisplayFormat::Kind::Numeric},
        {QStringLiteral("fkDateTime"), DisplayFormat::Kind::DateTime},
        {QStringLiteral("fkBoolean"), DisplayFormat::Kind::Boolean},
    };
    return kinds;
}

template<typename T>
T Lookup(const QList<QPair<QString, T>> &table, const QString &name, T fallback)
{
    for (const auto &e : table) {
        if (e.first.compare(name, Qt::CaseInsensitive) == 0)
            return e.second;
    }
    return fallback;
}

template<typename T>
QString NameOf(const QList<QPair<QString, T>> &table, T value)
{
    for (const auto &e : table) {
        if (e.second == value)
            return e.first;
    }
    return table.first().first;
}

bool HasFontAttributes(const Node &node)
{
    for (const auto &a : node.attributes) {
        if (a.first.startsWith(QLatin1String("Font.")))
            return true;
    }
    return false;
}

FontSpec ReadFont(const Node &node, const FontSpec &inherited)
{
    const bool own = HasFontAttributes(node) || node.attr(QStringLiteral("ParentFont")) == QLatin1String("False");
    FontSpec f = own ? FontSpec() : inherited;
    if (node.has(QStringLiteral("Font.Name")))
        f.family = node.attr(QStringLiteral("Font.Name"));
    if (node.has(QStringLiteral("Font.Height")))
        f.height = int(ParseNumber(node.attr(QStringLiteral("Font.Height")), -13));
    if (node.has(QStringLiteral("Font.Color")))
        f.color = ParseColor(node.attr(QStringLiteral("Font.Color")), Qt::black);
    if (node.has(QStringLiteral("Font.Charset")))
        f.charset = int(ParseNumber(node.attr(QStringLiteral("Font.Charset")), 1));
    if (node.has(QStringLiteral("Font.Style"))) {
        const int style = int(ParseNumber(node.attr(QStringLiteral("Font.Style")), 0));
        f.bold = style & 1;
        f.italic = style & 2;
        f.underline = style & 4;
        f.strikeOut = style & 8;
    }
    return f;
}

QRectF ReadGeometry(const Node &node)
{
    return QRectF(ParseNumber(node.attr(QStringLiteral("Left"))), ParseNumber(node.attr(QStringLiteral("Top"))),
                  ParseNumber(node.attr(QStringLiteral("Width"))), ParseNumber(node.attr(QStringLiteral("Height"))));
}

ReportObject ReadObject(const Node &node, ObjectKind kind, const FontSpec &inherited)
{
    ReportObject o;
    o.kind = kind;
    o.className = node.name;
    o.name = node.attr(QStringLiteral("Name"));
    o.geometry = ReadGeometry(node);
    o.visible = ParseBool(node.attr(QStringLiteral("Visible")), true);
    o.attributes = node.attributes;
    o.font = ReadFont(node, inherited);

    if (node.has(QStringLiteral("Text")))
        o.text = node.attr(QStringLiteral("Text"));
    else if (node.has(QStringLiteral("Memo.Text")))
        o.text = node.attr(QStringLiteral("Memo.Text"));
    else if (node.has(QStringLiteral("Memo.UTF8W")))
        o.text = node.attr(QStringLiteral("Memo.UTF8W"));
    else if (node.has(QStringLiteral("Memo.UTF8")))
        o.text = QString::fromUtf8(node.attr(QStringLiteral("Memo.UTF8")).toLatin1()); // UTF-8 bytes, one character each
    o.dataSetName = node.attr(QStringLiteral("DataSetName"));
    if (o.dataSetName.isEmpty())
        o.dataSetName = node.attr(QStringLiteral("DataSet"));
    o.dataField = node.attr(QStringLiteral("DataField"));

    const QString h = node.attr(QStringLiteral("HAlign"));
    const QString v = node.attr(QStringLiteral("VAlign"));
    Qt::Alignment a = h == QLatin1String("haRight") ? Qt::AlignRight
                    : h == QLatin1String("haCenter") ? Qt::AlignHCenter : Qt::AlignLeft;
    a |= v == QLatin1String("vaBottom") ? Qt::AlignBottom : v == QLatin1String("vaCenter") ? Qt::AlignVCenter : Qt::AlignTop;
    o.alignment = a;
    o.justify = h == QLatin1String("haBlock");
    o.wordWrap = ParseBool(node.attr(QStringLiteral("WordWrap")), true);
    o.rotation = (int(ParseNumber(node.attr(QStringLiteral("Rotation")), 0)) % 360 + 360) % 360;

    const int typ = int(ParseNumber(node.attr(QStringLiteral("Frame.Typ")), 0));
    o.frame.left = typ & 1;
    o.frame.right = typ & 2;
    o.frame.top = typ & 4;
    o.frame.bottom = typ & 8;
    o.frame.width = ParseNumber(node.attr(QStringLiteral("Frame.Width")), 1);
    o.frame.color = ParseColor(node.attr(QStringLiteral("Frame.Color")), Qt::black);
    if (!o.frame.color.isValid())
        o.frame.color = Qt::black;
    o.frame.style = Lookup(FrameStyles(), node.attr(QStringLiteral("Frame.Style")), Qt::SolidLine);

    const QString fillAttr = node.has(QStringLiteral("Fill.BackColor")) ? QStringLiteral("Fill.BackColor") : QStringLiteral("Color");
    o.fill = node.has(fillAttr) ? ParseColor(node.attr(fillAttr), QColor()) : QColor();
    if (kind == ObjectKind::Line)
        o.fill = QColor();

    o.displayFormat.kind = Lookup(FormatKinds(), node.attr(QStringLiteral("DisplayFormat.Kind")), DisplayFormat::Kind::Numeric);
    o.displayFormat.formatStr = node.attr(QStringLiteral("DisplayFormat.FormatStr"));
    o.displayFormat.decimalSeparator = node.attr(QStringLiteral("DisplayFormat.DecimalSeparator"));
    if (!node.has(QStringLiteral("DisplayFormat.Kind")) && o.displayFormat.formatStr.isEmpty())
        o.displayFormat.kind = DisplayFormat::Kind::Text;

    o.gapX = ParseNumber(node.attr(QStringLiteral("GapX")), 2);
    o.gapY = ParseNumber(node.attr(QStringLiteral("GapY")), 1);
    const QString sm = node.attr(QStringLiteral("StretchMode"));
    o.stretchMode = sm == QLatin1String("smActualHeight") ? StretchMode::ActualHeight
                  : sm == QLatin1String("smMaxHeight") ? StretchMode::MaxHeight : StretchMode::None;
    o.allowExpressions = ParseBool(node.attr(QStringLiteral("AllowExpressions")), true);
    if (node.has(QStringLiteral("ExpressionDelimiters")))
        o.brackets = node.attr(QStringLiteral("ExpressionDelimiters"));

    o.diagonal = ParseBool(node.attr(QStringLiteral("Diagonal")), false);
    o.shape = Lookup(ShapeNames(), node.attr(QStringLiteral("Shape")), ShapeKind::Rectangle);

    if (node.has(QStringLiteral("Picture.PropData")))
        o.imageData = DecodePictureData(node.attr(QStringLiteral("Picture.PropData")));
    o.keepAspect = ParseBool(node.attr(QStringLiteral("KeepAspectRatio")), true);
    o.center = ParseBool(node.attr(QStringLiteral("Center")), false);
    o.stretched = ParseBool(node.attr(QStringLiteral("Stretched")), true);

    o.checked = ParseBool(node.attr(QStringLiteral("Checked")), kind == ObjectKind::CheckBox);
    o.expression = node.attr(QStringLiteral("Expression"));
    o.checkColor = ParseColor(node.attr(QStringLiteral("CheckColor")), Qt::black);
    o.crossStyle = node.attr(QStringLiteral("CheckStyle")) != QLatin1String("csCheck");

    if (node.has(QStringLiteral("BarType")))
        o.barType = node.attr(QStringLiteral("BarType"));
    o.showText = ParseBool(node.attr(QStringLiteral("ShowText")), true);

    if (node.has(QStringLiteral("RichEdit.PropData")))
        o.rtf = DecodeRichData(node.attr(QStringLiteral("RichEdit.PropData")));

    for (const Node &child : node.children)
        o.extraElements.append({int(0), NodeToXml(child)});
    return o;
}

// Reads the children of a band or page: known objects into `objects`, everything else kept raw.
void ReadObjects(const Node &node, const FontSpec &inherited, QList<ReportObject> &objects,
                 QList<RawElement> &extras, QList<Band> *bands)
{
    int known = 0;
    for (const Node &child : node.children) {
        if (bands) {
            if (const auto bk = BandKindOf(child.name)) {
                Band b;
                b.kind = *bk;
                b.className = child.name;
                b.name = child.attr(QStringLiteral("Name"));
                b.geometry = ReadGeometry(child);
                b.visible = ParseBool(child.attr(QStringLiteral("Visible")), true);
                b.stretched = ParseBool(child.attr(QStringLiteral("Stretched")), false);
                b.dataSetName = child.attr(QStringLiteral("DataSetName"));
                if (b.dataSetName.isEmpty())
                    b.dataSetName = child.attr(QStringLiteral("DataSet"));
                b.rowCount = int(ParseNumber(child.attr(QStringLiteral("RowCount")), 0));
                b.printOnFirstPage = ParseBool(child.attr(QStringLiteral("PrintOnFirstPage")), true);
                b.reprintOnNewPage = ParseBool(child.attr(QStringLiteral("ReprintOnNewPage")), false);
                b.attributes = child.attributes;
                const FontSpec bandFont = ReadFont(child, FontSpec());
                ReadObjects(child, bandFont, b.objects, b.extraElements, nullptr);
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
    // A page mixes bands and objects; the position kept for raw elements counts both, bands first.
}

// Writes attributes: the element's own, with the model's values put in. An attribute the model
// gives the same value keeps its original spelling (decimal comma and all); one that is missing and
// holds its default is left out.
class AttributeMerge
{
public:
    explicit AttributeMerge(const AttributeList &original) : m_list(original) {}

    void set(const QString &name, const QString &value, bool isDefault = false)
    {
        for (auto &a : m_list) {
            if (a.first == name) {
                if (!Equivalent(a.second, value))
                    a.second = value;
                return;
            }
        }
        if (!isDefault)
            m_list.append({name, value});
    }
    void setNumber(const QString &name, double value, double def)
    {
        set(name, FormatNumber(value), qFuzzyCompare(1 + value, 1 + def));
    }
    void setBool(const QString &name, bool value, bool def) { set(name, FormatBool(value), value == def); }
    void remove(const QString &name)
    {
        m_list.removeIf([&](const auto &a) { return a.first == name; });
    }
    bool has(const QString &name) const
    {
        for (const auto &a : m_list) {
            if (a.first == name)
                return true;
        }
        return false;
    }
    const AttributeList &list() const { return m_list; }

private:
    static bool Equivalent(const QString &a, const QString &b)
    {
        if (a == b)
            return true;
        bool okA = false, okB = false;
        QString ta = a, tb = b;
        ta.replace(QLatin1Char(','), QLatin1Char('.'));
        tb.replace(QLatin1Char(','), QLatin1Char('.'));
        const double da = ta.toDouble(&okA), db = tb.toDouble(&okB);
        return okA && okB && qAbs(da - db) <= 1e-9 * qMax(1.0, qAbs(da));
    }
    AttributeList m_list;
};

void PutGeometry(AttributeMerge &m, const QRectF &g)
{
    m.setNumber(QStringLiteral("Left"), g.left(), -1);
    m.setNumber(QStringLiteral("Top"), g.top(), -1);
    m.setNumber(QStringLiteral("Width"), g.width(), -1);
    m.setNumber(QStringLiteral("Height"), g.height(), -1);
}

void PutFont(AttributeMerge &m, const FontSpec &f, const FontSpec &inherited)
{
    const bool hadFont = m.has(QStringLiteral("Font.Name")) || m.has(QStringLiteral("Font.Height"));
    if (!hadFont && f == inherited)
        return;
    m.set(QStringLiteral("Font.Charset"), QString::number(f.charset));
    m.set(QStringLiteral("Font.Color"), FormatColor(f.color));
    m.set(QStringLiteral("Font.Height"), QString::number(f.height));
    m.set(QStringLiteral("Font.Name"), f.family);
    m.set(QStringLiteral("Font.Style"),
          QString::number((f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeOut ? 8 : 0)));
    if (!(f == inherited))
        m.set(QStringLiteral("ParentFont"), FormatBool(false));
}

AttributeList ObjectAttributes(const ReportObject &o, const FontSpec &inherited)
{
    AttributeMerge m(o.attributes);
    m.set(QStringLiteral("Name"), o.name);
    m.setBool(QStringLiteral("Visible"), o.visible, true);
    PutGeometry(m, o.geometry);
    PutFont(m, o.font, inherited);

    const int typ = (o.frame.left ? 1 : 0) | (o.frame.right ? 2 : 0) | (o.frame.top ? 4 : 0) | (o.frame.bottom ? 8 : 0);
    m.set(QStringLiteral("Frame.Typ"), QString::number(typ), typ == 0);
    m.setNumber(QStringLiteral("Frame.Width"), o.frame.width, 1);
    m.set(QStringLiteral("Frame.Color"), FormatColor(o.frame.color), o.frame.color == QColor(Qt::black));
    m.set(QStringLiteral("Frame.Style"), NameOf(FrameStyles(), o.frame.style), o.frame.style == Qt::SolidLine);
    if (o.kind != ObjectKind::Line) {
        const QString fillAttr = m.has(QStringLiteral("Fill.BackColor")) ? QStringLiteral("Fill.BackColor") : QStringLiteral("Color");
        m.set(fillAttr, FormatColor(o.fill), !o.fill.isValid());
    }

    switch (o.kind) {
    case ObjectKind::Memo:
    case ObjectKind::Barcode:
    case ObjectKind::CheckBox: {
        // The text goes back under the name it was read from; older files spell it differently.
        if (m.has(QStringLiteral("Memo.UTF8")) && !m.has(QStringLiteral("Text")) && !m.has(QStringLiteral("Memo.Text")))
            m.set(QStringLiteral("Memo.UTF8"), QString::fromLatin1(o.text.toUtf8()));
        else if (m.has(QStringLiteral("Memo.UTF8W")) && !m.has(QStringLiteral("Text")) && !m.has(QStringLiteral("Memo.Text")))
            m.set(QStringLiteral("Memo.UTF8W"), o.text);
        else
            m.set(m.has(QStringLiteral("Memo.Text")) ? QStringLiteral("Memo.Text") : QStringLiteral("Text"), o.text, o.text.isEmpty());
        m.set(QStringLiteral("DataSetName"), o.dataSetName, o.dataSetName.isEmpty());
        m.set(QStringLiteral("DataField"), o.dataField, o.dataField.isEmpty());
        if (o.kind != ObjectKind::Memo)
            break;
        const Qt::Alignment h = o.alignment & Qt::AlignHorizontal_Mask;
        const QString hs = o.justify ? QStringLiteral("haBlock")
                         : h == Qt::AlignRight ? QStringLiteral("haRight")
                         : h == Qt::AlignHCenter ? QStringLiteral("haCenter") : QStringLiteral("haLeft");
        m.set(QStringLiteral("HAlign"), hs, hs == QLatin1String("haLeft"));
        const Qt::Alignment v = o.alignment & Qt::AlignVertical_Mask;
        const QString vs = v == Qt::AlignBottom ? QStringLiteral("vaBottom")
                         : v == Qt::AlignVCenter ? QStringLiteral("vaCenter") : QStringLiteral("vaTop");
        m.set(QStringLiteral("VAlign"), vs, vs == QLatin1String("vaTop"));
        m.setBool(QStringLiteral("WordWrap"), o.wordWrap, true);
        m.set(QStringLiteral("Rotation"), QString::number(o.rotation), o.rotation == 0);
        const bool noFormat = o.displayFormat.kind == DisplayFormat::Kind::Text && o.displayFormat.formatStr.isEmpty();
        m.set(QStringLiteral("DisplayFormat.Kind"), NameOf(FormatKinds(), o.displayFormat.kind), noFormat);
        m.set(QStringLiteral("DisplayFormat.FormatStr"), o.displayFormat.formatStr, o.displayFormat.formatStr.isEmpty());
        m.set(QStringLiteral("DisplayFormat.DecimalSeparator"), o.displayFormat.decimalSeparator,
              o.displayFormat.decimalSeparator.isEmpty());
        m.setNumber(QStringLiteral("GapX"), o.gapX, 2);
        m.setNumber(QStringLiteral("GapY"), o.gapY, 1);
        const QString sm = o.stretchMode == StretchMode::ActualHeight ? QStringLiteral("smActualHeight")
                         : o.stretchMode == StretchMode::MaxHeight ? QStringLiteral("smMaxHeight") : QStringLiteral("smDontStretch");
        m.set(QStringLiteral("StretchMode"), sm, o.stretchMode == StretchMode::None);
        m.setBool(QStringLiteral("AllowExpressions"), o.allowExpressions, true);
        m.set(QStringLiteral("ExpressionDelimiters"), o.brackets, o.brackets == QLatin1String("[,]"));
        break;
    }
    default:
        break;
    }
    switch (o.kind) {
    case ObjectKind::Line:
        m.setBool(QStringLiteral("Diagonal"), o.diagonal, false);
        break;
    case ObjectKind::Shape:
        m.set(QStringLiteral("Shape"), NameOf(ShapeNames(), o.shape), o.shape == ShapeKind::Rectangle);
        break;
    case ObjectKind::Picture: {
        const bool same = m.has(QStringLiteral("Picture.PropData"))
            && DecodePictureData([&] {
                   for (const auto &a : o.attributes) {
                       if (a.first == QLatin1String("Picture.PropData"))
                           return a.second;
                   }
                   return QString();
               }()) == o.imageData;
        if (o.imageData.isEmpty())
            m.remove(QStringLiteral("Picture.PropData"));
        else if (!same)
            m.set(QStringLiteral("Picture.PropData"), EncodePictureData(o.imageData));
        m.setBool(QStringLiteral("KeepAspectRatio"), o.keepAspect, true);
        m.setBool(QStringLiteral("Center"), o.center, false);
        m.setBool(QStringLiteral("Stretched"), o.stretched, true);
        break;
    }
    case ObjectKind::CheckBox:
        m.setBool(QStringLiteral("Checked"), o.checked, true);
        m.set(QStringLiteral("Expression"), o.expression, o.expression.isEmpty());
        m.set(QStringLiteral("CheckColor"), FormatColor(o.checkColor), o.checkColor == QColor(Qt::black));
        m.set(QStringLiteral("CheckStyle"), o.crossStyle ? QStringLiteral("csCross") : QStringLiteral("csCheck"), o.crossStyle);
        break;
    case ObjectKind::Barcode:
        m.set(QStringLiteral("BarType"), o.barType);
        m.set(QStringLiteral("Expression"), o.expression, o.expression.isEmpty());
        m.setBool(QStringLiteral("ShowText"), o.showText, true);
        break;
    case ObjectKind::Rich: {
        QString original;
        for (const auto &a : o.attributes) {
            if (a.first == QLatin1String("RichEdit.PropData"))
                original = a.second;
        }
        if (o.rtf.isEmpty())
            m.remove(QStringLiteral("RichEdit.PropData"));
        else if (DecodeRichData(original) != o.rtf)
            m.set(QStringLiteral("RichEdit.PropData"), EncodeRichData(o.rtf));
        break;
    }
    default:
        break;
    }
    return m.list();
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
    int e = 0;
    for (int i = 0; i <= knownCount; ++i) {
        while (e < extras.size() && (extras.at(e).beforeIndex <= i || i == knownCount)) {
            WriteRaw(w, extras.at(e).xml);
            ++e;
        }
        if (i < knownCount)
            writeKnown(i);
    }
}

void WriteObject(QXmlStreamWriter &w, const ReportObject &o, const FontSpec &inherited)
{
    w.writeStartElement(o.className.isEmpty() ? ObjectClassOf(o.kind) : o.className);
    WriteAttributes(w, ObjectAttributes(o, inherited));
    for (const RawElement &e : o.extraElements)
        WriteRaw(w, e.xml);
    w.writeEndElement();
}

FontSpec BandFont(const Band &b)
{
    Node n;
    n.attributes = b.attributes;
    return ReadFont(n, FontSpec());
}

void WriteBand(QXmlStreamWriter &w, const Band &b)
{
    w.writeStartElement(b.className.isEmpty() ? BandClassOf(b.kind) : b.className);
    AttributeMerge m(b.attributes);
    m.set(QStringLiteral("Name"), b.name);
    m.setBool(QStringLiteral("Visible"), b.visible, true);
    PutGeometry(m, b.geometry);
    m.setBool(QStringLiteral("Stretched"), b.stretched, false);
    if (b.kind == BandKind::MasterData || b.kind == BandKind::DetailData) {
        m.set(QStringLiteral("DataSet"), b.dataSetName, b.dataSetName.isEmpty());
        m.set(QStringLiteral("DataSetName"), b.dataSetName, b.dataSetName.isEmpty());
        m.setNumber(QStringLiteral("RowCount"), b.rowCount, 0);
    }
    if (b.kind == BandKind::PageHeader)
        m.setBool(QStringLiteral("PrintOnFirstPage"), b.printOnFirstPage, true);
    if (b.kind == BandKind::Header)
        m.setBool(QStringLiteral("ReprintOnNewPage"), b.reprintOnNewPage, false);
    WriteAttributes(w, m.list());
    const FontSpec font = BandFont(b);
    WriteChildren(w, int(b.objects.size()), b.extraElements, [&](int i) { WriteObject(w, b.objects.at(i), font); });
    w.writeEndElement();
}

void WritePage(QXmlStreamWriter &w, const ReportPageSpec &p)
{
    w.writeStartElement(QStringLiteral("TfrxReportPage"));
    AttributeMerge m(p.attributes);
    m.set(QStringLiteral("Name"), p.name);
    m.set(QStringLiteral("Orientation"), p.landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"), !p.landscape);
    m.setNumber(QStringLiteral("PaperWidth"), p.paperWidthMm, -1);
    m.setNumber(QStringLiteral("PaperHeight"), p.paperHeightMm, -1);
    m.set(QStringLiteral("PaperSize"), QString::number(p.paperSize));
    m.setNumber(QStringLiteral("LeftMargin"), p.leftMarginMm, -1);
    m.setNumber(QStringLiteral("RightMargin"), p.rightMarginMm, -1);
    m.setNumber(QStringLiteral("TopMargin"), p.topMarginMm, -1);
    m.setNumber(QStringLiteral("BottomMargin"), p.bottomMarginMm, -1);
    WriteAttributes(w, m.list());
    const int bandCount = int(p.bands.size());
    WriteChildren(w, bandCount + int(p.objects.size()), p.extraElements, [&](int i) {
        if (i < bandCount)
            WriteBand(w, p.bands.at(i));
        else
            WriteObject(w, p.objects.at(i - bandCount), FontSpec());
    });
    w.writeEndElement();
}

QString ReadTemplate(const Node &root, ReportTemplate &out)
{
    if (root.name != QLatin1String("TfrxReport"))
        return QStringLiteral("不是报表模板文件（根元素为 %1）").arg(root.name);
    ReportTemplate t;
    t.attributes = root.attributes;
    int known = 0;
    for (const Node &child : root.children) {
        if (child.name != QLatin1String("TfrxReportPage")) {
            t.extraElements.append({known, NodeToXml(child)});
            continue;
        }
        ReportPageSpec p;
        p.name = child.attr(QStringLiteral("Name"));
        p.attributes = child.attributes;
        p.landscape = child.attr(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
        p.paperWidthMm = ParseNumber(child.attr(QStringLiteral("PaperWidth")), p.landscape ? 297 : 210);
        p.paperHeightMm = ParseNumber(child.attr(QStringLiteral("PaperHeight")), p.landscape ? 210 : 297);
        p.paperSize = int(ParseNumber(child.attr(QStringLiteral("PaperSize")), 9));
        p.leftMarginMm = ParseNumber(child.attr(QStringLiteral("LeftMargin")), 10);
        p.rightMarginMm = ParseNumber(child.attr(QStringLiteral("RightMargin")), 10);
        p.topMarginMm = ParseNumber(child.attr(QStringLiteral("TopMargin")), 10);
        p.bottomMarginMm = ParseNumber(child.attr(QStringLiteral("BottomMargin")), 10);
        if (p.paperWidthMm <= 0 || p.paperHeightMm <= 0)
            return QStringLiteral("页面“%1”的纸张大小无效").arg(p.name);

        // Bands and page objects are read in one go; the raw positions count bands first, then
        // objects, which is the order they are written back in.
        QList<RawElement> extras;
        int bandsSeen = 0, objectsSeen = 0;
        Node bandsOnly, objectsOnly;
        for (const Node &c : child.children) {
            if (BandKindOf(c.name)) {
                bandsOnly.children.append(c);
                ++bandsSeen;
            } else if (ObjectKindOf(c.name)) {
                objectsOnly.children.append(c);
                ++objectsSeen;
            } else {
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
    if (t.pages.isEmpty())
        return QStringLiteral("报表模板中没有报表页");
    out = std::move(t);
    return QString();
}

} // namespace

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

QString LoadTemplateFromData(const QByteArray &data, ReportTemplate &out)
{
    QXmlStreamReader reader(data);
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

QString LoadTemplate(const QString &path, ReportTemplate &out)
{
    QFile file(path);
    if (!file.exists())
        return QStringLiteral("模板文件不存在：%1").arg(QDir::toNativeSeparators(path));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取模板文件：%1（%2）").arg(QDir::toNativeSeparators(path), file.errorString());
    return LoadTemplateFromData(file.readAll(), out);
}

QByteArray TemplateToData(const ReportTemplate &t)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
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

QString SaveTemplate(const QString &path, const ReportTemplate &t)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("无法写入模板文件：%1（%2）").arg(QDir::toNativeSeparators(path), file.errorString());
    const QByteArray data = TemplateToData(t);
    if (file.write(data) != data.size() || !file.commit())
        return QStringLiteral("无法写入模板文件：%1（%2）").arg(QDir::toNativeSeparators(path), file.errorString());
    return QString();
}

} // namespace report
