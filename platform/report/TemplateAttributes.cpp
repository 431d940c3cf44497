/*
 * Describes which file attributes each kind of object, band and page has, and how each one maps to
 * a member of the model. An entry pairs the accepted spellings with a getter and a setter that
 * both work on text, so reading, comparing and writing need no code per attribute. ReadAttributes
 * runs the setters for the attributes that are present. MergeAttributes later compares getter
 * results of the edited model with those of the model as read, and changes the original list just
 * where they differ. The tables are built on first use, one per kind, and shared from then on.
 */
#include "platform/report/TemplateAttributes.h"

#include "platform/report/ReportTemplateXml.h"

#include <array>

namespace report {

using namespace report::xml;

namespace {

// Older writers keep the memo text as its UTF-8 bytes, one character per byte.
QString FromFileSpelling(const QString &name, const QString &value)
{
    // The characters are turned back into bytes and then decoded: "Ã©" is the bytes C3 A9 and
    // yields "é". Other spellings hold real characters and pass unchanged.
    return name == QLatin1String("Memo.UTF8") ? QString::fromUtf8(value.toLatin1()) : value;
}

QString ToFileSpelling(const QString &name, const QString &value)
{
    // The exact reverse of FromFileSpelling, so "é" goes out as the two characters "Ã©". A value
    // has to pass through here for the spelling it is written under, or reading it again would
    // garble it.
    return name == QLatin1String("Memo.UTF8") ? QString::fromLatin1(value.toUtf8()) : value;
}

// The initialiser below is positional, with the choices ahead of the two functions, while here
// they come last so that entries without choices can omit them.
template<typename T>
AttributeDef<T> Def(QStringList names, AttributeType type, AttributeUnit unit, const QString &caption,
                    std::function<QString(const T &)> get, std::function<void(T &, const QString &)> set,
                    QStringList choices = {})
{
    return AttributeDef<T>{std::move(names), type, unit, caption, std::move(choices), std::move(get), std::move(set)};
}

// Builders for the common value kinds: a member reached through `field`.
template<typename T, typename F>
AttributeDef<T> TextDef(QStringList names, const QString &caption, F field)
{
    // One accessor serves both directions. It returns a mutable reference, so the getter has to
    // cast const away, but it only reads through that reference.
    return Def<T>(std::move(names), AttributeType::Text, AttributeUnit::None, caption,
                  [field](const T &m) { return field(const_cast<T &>(m)); },
                  [field](T &m, const QString &v) { field(m) = v; });
}

template<typename T, typename F>
AttributeDef<T> NumberDef(QStringList names, AttributeUnit unit, const QString &caption, F field)
{
    // The current value is the fallback, so unreadable text leaves the member as it was. On a
    // fresh model that is the default of the struct. BoolDef and ColorDef work the same way.
    return Def<T>(std::move(names), AttributeType::Number, unit, caption,
                  [field](const T &m) { return FormatNumber(field(const_cast<T &>(m))); },
                  [field](T &m, const QString &v) { field(m) = ParseNumber(v, field(m)); });
}

template<typename T, typename F>
AttributeDef<T> BoolDef(QStringList names, const QString &caption, F field)
{
    return Def<T>(std::move(names), AttributeType::Boolean, AttributeUnit::None, caption,
                  [field](const T &m) { return FormatBool(field(const_cast<T &>(m))); },
                  [field](T &m, const QString &v) { field(m) = ParseBool(v, field(m)); });
}

template<typename T, typename F>
AttributeDef<T> ColorDef(QStringList names, const QString &caption, F field)
{
    // The file's "none" is not a failure: it stores an invalid colour, which for a fill means
    // transparent. Text that is no number keeps the colour already there.
    return Def<T>(std::move(names), AttributeType::Color, AttributeUnit::None, caption,
                  [field](const T &m) { return FormatColor(field(const_cast<T &>(m))); },
                  [field](T &m, const QString &v) { field(m) = ParseColor(v, field(m)); });
}

// Where the file's name stands among choices, in any letter case; -1 when it is none of them.
qsizetype ChoiceIndex(const QStringList &choices, const QString &value)
{
    // Spaces around the name are ignored, so " HACENTER " finds "haCenter".
    const QString name = value.trimmed();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        if (choices.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A choice between names, the model holding one of `values` in the same order.
template<typename T, typename V, typename F>
AttributeDef<T> ChoiceDef(QStringList names, const QString &caption, QStringList choices, QList<V> values, F field)
{
    // The lists are matched by position, so `values` needs an entry for each choice. The functions
    // capture copies, as they outlive this call inside the table.
    return Def<T>(
        std::move(names), AttributeType::Choice, AttributeUnit::None, caption,
        [field, choices, values](const T &m) {
            // A value missing from the list is shown as the first choice, so the getter still
            // yields a name the setter accepts.
            const qsizetype i = values.indexOf(field(const_cast<T &>(m)));
            return choices.value(i < 0 ? 0 : i);
        },
        [field, choices, values](T &m, const QString &v) {
            // An unknown name leaves the member alone instead of resetting it.
            if (const qsizetype i = ChoiceIndex(choices, v); i >= 0)
                field(m) = values.at(i);
        },
        choices);
}

// Four yes/no members of a part written as one number: bits 1, 2, 4 and 8 in that order.
template<typename Part>
AttributeDef<ReportObject> BitsDef(QStringList names, const QString &caption, Part ReportObject::*part,
                                   std::array<bool Part::*, 4> bits)
{
    // Takes the part as one member pointer and the flags as four more, so font style and frame
    // sides share the code. The order of `bits` is the file format: swapping two entries would
    // swap their meaning in files.
    return Def<ReportObject>(
        std::move(names), AttributeType::Integer, AttributeUnit::None, caption,
        [part, bits](const ReportObject &m) {
            // Bold and underlined gives 1 + 4 = 5.
            int value = 0;
            for (int i = 0; i < 4; ++i)
                value |= (m.*part).*bits[i] ? 1 << i : 0;
            return QString::number(value);
        },
        [part, bits](ReportObject &m, const QString &v) {
            // Unreadable text counts as 0 and clears all four flags, unlike the number entries,
            // which keep the old value. Higher bits are ignored: 21 is 16 + 5 and sets the same
            // flags as 5.
            const int value = ParseInteger(v, 0);
            for (int i = 0; i < 4; ++i)
                (m.*part).*bits[i] = value & (1 << i);
        });
}

// Moving an edge keeps the size: the file gives position and size apart.
template<typename T>
void AddGeometry(AttributeTable<T> &t)
{
    // moveLeft and moveTop are used because setLeft and setTop hold the opposite edge still. With
    // left 10 and width 100, setLeft(30) would leave a width of 80, while moveLeft(30) keeps 100.
    // This also makes the result independent of the order in which the attributes are applied.
    t << Def<T>({QStringLiteral("Left")}, AttributeType::Number, AttributeUnit::Pixel, QStringLiteral("左"),
                [](const T &m) { return FormatNumber(m.geometry.left()); },
                [](T &m, const QString &v) { m.geometry.moveLeft(ParseNumber(v, m.geometry.left())); })
      << Def<T>({QStringLiteral("Top")}, AttributeType::Number, AttributeUnit::Pixel, QStringLiteral("上"),
                [](const T &m) { return FormatNumber(m.geometry.top()); },
                [](T &m, const QString &v) { m.geometry.moveTop(ParseNumber(v, m.geometry.top())); })
      << Def<T>({QStringLiteral("Width")}, AttributeType::Number, AttributeUnit::Pixel, QStringLiteral("宽度"),
                [](const T &m) { return FormatNumber(m.geometry.width()); },
                [](T &m, const QString &v) { m.geometry.setWidth(ParseNumber(v, m.geometry.width())); })
      << Def<T>({QStringLiteral("Height")}, AttributeType::Number, AttributeUnit::Pixel, QStringLiteral("高度"),
                [](const T &m) { return FormatNumber(m.geometry.height()); },
                [](T &m, const QString &v) { m.geometry.setHeight(ParseNumber(v, m.geometry.height())); });
}

void AddFont(AttributeTable<ReportObject> &t)
{
    using O = ReportObject;
    // Height keeps its sign, as FontSpec takes care of it when it works out points: -13 gives
    // 9.75. In the style number bold is 1, italic 2, underline 4 and strike-out 8, so 3 means bold
    // italic.
    t << TextDef<O>({QStringLiteral("Font.Name")}, QStringLiteral("字体"), [](O &m) -> auto & { return m.font.family; })
      << NumberDef<O>({QStringLiteral("Font.Height")}, AttributeUnit::Pixel, QStringLiteral("字体高度"),
                      [](O &m) -> auto & { return m.font.height; })
      << ColorDef<O>({QStringLiteral("Font.Color")}, QStringLiteral("字体颜色"), [](O &m) -> auto & { return m.font.color; })
      << Def<O>({QStringLiteral("Font.Charset")}, AttributeType::Integer, AttributeUnit::None, QStringLiteral("字符集"),
                [](const O &m) { return QString::number(m.font.charset); },
                [](O &m, const QString &v) { m.font.charset = ParseInteger(v, m.font.charset); })
      << BitsDef({QStringLiteral("Font.Style")}, QStringLiteral("字形"), &O::font,
                 {&FontSpec::bold, &FontSpec::italic, &FontSpec::underline, &FontSpec::strikeOut});
}

void AddFrame(AttributeTable<ReportObject> &t)
{
    using O = ReportObject;
    // The sides go left, right, top, bottom, which differs from the order of the members in
    // FrameSpec. Left and top together are therefore 1 + 4 = 5, and a full frame is 15.
    t << BitsDef({QStringLiteral("Frame.Typ")}, QStringLiteral("边框"), &O::frame,
                 {&FrameSpec::left, &FrameSpec::right, &FrameSpec::top, &FrameSpec::bottom})
      << NumberDef<O>({QStringLiteral("Frame.Width")}, AttributeUnit::Pixel, QStringLiteral("边框宽度"),
                      [](O &m) -> auto & { return m.frame.width; })
      << Def<O>({QStringLiteral("Frame.Color")}, AttributeType::Color, AttributeUnit::None, QStringLiteral("边框颜色"),
                [](const O &m) { return FormatColor(m.frame.color); },
                [](O &m, const QString &v) {
                    // A frame has no transparent state, unlike the fill, so "none" becomes black
                    // here. That is why this entry is not built with ColorDef.
                    m.frame.color = ParseColor(v, m.frame.color);
                    if (!m.frame.color.isValid())
                        m.frame.color = Qt::black;
                });
    // The double style is drawn solid twice; the model keeps it apart from the pen styles.
    static const QStringList styles = {QStringLiteral("fsSolid"), QStringLiteral("fsDash"), QStringLiteral("fsDot"),
                                       QStringLiteral("fsDashDot"), QStringLiteral("fsDashDotDot"), QStringLiteral("fsDouble")};
    // Parallel to the first five styles. "fsDouble" comes last and has no pen, so it must stay at
    // the end: the setter recognises it by that position and the getter by styles.last().
    static const QList<Qt::PenStyle> pens = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    t << Def<O>(
        {QStringLiteral("Frame.Style")}, AttributeType::Choice, AttributeUnit::None, QStringLiteral("边框样式"),
        [](const O &m) { return m.frame.doubleLine ? styles.last() : styles.value(qMax<qsizetype>(0, pens.indexOf(m.frame.style))); },
        [](O &m, const QString &v) {
            // An unknown style changes neither member, so the flag and the pen stay consistent
            // with each other.
            const qsizetype i = ChoiceIndex(styles, v);
            if (i < 0)
                return;
            // The flag is set for each known name, not just for the double one, so going from
            // "fsDouble" to "fsDash" clears it. Otherwise the getter, which looks at the flag
            // first, would still report a double line.
            m.frame.doubleLine = i == styles.size() - 1;
            m.frame.style = m.frame.doubleLine ? Qt::SolidLine : pens.at(i);
        },
        styles);
}

void AddFill(AttributeTable<ReportObject> &t)
{
    // With both spellings present, "Color" is read, as it comes first in the list. MergeAttributes
    // updates "Fill.BackColor" along with it if the two had the same text.
    t << ColorDef<ReportObject>({QStringLiteral("Color"), QStringLiteral("Fill.BackColor")}, QStringLiteral("填充颜色"),
                                [](ReportObject &m) -> auto & { return m.fill; });
}

// The text and its data binding, shared by memos, check boxes and barcodes.
void AddTextAndData(AttributeTable<ReportObject> &t)
{
    using O = ReportObject;
    // The order of the spellings is their priority: a file with both "Text" and "Memo.UTF8" is
    // read from "Text". Just the last one holds UTF-8 bytes as characters, which ReadAttributes
    // and MergeAttributes undo and redo by name; the accessor sees plain text.
    t << TextDef<O>({QStringLiteral("Text"), QStringLiteral("Memo.Text"), QStringLiteral("Memo.UTF8W"), QStringLiteral("Memo.UTF8")},
                    QStringLiteral("文本"), [](O &m) -> auto & { return m.text; })
      << TextDef<O>({QStringLiteral("DataSetName"), QStringLiteral("DataSet")}, QStringLiteral("数据集"),
                    [](O &m) -> auto & { return m.dataSetName; })
      << TextDef<O>({QStringLiteral("DataField")}, QStringLiteral("数据字段"), [](O &m) -> auto & { return m.dataField; });
}

void AddMemo(AttributeTable<ReportObject> &t)
{
    using O = ReportObject;
    // The functions below use fixed positions in this list (1 right, 2 centre, 3 block), so a
    // reordering has to be carried through to them.
    static const QStringList hNames = {QStringLiteral("haLeft"), QStringLiteral("haRight"), QStringLiteral("haCenter"), QStringLiteral("haBlock")};
    t << Def<O>(
        {QStringLiteral("HAlign")}, AttributeType::Choice, AttributeUnit::None, QStringLiteral("水平对齐"),
        [](const O &m) {
            // Justified text is a flag beside the alignment, whose horizontal part is then left.
            // It has to be tested first, or a block memo would be reported as "haLeft".
            if (m.justify)
                return hNames.at(3);
            // The vertical flags share the same value and are masked off before comparing.
            // Anything that is neither right nor centred counts as left.
            const Qt::Alignment h = m.alignment & Qt::AlignHorizontal_Mask;
            return h == Qt::AlignRight ? hNames.at(1) : h == Qt::AlignHCenter ? hNames.at(2) : hNames.at(0);
        },
        [](O &m, const QString &v) {
            const qsizetype i = ChoiceIndex(hNames, v);
            if (i < 0)
                return;
            // Assigned for each known name, so choosing another alignment ends justification.
            m.justify = i == 3;
            const Qt::Alignment h = i == 1 ? Qt::AlignRight : i == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
            // Replaces the horizontal flags alone. VAlign does the same for its half, so the two
            // attributes can be applied in either order: "haRight" on a left and bottom aligned
            // memo gives right and bottom.
            m.alignment = (m.alignment & ~Qt::AlignHorizontal_Mask) | h;
        },
        hNames);
    static const QStringList vNames = {QStringLiteral("vaTop"), QStringLiteral("vaBottom"), QStringLiteral("vaCenter")};
    // Matched to vNames by position. A value with none of these flags is reported as "vaTop".
    static const QList<Qt::Alignment> vValues = {Qt::AlignTop, Qt::AlignBottom, Qt::AlignVCenter};
    t << Def<O>(
        {QStringLiteral("VAlign")}, AttributeType::Choice, AttributeUnit::None, QStringLiteral("垂直对齐"),
        [](const O &m) { return vNames.value(qMax<qsizetype>(0, vValues.indexOf(m.alignment & Qt::AlignVertical_Mask))); },
        [](O &m, const QString &v) {
            const qsizetype i = ChoiceIndex(vNames, v);
            if (i >= 0)
                m.alignment = (m.alignment & ~Qt::AlignVertical_Mask) | vValues.at(i);
        },
        vNames);
    // Rotation is brought into 0 to 359. The remainder keeps the sign in C++, hence the added
    // turn: -90 becomes 270, 450 becomes 90, and unreadable text gives 0. The entries built with
    // ChoiceDef need their names and enum values in the same order.
    t << BoolDef<O>({QStringLiteral("WordWrap")}, QStringLiteral("自动换行"), [](O &m) -> auto & { return m.wordWrap; })
      << Def<O>({QStringLiteral("Rotation")}, AttributeType::Integer, AttributeUnit::Degree, QStringLiteral("旋转"),
                [](const O &m) { return QString::number(m.rotation); },
                [](O &m, const QString &v) { m.rotation = (ParseInteger(v, 0) % 360 + 360) % 360; })
      << ChoiceDef<O, DisplayFormat::Kind>(
             {QStringLiteral("DisplayFormat.Kind")}, QStringLiteral("格式类型"),
             {QStringLiteral("fkText"), QStringLiteral("fkNumeric"), QStringLiteral("fkDateTime"), QStringLiteral("fkBoolean")},
             {DisplayFormat::Kind::Text, DisplayFormat::Kind::Numeric, DisplayFormat::Kind::DateTime, DisplayFormat::Kind::Boolean},
             [](O &m) -> auto & { return m.displayFormat.kind; })
      << TextDef<O>({QStringLiteral("DisplayFormat.FormatStr")}, QStringLiteral("显示格式"),
                    [](O &m) -> auto & { return m.displayFormat.formatStr; })
      << TextDef<O>({QStringLiteral("DisplayFormat.DecimalSeparator")}, QStringLiteral("小数点"),
                    [](O &m) -> auto & { return m.displayFormat.decimalSeparator; })
      << NumberDef<O>({QStringLiteral("GapX")}, AttributeUnit::Pixel, QStringLiteral("左右边距"), [](O &m) -> auto & { return m.gapX; })
      << NumberDef<O>({QStringLiteral("GapY")}, AttributeUnit::Pixel, QStringLiteral("上下边距"), [](O &m) -> auto & { return m.gapY; })
      << NumberDef<O>({QStringLiteral("LineSpacing")}, AttributeUnit::Pixel, QStringLiteral("行距"),
                      [](O &m) -> auto & { return m.lineSpacing; })
      << ChoiceDef<O, StretchMode>({QStringLiteral("StretchMode")}, QStringLiteral("伸展方式"),
                                   {QStringLiteral("smDontStretch"), QStringLiteral("smActualHeight"), QStringLiteral("smMaxHeight")},
                                   {StretchMode::None, StretchMode::ActualHeight, StretchMode::MaxHeight},
                                   [](O &m) -> auto & { return m.stretchMode; })
      << BoolDef<O>({QStringLiteral("AllowExpressions")}, QStringLiteral("允许表达式"),
                    [](O &m) -> auto & { return m.allowExpressions; })
      << TextDef<O>({QStringLiteral("ExpressionDelimiters")}, QStringLiteral("表达式括号"), [](O &m) -> auto & { return m.brackets; });
}

// Collects the entries for one kind of object: name, place, visibility, font and frame for all
// kinds, then what is particular to this one. An attribute without an entry here does not reach
// the model, and MergeAttributes leaves it in the list as it was read.
AttributeTable<ReportObject> BuildObjectTable(ObjectKind kind)
{
    using O = ReportObject;
    AttributeTable<O> t;
    t << TextDef<O>({QStringLiteral("Name")}, QStringLiteral("名称"), [](O &m) -> auto & { return m.name; });
    AddGeometry(t);
    t << BoolDef<O>({QStringLiteral("Visible")}, QStringLiteral("可见"), [](O &m) -> auto & { return m.visible; });
    AddFont(t);
    AddFrame(t);
    // A line has no area, so a colour attribute found on one stays in the attribute list and sets
    // no fill.
    if (kind != ObjectKind::Line)
        AddFill(t);
    if (kind == ObjectKind::Memo || kind == ObjectKind::CheckBox || kind == ObjectKind::Barcode)
        AddTextAndData(t);
    switch (kind) {
    case ObjectKind::Memo:
        AddMemo(t);
        break;
    case ObjectKind::Line:
        t << BoolDef<O>({QStringLiteral("Diagonal")}, QStringLiteral("斜线"), [](O &m) -> auto & { return m.diagonal; });
        break;
    case ObjectKind::Shape:
        // The names and the enum values below are paired by position; a new shape needs an entry
        // in both lists at the same place.
        t << ChoiceDef<O, ShapeKind>(
            {QStringLiteral("Shape")}, QStringLiteral("形状"),
            {QStringLiteral("skRectangle"), QStringLiteral("skRoundRectangle"), QStringLiteral("skEllipse"), QStringLiteral("skTriangle"),
             QStringLiteral("skDiamond"), QStringLiteral("skDiagonal1"), QStringLiteral("skDiagonal2")},
            {ShapeKind::Rectangle, ShapeKind::RoundRectangle, ShapeKind::Ellipse, ShapeKind::Triangle, ShapeKind::Diamond,
             ShapeKind::Diagonal1, ShapeKind::Diagonal2},
            [](O &m) -> auto & { return m.shape; });
        break;
    case ObjectKind::Picture:
        // An empty picture is given as empty text, because EncodePictureData would still write the
        // class name header in front of nothing. The setter stores the bare image file without its
        // wrapper, and empty bytes when no known signature is found.
        t << Def<O>({QStringLiteral("Picture.PropData")}, AttributeType::Binary, AttributeUnit::None, QStringLiteral("图片"),
                    [](const O &m) { return m.imageData.isEmpty() ? QString() : EncodePictureData(m.imageData); },
                    [](O &m, const QString &v) { m.imageData = DecodePictureData(v); })
          << BoolDef<O>({QStringLiteral("KeepAspectRatio")}, QStringLiteral("保持比例"), [](O &m) -> auto & { return m.keepAspect; })
          << BoolDef<O>({QStringLiteral("Center")}, QStringLiteral("居中"), [](O &m) -> auto & { return m.center; })
          << BoolDef<O>({QStringLiteral("Stretched")}, QStringLiteral("拉伸"), [](O &m) -> auto & { return m.stretched; });
        break;
    case ObjectKind::CheckBox:
        // Assigns the check style through a bool: "csCross" stands for true and "csCheck" for
        // false, in the order of the two lists.
        t << BoolDef<O>({QStringLiteral("Checked")}, QStringLiteral("选中"), [](O &m) -> auto & { return m.checked; })
          << TextDef<O>({QStringLiteral("Expression")}, QStringLiteral("表达式"), [](O &m) -> auto & { return m.expression; })
          << ColorDef<O>({QStringLiteral("CheckColor")}, QStringLiteral("标记颜色"), [](O &m) -> auto & { return m.checkColor; })
          << ChoiceDef<O, bool>({QStringLiteral("CheckStyle")}, QStringLiteral("标记样式"),
                                {QStringLiteral("csCross"), QStringLiteral("csCheck")}, {true, false},
                                [](O &m) -> auto & { return m.crossStyle; });
        break;
    case ObjectKind::Barcode:
        // Uses the same `expression` member as the check box. The text comes from AddTextAndData,
        // so a barcode can carry both.
        t << TextDef<O>({QStringLiteral("BarType")}, QStringLiteral("条码类型"), [](O &m) -> auto & { return m.barType; })
          << TextDef<O>({QStringLiteral("Expression")}, QStringLiteral("表达式"), [](O &m) -> auto & { return m.expression; })
          << BoolDef<O>({QStringLiteral("ShowText")}, QStringLiteral("显示文字"), [](O &m) -> auto & { return m.showText; });
        break;
    case ObjectKind::Rich:
        // The setter keeps just the RTF document found in the payload. As long as it is not
        // edited, MergeAttributes leaves the original hexadecimal text alone, including any bytes
        // around the document.
        t << Def<O>({QStringLiteral("RichEdit.PropData")}, AttributeType::Binary, AttributeUnit::None, QStringLiteral("格式文本"),
                    [](const O &m) { return m.rtf.isEmpty() ? QString() : EncodeRichData(m.rtf); },
                    [](O &m, const QString &v) { m.rtf = DecodeRichData(v); });
        break;
    }
    return t;
}

// Entries that depend on the kind are added just where that kind uses them. For a band of another
// kind such an attribute stays in its list, and the member keeps its default: "RowCount" on a page
// footer leaves rowCount at 0.
AttributeTable<Band> BuildBandTable(BandKind kind)
{
    using B = Band;
    AttributeTable<B> t;
    t << TextDef<B>({QStringLiteral("Name")}, QStringLiteral("名称"), [](B &m) -> auto & { return m.name; });
    AddGeometry(t);
    t << BoolDef<B>({QStringLiteral("Visible")}, QStringLiteral("可见"), [](B &m) -> auto & { return m.visible; })
      << BoolDef<B>({QStringLiteral("Stretched")}, QStringLiteral("伸展"), [](B &m) -> auto & { return m.stretched; });
    if (kind == BandKind::MasterData || kind == BandKind::DetailData) {
        // Data bands accept two spellings for the data set, with "DataSetName" winning when both
        // are there. An unreadable row count becomes 0 instead of keeping the old one.
        t << TextDef<B>({QStringLiteral("DataSetName"), QStringLiteral("DataSet")}, QStringLiteral("数据集"),
                        [](B &m) -> auto & { return m.dataSetName; })
          << Def<B>({QStringLiteral("RowCount")}, AttributeType::Integer, AttributeUnit::None, QStringLiteral("行数"),
                    [](const B &m) { return QString::number(m.rowCount); },
                    [](B &m, const QString &v) { m.rowCount = ParseInteger(v, 0); });
    }
    if (kind == BandKind::PageHeader)
        t << BoolDef<B>({QStringLiteral("PrintOnFirstPage")}, QStringLiteral("首页打印"), [](B &m) -> auto & { return m.printOnFirstPage; });
    if (kind == BandKind::Header || kind == BandKind::GroupHeader)
        t << BoolDef<B>({QStringLiteral("ReprintOnNewPage")}, QStringLiteral("换页重印"), [](B &m) -> auto & { return m.reprintOnNewPage; });
    if (kind == BandKind::GroupHeader)
        t << TextDef<B>({QStringLiteral("Condition")}, QStringLiteral("分组条件"), [](B &m) -> auto & { return m.condition; });
    // Offered for all kinds of band, the child band included, so child bands can name a further
    // child.
    t << TextDef<B>({QStringLiteral("Child")}, QStringLiteral("子带"), [](B &m) -> auto & { return m.childName; });
    return t;
}

AttributeTable<ReportPageSpec> BuildPageTable()
{
    using P = ReportPageSpec;
    AttributeTable<P> t;
    // Width and height are stored as the file gives them, and the orientation does not swap them
    // here. ReportPageSpec::paperMm does that on demand: 210 by 297 with "poLandscape" gives 297
    // by 210. Paper and margins are in millimetres, unlike the pixel geometry of bands and
    // objects.
    t << TextDef<P>({QStringLiteral("Name")}, QStringLiteral("名称"), [](P &m) -> auto & { return m.name; })
      << ChoiceDef<P, bool>({QStringLiteral("Orientation")}, QStringLiteral("方向"),
                            {QStringLiteral("poPortrait"), QStringLiteral("poLandscape")}, {false, true},
                            [](P &m) -> auto & { return m.landscape; })
      << NumberDef<P>({QStringLiteral("PaperWidth")}, AttributeUnit::Millimetre, QStringLiteral("纸张宽度"),
                      [](P &m) -> auto & { return m.paperWidthMm; })
      << NumberDef<P>({QStringLiteral("PaperHeight")}, AttributeUnit::Millimetre, QStringLiteral("纸张高度"),
                      [](P &m) -> auto & { return m.paperHeightMm; })
      << Def<P>({QStringLiteral("PaperSize")}, AttributeType::Integer, AttributeUnit::None, QStringLiteral("纸张类型"),
                [](const P &m) { return QString::number(m.paperSize); },
                [](P &m, const QString &v) { m.paperSize = ParseInteger(v, m.paperSize); })
      << NumberDef<P>({QStringLiteral("LeftMargin")}, AttributeUnit::Millimetre, QStringLiteral("左边距"),
                      [](P &m) -> auto & { return m.leftMarginMm; })
      << NumberDef<P>({QStringLiteral("RightMargin")}, AttributeUnit::Millimetre, QStringLiteral("右边距"),
                      [](P &m) -> auto & { return m.rightMarginMm; })
      << NumberDef<P>({QStringLiteral("TopMargin")}, AttributeUnit::Millimetre, QStringLiteral("上边距"),
                      [](P &m) -> auto & { return m.topMarginMm; })
      << NumberDef<P>({QStringLiteral("BottomMargin")}, AttributeUnit::Millimetre, QStringLiteral("下边距"),
                      [](P &m) -> auto & { return m.bottomMarginMm; });
    return t;
}

// The spelling of an attribute present in the list, or null.
template<typename T>
const QString *PresentName(const AttributeDef<T> &def, const AttributeList &attributes)
{
    // The first spelling found wins, so the order of names in an entry decides which attribute is
    // read. The pointer refers into the entry, not into the attribute list.
    for (const QString &n : def.names) {
        if (FindAttribute(attributes, n))
            return &n;
    }
    return nullptr;
}

} // namespace

// Names are compared exactly, including letter case, and the first of several equal names is
// taken. The result points into the list, so it must not be used after the list is changed or
// gone; null means absent, which differs from present but empty.
const QString *FindAttribute(const AttributeList &attributes, const QString &name)
{
    for (const auto &a : attributes) {
        if (a.first == name)
            return &a.second;
    }
    return nullptr;
}

const AttributeTable<ReportObject> &ObjectAttributeTable(ObjectKind kind)
{
    // Built once, on the first call, and not changed afterwards, so the returned reference stays
    // valid while the program runs. C++ makes this initialisation safe when several threads arrive
    // together.
    static const QList<AttributeTable<ReportObject>> tables = [] {
        QList<AttributeTable<ReportObject>> all;
        // The order must be that of ObjectKind, because the table is picked by the number of the
        // kind. A new kind has to be added here at its own position, or lookups would return a
        // neighbour's table or run past the end.
        for (ObjectKind k : {ObjectKind::Memo, ObjectKind::Line, ObjectKind::Shape, ObjectKind::Picture, ObjectKind::CheckBox,
                             ObjectKind::Barcode, ObjectKind::Rich})
            all << BuildObjectTable(k);
        return all;
    }();
    return tables.at(int(kind));
}

const AttributeTable<Band> &BandAttributeTable(BandKind kind)
{
    static const QList<AttributeTable<Band>> tables = [] {
        QList<AttributeTable<Band>> all;
        // Walks the enum by number, so Child has to remain the last BandKind. A kind placed after
        // it would get no table and the lookup below would run out of range.
        for (int k = 0; k <= int(BandKind::Child); ++k)
            all << BuildBandTable(BandKind(k));
        return all;
    }();
    return tables.at(int(kind));
}

const AttributeTable<ReportPageSpec> &PageAttributeTable()
{
    static const AttributeTable<ReportPageSpec> table = BuildPageTable();
    return table;
}

// The starting point for an object of a given kind. ReadAttributes skips absent attributes, so
// what is set here is also what an absent attribute means: a check box without "Checked" stays
// checked, although the struct itself starts unchecked.
ReportObject DefaultObject(ObjectKind kind)
{
    ReportObject o;
    o.kind = kind;
    o.checked = kind == ObjectKind::CheckBox;
    return o;
}

template<typename T>
void ReadAttributes(const AttributeTable<T> &table, const AttributeList &attributes, T &model)
{
    // Absent attributes leave their member alone, so the model should hold its defaults
    // beforehand. The value is decoded by the spelling it was found under, before the setter sees
    // it.
    for (const AttributeDef<T> &def : table) {
        if (const QString *name = PresentName(def, attributes))
            def.set(model, FromFileSpelling(*name, *FindAttribute(attributes, *name)));
    }
}

// `asRead` has to be the model as it came out of `original`, since differences between the two
// models are what counts as an edit. A value nobody changed thus keeps its own spelling: a Left of
// "12,50" stays so, and becomes "20" once the object is moved there.
template<typename T>
AttributeList MergeAttributes(const AttributeTable<T> &table, const T &model, const T &asRead, const AttributeList &original)
{
    // Starting from a copy keeps unknown attributes and the order of all of them.
    AttributeList out = original;
    // Overwrites in place, touching the first attribute of that name as FindAttribute would, and
    // appends a name that is not there yet.
    auto put = [&](const QString &name, const QString &value) {
        for (auto &a : out) {
            if (a.first == name) {
                a.second = value;
                return;
            }
        }
        out.append({name, value});
    };
    for (const AttributeDef<T> &def : table) {
        const QString value = def.get(model);
        // Compares text as it would be written, so a numeric difference beyond 15 significant
        // digits is no change. For an absent attribute left at its default the texts agree too,
        // and nothing is added to the file.
        if (value == def.get(asRead))
            continue;
        // Looks in `original` and not in `out`, so values already replaced by this loop cannot
        // influence which spelling is chosen. The spelling that was read is kept, and def.name()
        // serves when there was none.
        const QString *readFrom = PresentName(def, original);
        const QString name = readFrom ? *readFrom : def.name();
        // Other spellings that said the same as the one read keep saying the same.
        if (readFrom) {
            // With "Color" and "Fill.BackColor" both at "255", a change to blue writes "16711680"
            // to both, so a program that reads the second spelling sees the edit as well. Had the
            // second said something else, it would be left as it is. Both texts are decoded first,
            // since "Memo.UTF8" and "Text" can spell the same words differently.
            const QString before = *FindAttribute(original, name);
            for (const QString &other : def.names) {
                const QString *text = other == name ? nullptr : FindAttribute(original, other);
                if (text && FromFileSpelling(other, *text) == FromFileSpelling(name, before))
                    put(other, ToFileSpelling(other, value));
            }
        }
        // Encoded for the spelling in use, which matters when that is "Memo.UTF8".
        put(name, ToFileSpelling(name, value));
    }
    return out;
}

// The template bodies live in this source file, so other sources can link just to the instances
// named here. Using the functions with another model type needs a line for each of them.
template void ReadAttributes(const AttributeTable<ReportObject> &, const AttributeList &, ReportObject &);
template void ReadAttributes(const AttributeTable<Band> &, const AttributeList &, Band &);
template void ReadAttributes(const AttributeTable<ReportPageSpec> &, const AttributeList &, ReportPageSpec &);
template AttributeList MergeAttributes(const AttributeTable<ReportObject> &, const ReportObject &, const ReportObject &,
                                       const AttributeList &);
template AttributeList MergeAttributes(const AttributeTable<Band> &, const Band &, const Band &, const AttributeList &);
template AttributeList MergeAttributes(const AttributeTable<ReportPageSpec> &, const ReportPageSpec &, const ReportPageSpec &,
                                       const AttributeList &);

} // namespace report
