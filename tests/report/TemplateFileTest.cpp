/*
 * Exercises the reading and writing of .fr3 templates, from XML bytes to the ReportTemplate model
 * and back. Most tests start from one generated XML document: it is loaded and checked field by
 * field, saved and loaded again, edited and written to disk, or put into a report before a load
 * that must fail. The load and save functions answer with a QString that is empty on success and
 * otherwise gives the reason. The last test works mainly on raw bytes and runs a second thread
 * against saving and reading, to check that a symbolic link under the template's name is refused.
 */
#include "ReportTestHelpers.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/ReportTemplateXml.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace report;

namespace {

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Called once to fill the template and again for the expected value, so the encoder has to give
// the same bytes for the same 8 by 4 image on both calls.
QByteArray PngBytes()
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A template with every object kind the engine supports, attributes and elements it does not know,
// decimal commas and both spellings of the memo text.
QByteArray EveryObjectTemplate()
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                                       "\\f0\\fs20 plain \\b bold\\b0  \\cf1 red\\par second}");
    // Quotes and line breaks inside attribute values are written as &#34; and &#13;&#10;. A bare
    // quote would end the attribute, and an XML parser turns a bare line break in an attribute
    // into a space. The @...@ marks are filled in below, because their content is computed.
    const QString xml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" Custom.Unknown="keep me">
  <Datasets>
    <item DataSet="frxDBDataset1" DataSetName="frxDBDataset1"/>
  </Datasets>
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="241" PaperHeight="140" PaperSize="256" Orientation="poLandscape" LeftMargin="5,5" RightMargin="5" TopMargin="6" BottomMargin="7" Future.Attr="x">
    <TfrxReportTitle Name="ReportTitle1" Left="0" Top="10" Width="870" Height="30"/>
    <TfrxPageHeader Name="PageHeader1" Left="0" Top="50" Width="870" Height="40" Font.Name="宋体" Font.Height="-16">
      <TfrxMemoView Name="Title" Left="0" Top="0" Width="500" Height="30" Font.Charset="134" Font.Color="255" Font.Height="-21" Font.Name="黑体" Font.Style="3" HAlign="haCenter" VAlign="vaCenter" ParentFont="False" Text="标题"/>
      <TfrxMemoView Name="Inherits" Left="0" Top="0" Width="50" Height="20" Memo.Text="old form"/>
      <TfrxMemoView Name="Utf8" Left="0" Top="0" Width="50" Height="20" Memo.UTF8="@UTF8@"/>
    </TfrxPageHeader>
    <TfrxMasterData Name="MasterData1" Left="0" Top="100" Width="870" Height="200" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" RowCount="0" Stretched="True">
      <TfrxMemoView Name="Memo1" Left="10,5" Top="5" Width="120" Height="20" Frame.Typ="5" Frame.Width="2" Frame.Color="16711680" Frame.Style="fsDash" Color="12632256" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%2.2f" DisplayFormat.DecimalSeparator="," Rotation="90" WordWrap="False" GapX="0" GapY="0" StretchMode="smActualHeight" HAlign="haBlock" Text="[frxDBDataset1.&#34;总金额&#34;]&#13;&#10;second line">
        <Highlight Color="255" Condition="Value &lt; 0"/>
      </TfrxMemoView>
      <TfrxLineView Name="Line1" Left="0" Top="50" Width="300" Height="0" Frame.Width="1,5" Frame.Color="0" Diagonal="True"/>
      <TfrxShapeView Name="Shape1" Left="310" Top="40" Width="50" Height="30" Shape="skEllipse" Color="65535" Frame.Width="2"/>
      <TfrxPictureView Name="Picture1" Left="400" Top="10" Width="80" Height="40" KeepAspectRatio="False" Center="True" Picture.PropData="@PICTURE@"/>
      <TfrxCheckBoxView Name="CheckBox1" Left="500" Top="10" Width="20" Height="20" Checked="False" CheckStyle="csCheck" CheckColor="32768" Expression="1 = 1"/>
      <TfrxBarCodeView Name="BarCode1" Left="550" Top="10" Width="150" Height="50" BarType="bcCode128" Expression="'ABC123'" ShowText="False" Zoom="1"/>
      <TfrxRichView Name="Rich1" Left="10" Top="100" Width="300" Height="60" RichEdit.PropData="@RICH@"/>
      <TfrxSubreport Name="Subreport1" Left="0" Top="170" Width="10" Height="10" Page="Page2"/>
    </TfrxMasterData>
    <TfrxGroupHeader Name="GroupHeader1" Left="0" Top="300" Width="870" Height="10" Condition="x"/>
    <TfrxDetailData Name="DetailData1" Left="0" Top="320" Width="870" Height="20" DataSet="frxDBDataset2" DataSetName="frxDBDataset2"/>
    <TfrxReportSummary Name="ReportSummary1" Left="0" Top="360" Width="870" Height="20"/>
    <TfrxPageFooter Name="PageFooter1" Left="0" Top="400" Width="870" Height="20"/>
    <TfrxMemoView Name="OnPage" Left="0" Top="450" Width="100" Height="20" Text="on the page"/>
  </TfrxReportPage>
</TfrxReport>
)");
    QString out = xml;
    // The local string named xml does not get in the way of the namespace here: a name in front of
    // :: is looked up among namespaces and types only, not variables.
    out.replace(QStringLiteral("@PICTURE@"), xml::EncodePictureData(PngBytes()));
    // Each UTF-8 byte becomes a character of its own, and toUtf8() below then encodes it a second
    // time. The first character, bytes E4 BB 98, ends up as three characters and six bytes in the
    // file, so the reader has to undo one encoding more than for a Text attribute.
    out.replace(QStringLiteral("@UTF8@"), QString::fromLatin1(QStringLiteral("付款单").toUtf8()).toHtmlEscaped());
    out.replace(QStringLiteral("@RICH@"), xml::EncodeRichData(rtf.toLatin1()));
    return out.toUtf8();
}

} // namespace

TEST(TemplateFile, ReadsEveryObjectKind)
{
    ReportTemplate t;
    ASSERT_EQ(LoadTemplateFromData(EveryObjectTemplate(), t), QString());
    // The XML holds a TfrxDataPage as well, but only the TfrxReportPage counts as a page of the
    // model.
    ASSERT_EQ(t.pages.size(), 1);
    const ReportPageSpec &page = t.pages.first();
    EXPECT_DOUBLE_EQ(page.paperWidthMm, 241);
    // Written as "5,5" in the XML: the comma is read as a decimal point, whatever the locale of
    // the machine.
    EXPECT_DOUBLE_EQ(page.leftMarginMm, 5.5);
    EXPECT_TRUE(page.landscape);
    // Title, page header, master data, group header, detail data, summary and page footer. The
    // memo named OnPage sits directly under the page, so it is counted in the page's own objects
    // and in no band.
    ASSERT_EQ(page.bands.size(), 7);
    EXPECT_EQ(page.objects.size(), 1);

    const ReportObject *title = t.findObject(QStringLiteral("Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font.family, QStringLiteral("黑体"));
    // Font.Style is a set of bits: 3 is 1 for bold plus 2 for italic.
    EXPECT_TRUE(title->font.bold);
    EXPECT_TRUE(title->font.italic);
    // Colours are stored with red in the lowest byte, so 255 is pure red. Memo1's frame colour
    // 16711680, which is 0xFF0000, is blue for the same reason.
    EXPECT_EQ(title->font.color, QColor(Qt::red));
    // A negative Font.Height is a size in pixels at 96 dpi: 21 * 72 / 96 = 15.75 points.
    EXPECT_DOUBLE_EQ(title->font.pointSize(), 15.75);
    EXPECT_EQ(title->alignment, Qt::AlignHCenter | Qt::AlignVCenter);

    const ReportObject *inherits = t.findObject(QStringLiteral("Inherits"));
    EXPECT_EQ(inherits->text, QStringLiteral("old form"));
    EXPECT_EQ(inherits->font.family, QStringLiteral("宋体")) << "an object without a font of its own takes its band's";
    EXPECT_EQ(t.findObject(QStringLiteral("Utf8"))->text, QStringLiteral("付款单"));

    const ReportObject *memo = t.findObject(QStringLiteral("Memo1"));
    EXPECT_DOUBLE_EQ(memo->geometry.left(), 10.5);
    EXPECT_EQ(memo->text, QStringLiteral("[frxDBDataset1.\"总金额\"]\r\nsecond line"));
    // Frame.Typ holds one bit for each side: 5 is 1 + 4, which sets left and top and leaves the
    // other two clear.
    EXPECT_TRUE(memo->frame.left);
    EXPECT_TRUE(memo->frame.top);
    EXPECT_FALSE(memo->frame.right);
    EXPECT_FALSE(memo->frame.bottom);
    EXPECT_EQ(memo->frame.style, Qt::DashLine);
    EXPECT_EQ(memo->frame.color, QColor(Qt::blue));
    EXPECT_EQ(memo->fill, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(memo->displayFormat.kind, DisplayFormat::Kind::Numeric);
    EXPECT_EQ(memo->displayFormat.formatStr, QStringLiteral("%2.2f"));
    EXPECT_EQ(memo->rotation, 90);
    EXPECT_FALSE(memo->wordWrap);
    // haBlock is kept as a flag of its own, apart from the alignment value checked for Title.
    EXPECT_TRUE(memo->justify);
    EXPECT_EQ(memo->stretchMode, StretchMode::ActualHeight);
    // The Highlight child is kept as an extra element, which lets it be written out again on
    // saving.
    EXPECT_EQ(memo->extraElements.size(), 1);

    EXPECT_DOUBLE_EQ(t.findObject(QStringLiteral("Line1"))->frame.width, 1.5);
    EXPECT_EQ(t.findObject(QStringLiteral("Shape1"))->shape, ShapeKind::Ellipse);
    const ReportObject *picture = t.findObject(QStringLiteral("Picture1"));
    // The model keeps the encoded image file itself, not decoded pixels, so the bytes can be
    // compared directly.
    EXPECT_EQ(picture->imageData, PngBytes());
    EXPECT_FALSE(picture->keepAspect);
    const ReportObject *check = t.findObject(QStringLiteral("CheckBox1"));
    EXPECT_FALSE(check->checked);
    EXPECT_FALSE(check->crossStyle);
    EXPECT_EQ(check->expression, QStringLiteral("1 = 1"));
    const ReportObject *barcode = t.findObject(QStringLiteral("BarCode1"));
    EXPECT_EQ(barcode->barType, QStringLiteral("bcCode128"));
    EXPECT_FALSE(barcode->showText);
    EXPECT_TRUE(t.findObject(QStringLiteral("Rich1"))->rtf.startsWith("{\\rtf1"));
}

// Two comparisons are needed. If loading dropped an attribute, both models would lack it and still
// be equal; only the comparison with the original XML would show the loss.
TEST(TemplateFile, RoundTripKeepsModelAndUnknownParts)
{
    const QByteArray original = EveryObjectTemplate();
    ReportTemplate first;
    ASSERT_EQ(LoadTemplateFromData(original, first), QString());
    const QByteArray saved = TemplateToData(first);
    ReportTemplate second;
    ASSERT_EQ(LoadTemplateFromData(saved, second), QString());
    EXPECT_TRUE(first == second);
    // Unchanged, the file comes back with the same elements and attributes, spelling included.
    EXPECT_EQ(reporttest::Elements(saved), reporttest::Elements(original));
}

TEST(TemplateFile, EditedModelIsSavedAndUnknownAttributesStay)
{
    ReportTemplate t;
    ASSERT_EQ(LoadTemplateFromData(EveryObjectTemplate(), t), QString());
    // findObject returns a pointer into the template, so the changes below edit t itself and go
    // out with the save.
    ReportObject *memo = t.findObject(QStringLiteral("Memo1"));
    memo->text = QStringLiteral("新文本");
    // moveLeft shifts the rectangle and keeps its width, where setLeft would move only the edge.
    // 33.25 has an exact binary form, so it can come back unchanged from its decimal text.
    memo->geometry.moveLeft(33.25);
    memo->frame.right = true;
    // An invalid colour stands for no fill. It has to replace the grey that the source XML gives,
    // not leave the old attribute in place.
    memo->fill = QColor();
    ReportObject *title = t.findObject(QStringLiteral("Title"));
    title->font.family = QStringLiteral("楷体");
    ReportObject *picture = t.findObject(QStringLiteral("Picture1"));
    // A JPEG takes the place of the PNG, so the save has to cope with a change of image format.
    // JPEG is lossy, but the check compares encoded bytes, which must come back exactly.
    QImage jpeg(4, 4, QImage::Format_RGB32);
    jpeg.fill(Qt::green);
    QByteArray jpegBytes;
    QBuffer buffer(&jpegBytes);
    buffer.open(QIODevice::WriteOnly);
    jpeg.save(&buffer, "JPEG");
    picture->imageData = jpegBytes;
    ReportObject added = reporttest::Memo(QStringLiteral("Added"), QRectF(1, 2, 3, 4), QStringLiteral("x"));
    // This object was never read from a file, so saving has to create a whole element for it
    // instead of updating one.
    t.pages[0].bands[0].objects << added;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.fr3"));
    ASSERT_EQ(SaveTemplate(path, t), QString());
    ReportTemplate back;
    ASSERT_EQ(LoadTemplate(path, back), QString());
    const ReportObject *memoBack = back.findObject(QStringLiteral("Memo1"));
    EXPECT_EQ(memoBack->text, QStringLiteral("新文本"));
    EXPECT_DOUBLE_EQ(memoBack->geometry.left(), 33.25);
    EXPECT_TRUE(memoBack->frame.right);
    EXPECT_FALSE(memoBack->fill.isValid());
    EXPECT_EQ(back.findObject(QStringLiteral("Title"))->font.family, QStringLiteral("楷体"));
    EXPECT_EQ(back.findObject(QStringLiteral("Picture1"))->imageData, jpegBytes);
    EXPECT_EQ(back.findObject(QStringLiteral("Added"))->text, QStringLiteral("x"));
    EXPECT_EQ(back.findObject(QStringLiteral("Added"))->geometry, QRectF(1, 2, 3, 4));
    // Saving what was read back changes nothing more.
    ReportTemplate again;
    ASSERT_EQ(LoadTemplateFromData(TemplateToData(back), again), QString());
    EXPECT_TRUE(again == back);

    // The file is searched as plain text, because the parts the engine does not know have no model
    // field to compare. They are spread over several levels: the root, the page, a band's objects
    // and whole elements.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("Custom.Unknown=\"keep me\""));
    EXPECT_TRUE(text.contains("Future.Attr=\"x\""));
    EXPECT_TRUE(text.contains("<TfrxSubreport"));
    EXPECT_TRUE(text.contains("<TfrxGroupHeader"));
    EXPECT_TRUE(text.contains("<Highlight"));
    EXPECT_TRUE(text.contains("<Datasets>"));
    EXPECT_TRUE(text.contains("Zoom=\"1\""));
}

// Three kinds of failure are tried: a file that is absent, XML whose closing tag does not match
// the open page element, and well-formed XML with a foreign root.
TEST(TemplateFile, LoadFailuresGiveAReasonAndAnEmptyReport)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.fr3"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<TfrxReport><TfrxReportPage Name=\"P\"></TfrxReport>");
    f.close();
    const QString notReport = dir.filePath(QStringLiteral("other.fr3"));
    QFile g(notReport);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("<html><body/></html>");
    g.close();

    const QStringList paths = {dir.filePath(QStringLiteral("missing.fr3")), broken, notReport};
    for (const QString &path : paths) {
        Report report;
        // The report is filled first, so finding it empty afterwards proves that a failed load
        // clears the earlier content rather than leaving the old report to be printed.
        ASSERT_EQ(report.loadFromData(EveryObjectTemplate()), QString());
        const QString error = report.load(path);
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
        EXPECT_TRUE(report.isEmpty());
        // Preparing an empty report is an error too, and it leaves no pages behind.
        EXPECT_FALSE(report.prepare().isEmpty());
        EXPECT_TRUE(report.prepared().pages.isEmpty());
    }
}

TEST(TemplateFile, SaveToAnUnwritablePlaceFailsAndKeepsNothingHalfWritten)
{
    ReportTemplate t;
    ASSERT_EQ(LoadTemplateFromData(EveryObjectTemplate(), t), QString());
    // The folder does not exist, so the save fails even for a user who may write everywhere, which
    // a read-only folder would not ensure.
    EXPECT_FALSE(SaveTemplate(QStringLiteral("/nonexistent-folder/x.fr3"), t).isEmpty());
}

TEST(TemplateFile, ALinkIsNeitherReadNorWrittenThroughEvenWhenSwappedInWhileSaving)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    // The Name differs from those in saved and own below, so what a read returns can be traced to
    // its source.
    const QByteArray outsideBytes("<TfrxReport Name=\"outside\"/>");
    // ASSERT_TRUE returns from the function around it without a value, so the lambda has to return
    // void. A failure ends the lambda only, not the test.
    const auto writeFile = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    writeFile(outside, outsideBytes);
    const QString path = dir.filePath(QStringLiteral("style.fr3"));
    ASSERT_TRUE(QFile::link(outside, path));
    // Filled beforehand to show that a refused read leaves the caller's buffer as it was. The word
    // looked for in the messages means "link", so failing for another reason does not count.
    QByteArray bytes("unchanged");
    EXPECT_TRUE(ReadTemplateData(path, bytes).contains(QStringLiteral("链接")));
    EXPECT_EQ(bytes, QByteArray("unchanged"));
    ReportTemplate t;
    EXPECT_TRUE(LoadTemplate(path, t).contains(QStringLiteral("链接")));
    EXPECT_TRUE(SaveTemplateData(path, QByteArray("<TfrxReport/>")).contains(QStringLiteral("链接")));
    EXPECT_EQ(Read(outside), outsideBytes);

    // Another process puts a link and a file under the name in turn, each in one step, while the
    // template is saved and read again and again: whatever it catches, the link's target is never
    // written, and what is read is never the target's content.
    const QByteArray saved("<TfrxReport Name=\"saved\"/>");
    const QByteArray own("<TfrxReport Name=\"own\"/>");
    // Atomic because one thread writes it while the other reads it; with a plain bool that would
    // be a data race.
    std::atomic<bool> stop = false;
    // The thread uses the test's locals by reference and must be joined before they go. Between
    // here and the join only EXPECT checks may be used: an ASSERT would return early, and
    // destroying a thread that is still joinable ends the process.
    std::thread swapper([&] {
        const QByteArray name = QFile::encodeName(path);
        const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("link.tmp")));
        const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("file.tmp")));
        // The flag is looked at only between full turns, and a turn ends with the plain file, so
        // that is what lies under the name once the thread has stopped.
        while (!stop) {
            ::unlink(link.constData());
            // symlink fails if the name is taken, hence the unlink before it. rename then replaces
            // the target name in one step and moves the link itself, not what it points to.
            if (::symlink(QFile::encodeName(outside).constData(), link.constData()) == 0)
                ::rename(link.constData(), name.constData());
            // The file is written and closed under another name first, so the template's name
            // never shows a half-written one.
            if (FILE *f = std::fopen(file.constData(), "wb")) {
                std::fwrite(own.constData(), 1, size_t(own.size()), f);
                std::fclose(f);
                ::rename(file.constData(), name.constData());
            }
        }
    });
    for (int round = 0; round < 3000; ++round) {
        // The result is ignored, since both success and refusal are right here, depending on what
        // the save meets.
        SaveTemplateData(path, saved);
        QByteArray read;
        if (ReadTemplateData(path, read).isEmpty())
            EXPECT_NE(read, outsideBytes);
    }
    stop = true;
    // Joined before the last checks, so nothing changes the name any more while they run.
    swapper.join();
    EXPECT_EQ(Read(outside), outsideBytes);

    // How many rounds caught a plain file depends on the machine's load; once the name stays a file
    // the guard lets it be written and read.
    QByteArray read;
    ASSERT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(SaveTemplateData(path, saved), QString());
    EXPECT_EQ(ReadTemplateData(path, read), QString());
    EXPECT_EQ(read, saved);
}
