/*
 * Checks that a report template survives load and save with its attributes as written, and that an
 * edit touches just the edited attribute. One parameterised suite walks the attribute tables: it
 * builds a small XML template around one attribute, loads and saves it, edits it through the
 * table's own getter and setter, and compares the parsed elements. A second suite sends
 * hand-written element forms through the same load and save, with a check on the loaded object.
 * The last test prepares a report to see such forms reach the printed items.
 */
#include "ReportTestHelpers.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportTemplateXml.h"
#include "platform/report/TemplateAttributes.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace report;

namespace {

QByteArray ImageFile(const char *format, const QColor &color)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture payload as designers write it: a length-prefixed class name, optionally the file's
// size, then the file.
QString WrappedPicture(const QByteArray &className, bool withSize, const QByteArray &file)
{
    // With class name "PNG" and a size, the bytes are 03, the three letters, four bytes of
    // little-endian file length, then the file; that header takes 16 hex digits. The length prefix
    // is one byte, so a name can have at most 255 characters.
    QByteArray out;
    out.append(char(className.size())).append(className);
    if (withSize) {
        char size[4];
        qToLittleEndian<quint32>(quint32(file.size()), size);
        out.append(size, 4);
    }
    out.append(file);
    return QString::fromLatin1(out.toHex());
}

QString ClassOfObject(ObjectKind kind)
{
    // Indexed by the enum's number, so the order must follow ObjectKind: a kind inserted in the
    // middle of the enum would shift the later names to the wrong class. ClassOfBand has the same
    // rule for BandKind.
    static const QStringList names = {"TfrxMemoView", "TfrxLineView", "TfrxShapeView", "TfrxPictureView",
                                      "TfrxCheckBoxView", "TfrxBarCodeView", "TfrxRichView"};
    return names.at(int(kind));
}

QString ClassOfBand(BandKind kind)
{
    static const QStringList names = {"TfrxReportTitle", "TfrxPageHeader", "TfrxHeader", "TfrxMasterData", "TfrxDetailData",
                                      "TfrxFooter", "TfrxReportSummary", "TfrxPageFooter", "TfrxGroupHeader",
                                      "TfrxGroupFooter", "TfrxChild"};
    return names.at(int(kind));
}

// Two values of an attribute in the file's text, both unlike what an absent attribute means.
template<typename T>
QPair<QString, QString> Samples(const AttributeDef<T> &def, const T &defaults)
{
    // The first value is loaded from the file, the second is set as the edit. The decimal comma in
    // "12,5" is a spelling that a save which reformatted numbers would change.
    switch (def.type) {
    case AttributeType::Text: return {QStringLiteral("样本 A&B \"x\""), QStringLiteral("改过")};
    case AttributeType::Number: return {QStringLiteral("12,5"), QStringLiteral("33.25")};
    case AttributeType::Integer: return {QStringLiteral("7"), QStringLiteral("12")};
    case AttributeType::Boolean: {
        // A boolean has just two values, so the edit returns to the default. With a default of
        // "True" the pair is "False", then "True", and the test still wants the attribute in the
        // saved file.
        const QString flipped = def.get(defaults) == QLatin1String("True") ? QStringLiteral("False") : QStringLiteral("True");
        return {flipped, def.get(defaults)};
    }
    case AttributeType::Color: return {QStringLiteral("4292072403"), QStringLiteral("255")};
    // Choices a, b, c give c, then b. last() needs a non-empty list; value() gives an empty string
    // when there is just one choice.
    case AttributeType::Choice: return {def.choices.last(), def.choices.value(def.choices.size() - 2)};
    case AttributeType::Binary:
        if (def.name() == QLatin1String("Picture.PropData"))
            return {WrappedPicture("TPngImage", false, ImageFile("PNG", Qt::red)),
                    WrappedPicture("TBitmap", true, ImageFile("BMP", Qt::blue))};
        return {QString::fromLatin1(QByteArray("{\\rtf1 one}").toHex()), QString::fromLatin1(QByteArray("{\\rtf1 two}").toHex())};
    }
    return {};
}

// kind is a plain integer because it stands for an ObjectKind or a BandKind depending on owner;
// page cases carry 0.
struct EntryCase {
    enum class Owner { Object, Band, Page } owner;
    int kind;
    QString attribute;
};

std::ostream &operator<<(std::ostream &os, const EntryCase &c)
{
    return os << int(c.owner) << '/' << c.kind << '/' << c.attribute.toStdString();
}

QList<EntryCase> AllEntries()
{
    QList<EntryCase> out;
    // The loops here run from 0 to the last enumerator, so a kind added after Rich or Child stays
    // uncovered until the bound moves. A new row in an existing table becomes a test case by
    // itself.
    for (int k = 0; k <= int(ObjectKind::Rich); ++k) {
        for (const auto &def : ObjectAttributeTable(ObjectKind(k)))
            out << EntryCase{EntryCase::Owner::Object, k, def.name()};
    }
    for (int k = 0; k <= int(BandKind::Child); ++k) {
        for (const auto &def : BandAttributeTable(BandKind(k)))
            out << EntryCase{EntryCase::Owner::Band, k, def.name()};
    }
    for (const auto &def : PageAttributeTable())
        out << EntryCase{EntryCase::Owner::Page, 0, def.name()};
    return out;
}

// Returns a reference into the table, which the test's getter and setter lambdas keep using, so
// the table has to outlive them.
template<typename T>
const AttributeDef<T> &DefNamed(const AttributeTable<T> &table, const QString &name)
{
    for (const auto &def : table) {
        if (def.name() == name)
            return def;
    }
    throw std::runtime_error("no such attribute");
}

// A template whose one object, band or page carries `attribute` (and its other attributes at
// their usual values).
QByteArray TemplateWith(const EntryCase &c, const QString &attribute, const QString &value)
{
    const QString attr = QStringLiteral(" %1=\"%2\"").arg(attribute, value.toHtmlEscaped());
    QString page = QStringLiteral(" Name=\"Page1\"");
    QString band = QStringLiteral(" Name=\"Band1\" Left=\"0\" Top=\"10\" Width=\"700\" Height=\"40\"");
    QString object = QStringLiteral(" Name=\"Obj1\" Left=\"1\" Top=\"2\" Width=\"100\" Height=\"20\"");
    QString bandClass = QStringLiteral("TfrxMasterData");
    QString objectClass = QStringLiteral("TfrxMemoView");
    // XML forbids two attributes of the same name on one element, so the standing one goes before
    // the new one is appended. Testing Width on a band removes Width="700" and puts the sample at
    // the end. The leading space in the pattern stops Width from matching inside a dotted name
    // such as Frame.Width, and escape() makes the dots of a name literal.
    auto strip = [&](QString &list) {
        list.remove(QRegularExpression(QStringLiteral(" %1=\"[^\"]*\"").arg(QRegularExpression::escape(attribute))));
        list += attr;
    };
    switch (c.owner) {
    case EntryCase::Owner::Page: strip(page); break;
    case EntryCase::Owner::Band:
        bandClass = ClassOfBand(BandKind(c.kind));
        strip(band);
        break;
    case EntryCase::Owner::Object:
        objectClass = ClassOfObject(ObjectKind(c.kind));
        strip(object);
        break;
    }
    // The five-argument arg() fills the places in one pass, so a percent sign inside a value is
    // not taken for a placeholder.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport><TfrxReportPage%1><%2%3><%4%5/></%2></TfrxReportPage></TfrxReport>")
        .arg(page, bandClass, band, objectClass, object)
        .toUtf8();
}

// Looks at the first element of that class and stops there, whether or not it has the attribute.
// The present flag tells an empty value from a missing one, and must point to a bool.
QString ValueIn(const QByteArray &saved, const QString &element, const QString &attribute, bool *present)
{
    for (const auto &e : reporttest::Elements(saved)) {
        if (e.first != element)
            continue;
        const QString *v = FindAttribute(e.second, attribute);
        *present = v != nullptr;
        return v ? *v : QString();
    }
    *present = false;
    return QString();
}

class AttributeEntry : public ::testing::TestWithParam<EntryCase>
{
protected:
    QString elementClass() const
    {
        const EntryCase &c = GetParam();
        return c.owner == EntryCase::Owner::Page ? QStringLiteral("TfrxReportPage")
             : c.owner == EntryCase::Owner::Band ? ClassOfBand(BandKind(c.kind))
                                                 : ClassOfObject(ObjectKind(c.kind));
    }
};

} // namespace

// Each attribute of the tables: read with an unusual value, saved untouched it comes back exactly
// as written; edited it comes back with the new value and nothing else of the element changes.
TEST_P(AttributeEntry, UntouchedStaysAndEditedIsWritten)
{
    const EntryCase &c = GetParam();
    QPair<QString, QString> samples;
    // The switch binds these to the one page, band or object of the template, so the steps after
    // it are the same for the three owners.
    std::function<QString(ReportTemplate &)> get;
    std::function<void(ReportTemplate &, const QString &)> set;
    switch (c.owner) {
    case EntryCase::Owner::Object: {
        const auto &def = DefNamed(ObjectAttributeTable(ObjectKind(c.kind)), c.attribute);
        // Booleans are flipped against the defaults of this object kind; bands and pages use a
        // freshly constructed struct instead.
        samples = Samples(def, DefaultObject(ObjectKind(c.kind)));
        get = [&def](ReportTemplate &t) { return def.get(t.pages[0].bands[0].objects[0]); };
        set = [&def](ReportTemplate &t, const QString &v) { def.set(t.pages[0].bands[0].objects[0], v); };
        break;
    }
    case EntryCase::Owner::Band: {
        const auto &def = DefNamed(BandAttributeTable(BandKind(c.kind)), c.attribute);
        samples = Samples(def, Band());
        get = [&def](ReportTemplate &t) { return def.get(t.pages[0].bands[0]); };
        set = [&def](ReportTemplate &t, const QString &v) { def.set(t.pages[0].bands[0], v); };
        break;
    }
    case EntryCase::Owner::Page: {
        const auto &def = DefNamed(PageAttributeTable(), c.attribute);
        samples = Samples(def, ReportPageSpec());
        get = [&def](ReportTemplate &t) { return def.get(t.pages[0]); };
        set = [&def](ReportTemplate &t, const QString &v) { def.set(t.pages[0], v); };
        break;
    }
    }

    const QByteArray original = TemplateWith(c, c.attribute, samples.first);
    ReportTemplate t;
    // The loader reports success with an empty string. Stopping on failure matters because get and
    // set index pages[0] and below.
    ASSERT_EQ(LoadTemplateFromData(original, t), QString()) << original.constData();
    const QByteArray saved = TemplateToData(t);
    EXPECT_EQ(reporttest::Elements(saved), reporttest::Elements(original)) << saved.constData();

    set(t, samples.second);
    // The expected value is read back from the model, not taken from the sample, so a setter that
    // stores another spelling of the same value is accepted.
    const QString edited = get(t);
    const QByteArray savedEdit = TemplateToData(t);
    ReportTemplate back;
    ASSERT_EQ(LoadTemplateFromData(savedEdit, back), QString());
    EXPECT_EQ(get(back), edited) << savedEdit.constData();
    bool present = false;
    // Presence is checked apart from the value: an omitted attribute would load as the default and
    // could satisfy the comparison above, as with a boolean set back to its default.
    ValueIn(savedEdit, elementClass(), c.attribute, &present);
    EXPECT_TRUE(present) << "an edited value goes back under its own name";
    // Everything else of the file is as it was.
    auto others = reporttest::Elements(savedEdit);
    auto before = reporttest::Elements(original);
    // The attribute is dropped from each element, not just the one under test: for Name it goes
    // from page, band and object alike. An edit that adds, drops or changes some other attribute
    // fails here.
    for (auto *list : {&others, &before}) {
        for (auto &e : *list)
            e.second.removeIf([&](const auto &a) { return a.first == c.attribute; });
    }
    EXPECT_EQ(others, before) << savedEdit.constData();
}

// Test names must be unique and free of dots. Owner and kind separate attributes shared by several
// tables; Frame.Style of the first object kind becomes 0_0_Frame_Style.
INSTANTIATE_TEST_SUITE_P(Tables, AttributeEntry, ::testing::ValuesIn(AllEntries()),
                         [](const ::testing::TestParamInfo<EntryCase> &info) {
                             QString name = QStringLiteral("%1_%2_%3")
                                                .arg(int(info.param.owner))
                                                .arg(info.param.kind)
                                                .arg(info.param.attribute);
                             name.replace(QLatin1Char('.'), QLatin1Char('_'));
                             return name.toStdString();
                         });

TEST(TemplateAttributes, EveryEntryHasCaptionAndChoicesWhereNeeded)
{
    for (int k = 0; k <= int(ObjectKind::Rich); ++k) {
        for (const auto &def : ObjectAttributeTable(ObjectKind(k))) {
            EXPECT_FALSE(def.caption.isEmpty()) << def.name().toStdString();
            // Samples depends on this rule, since it calls last() on the choices.
            EXPECT_EQ(def.type == AttributeType::Choice, !def.choices.isEmpty()) << def.name().toStdString();
        }
    }
}

// The forms other designers write that a save used to change.
struct FormCase {
    const char *name;
    QString element;       // the object element with the form
    QString attribute;     // the attribute that must come back unchanged
    std::function<void(const ReportObject &)> check;
};

class DesignerForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(DesignerForms, ReadAsMeantAndKeptOnSave)
{
    const FormCase &c = GetParam();
    // The band names its data twice: DataSetName is expected to win in the model, while DataSet
    // has to survive the save as written.
    const QByteArray original = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"P\">"
                                               "<TfrxMasterData Name=\"M\" Height=\"40\" Width=\"700\" DataSet=\"frxDBDataset1\" DataSetName=\"SQL Mestre\">%1"
                                               "</TfrxMasterData></TfrxReportPage></TfrxReport>")
                                    .arg(c.element)
                                    .toUtf8();
    ReportTemplate t;
    ASSERT_EQ(LoadTemplateFromData(original, t), QString());
    ASSERT_EQ(t.pages[0].bands[0].objects.size(), 1);
    ReportObject &o = t.pages[0].bands[0].objects[0];
    // Sees the object as loaded, before any edit. An unknown picture payload leaves imageData
    // empty here, yet the comparison below still wants its text back.
    c.check(o);
    EXPECT_EQ(t.pages[0].bands[0].dataSetName, QStringLiteral("SQL Mestre"));
    EXPECT_EQ(reporttest::Elements(TemplateToData(t)), reporttest::Elements(original));

    // Editing another attribute of the object leaves the form alone.
    o.geometry.moveLeft(o.geometry.left() + 5);
    const QByteArray saved = TemplateToData(t);
    bool presentBefore = false, presentAfter = false;
    // The move changes Left, which none of the forms contains, so the form's own attribute must
    // agree in both value and presence.
    const QString before = ValueIn(original, o.className, c.attribute, &presentBefore);
    const QString after = ValueIn(saved, o.className, c.attribute, &presentAfter);
    EXPECT_EQ(presentAfter, presentBefore);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(saved.contains("DataSet=\"frxDBDataset1\""));
}

// 4292072403 is 0xFFD3D3D3, opaque grey; -65536 is 0xFFFF0000 as a signed 32-bit number, opaque
// red. -16777201 is 0xFF00000F, which also has FF on top yet must give F0F0F0, so the top byte
// alone does not settle how to read a colour. A font height of 13.333 pixels at 96 per inch is
// 13.333 * 72 / 96, or 10 points. The JPEG header takes 30 hex digits, so the line break inserted
// at 40 falls five bytes into the image file.
INSTANTIATE_TEST_SUITE_P(
    Forms, DesignerForms,
    ::testing::Values(
        FormCase{"DoubleFrame", R"(<TfrxMemoView Name="A" Width="50" Height="20" Frame.Typ="15" Frame.Style="fsDouble"/>)",
                 "Frame.Style", [](const ReportObject &o) { EXPECT_TRUE(o.frame.doubleLine); }},
        FormCase{"DashDotDotFrame", R"(<TfrxMemoView Name="A" Width="50" Height="20" Frame.Typ="15" Frame.Style="fsDashDotDot"/>)",
                 "Frame.Style", [](const ReportObject &o) { EXPECT_EQ(o.frame.style, Qt::DashDotDotLine); }},
        FormCase{"ChoiceInOtherCase", R"(<TfrxMemoView Name="A" Width="50" Height="20" Frame.Typ="15" Frame.Style="fsdash" HAlign="HARIGHT"/>)",
                 "Frame.Style", [](const ReportObject &o) {
                     // Both values are in unusual case, so matching must ignore case while the
                     // save keeps "fsdash".
                     EXPECT_EQ(o.frame.style, Qt::DashLine);
                     EXPECT_TRUE(o.alignment & Qt::AlignRight);
                 }},
        FormCase{"MemoTextBesideText", R"(<TfrxMemoView Name="A" Width="50" Height="20" Text="new" Memo.Text="old"/>)",
                 "Memo.Text", [](const ReportObject &o) { EXPECT_EQ(o.text, QStringLiteral("new")); }},
        FormCase{"FractionalFontHeight", R"(<TfrxMemoView Name="A" Width="50" Height="20" Font.Name="宋体" Font.Height="-13.333"/>)",
                 "Font.Height", [](const ReportObject &o) { EXPECT_NEAR(o.font.pointSize(), 10.0, 0.001); }},
        FormCase{"ArgbFill", R"(<TfrxMemoView Name="A" Width="50" Height="20" Color="4292072403"/>)", "Color",
                 [](const ReportObject &o) { EXPECT_EQ(o.fill, QColor(0xD3, 0xD3, 0xD3)); }},
        FormCase{"ArgbFontColor", R"(<TfrxMemoView Name="A" Width="50" Height="20" Font.Color="-65536"/>)", "Font.Color",
                 [](const ReportObject &o) { EXPECT_EQ(o.font.color, QColor(Qt::red)); }},
        FormCase{"SystemColor", R"(<TfrxMemoView Name="A" Width="50" Height="20" Color="-16777201"/>)", "Color",
                 [](const ReportObject &o) { EXPECT_EQ(o.fill, QColor(0xF0, 0xF0, 0xF0)); }},
        FormCase{"ShortClassNamePicture",
                 QStringLiteral(R"(<TfrxPictureView Name="A" Width="50" Height="20" Picture.PropData="%1"/>)")
                     .arg(WrappedPicture("PNG", true, ImageFile("PNG", Qt::green))),
                 "Picture.PropData", [](const ReportObject &o) { EXPECT_EQ(QImage::fromData(o.imageData).pixel(1, 1), QColor(Qt::green).rgb()); }},
        FormCase{"BitmapPicture",
                 QStringLiteral(R"(<TfrxPictureView Name="A" Width="50" Height="20" Picture.PropData="%1"/>)")
                     .arg(WrappedPicture("TBitmap", true, ImageFile("BMP", Qt::green))),
                 "Picture.PropData", [](const ReportObject &o) { EXPECT_TRUE(o.imageData.startsWith("BM")); }},
        FormCase{"JpegPictureOverLines",
                 QStringLiteral(R"(<TfrxPictureView Name="A" Width="50" Height="20" Picture.PropData="%1"/>)")
                     .arg(WrappedPicture("TJPEGImage", true, ImageFile("JPEG", Qt::green)).insert(40, QLatin1String("\n  "))),
                 "Picture.PropData", [](const ReportObject &o) { EXPECT_TRUE(o.imageData.startsWith("\xFF\xD8")); }},
        FormCase{"UnknownPicturePayload", R"(<TfrxPictureView Name="A" Width="50" Height="20" Picture.PropData="0B544D65746166696C65AABBCC"/>)",
                 "Picture.PropData", [](const ReportObject &o) { EXPECT_TRUE(o.imageData.isEmpty()); }}),
    [](const ::testing::TestParamInfo<FormCase> &info) { return std::string(info.param.name); });

// What the forms mean also prints: a double frame is two lines, ARGB colours keep their hue and
// a wrapped picture is drawn.
TEST(DesignerForms, PrintAsMeant)
{
    // Frame.Typ is 8 here against 15 in the forms above, a single bit of the side mask, so the two
    // lines counted below are one side drawn double. 4294901760 is the unsigned spelling of
    // -65536.
    const QByteArray xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"P\">"
                                          "<TfrxReportTitle Name=\"T\" Width=\"700\" Height=\"100\">"
                                          "<TfrxMemoView Name=\"A\" Width=\"100\" Height=\"20\" Frame.Typ=\"8\" Frame.Style=\"fsDouble\" "
                                          "Color=\"4292072403\" Font.Color=\"4294901760\" Text=\"红字\"/>"
                                          "<TfrxPictureView Name=\"B\" Top=\"30\" Width=\"50\" Height=\"20\" Picture.PropData=\"%1\"/>"
                                          "</TfrxReportTitle></TfrxReportPage></TfrxReport>")
                                .arg(WrappedPicture("TPngImage", true, ImageFile("PNG", Qt::green)))
                                .toUtf8();
    Report report;
    // The order is load, prepare, then read the pages; both calls return an empty string on
    // success.
    ASSERT_EQ(report.loadFromData(xml), QString());
    ASSERT_EQ(report.prepare(), QString());
    const PreparedPage &page = report.prepared().pages.at(0);
    int lines = 0, images = 0;
    // Ends up with the last rectangle's fill, and stays an invalid colour if no rectangle is
    // drawn, which fails the comparison.
    QColor fill;
    for (const Item &item : page.items) {
        if (std::holds_alternative<LineItem>(item))
            ++lines;
        if (std::holds_alternative<ImageItem>(item))
            ++images;
        if (const auto *r = std::get_if<RectItem>(&item))
            fill = r->fill;
    }
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(images, 1);
    EXPECT_EQ(fill, QColor(0xD3, 0xD3, 0xD3));
    // Has to be a fatal check, because the next line dereferences the result of the same search.
    ASSERT_NE(reporttest::FindText(page, QStringLiteral("红字")), nullptr);
    EXPECT_EQ(reporttest::FindText(page, QStringLiteral("红字"))->color, QColor(Qt::red));
}
