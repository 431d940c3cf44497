#include "slips/Clt_FrxExport1File.h"

#include "tests/support/ExternalTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One A5 page with a bill number and an amount.
report::PreparedReport SlipPage(const QString &text)
{
    report::PreparedPage page;
    page.paperMm = QSizeF(210, 148);
    report::TextItem item;
    item.rectMm = QRectF(20, 20, 150, 20);
    item.wordWrap = false;
    item.text = text;
    item.font = QFont(QStringLiteral("Noto Sans CJK SC"), 14);
    page.items.append(item);
    page.items.append(report::LineItem{QPointF(20, 35), QPointF(180, 35), {}});
    return {{page}};
}

TEST(ExportFileTest, BillNumbersBecomeSafeFileNames)
{
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("FK-20240506-0001"), QStringLiteral("FK-20240506-0001")},
        {QStringLiteral("FK/2024/01"), QStringLiteral("FK_2024_01")},
        {QStringLiteral("..\\..\\etc"), QStringLiteral("_.._etc")},
        {QStringLiteral("C:付款\t单"), QStringLiteral("C_付款_单")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {QStringLiteral("a*b?c\"d<e>f|g"), QStringLiteral("a_b_c_d_e_f_g")},
        {QStringLiteral("  ."), QString()},
    };
    for (const auto &[text, safe] : cases)
        EXPECT_EQ(SafeFileNamePart(text), safe) << text.toStdString();
}

TEST(ExportFileTest, FileNamesCarryPageRowAndBaseName)
{
    EXPECT_EQ(ExportFilePath(QStringLiteral("/x/导出打印图片/"), 2, 5, QStringLiteral("FK/1"), report::ExportFormat::Pdf),
              QStringLiteral("/x/导出打印图片/2_5_FK_1.pdf"));
    // A base name that comes out empty is replaced by the time stamp.
    const QString stamped = ExportFilePath(QStringLiteral("/x"), 1, 1, QStringLiteral(" .."), report::ExportFormat::Tiff);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/x/1_1_\\d{14}\\.tif$")).match(stamped).hasMatch()) << stamped.toStdString();
}

TEST(ExportFileTest, WritesIntoAMissingFolderAndReplacesAnExistingFileWhole)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("新建/子目录/1_1_FK-1.pdf"));
    const auto text = [&path] { return ExternalToolText(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}); };
    ASSERT_EQ(WriteExportFile(SlipPage(QStringLiteral("付款单 FK-A")), report::ExportFormat::Pdf, path), QString());
    EXPECT_TRUE(text().contains(QStringLiteral("FK-A"))) << text().toStdString();

    ASSERT_EQ(WriteExportFile(SlipPage(QStringLiteral("付款单 FK-B")), report::ExportFormat::Pdf, path), QString());
    EXPECT_TRUE(text().contains(QStringLiteral("FK-B"))) << text().toStdString();
    // Nothing of the temporary files stays behind.
    EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

TEST(ExportFileTest, AFolderThatCannotBeMadeIsAFailure)
{
    QTemporaryDir dir;
    const QString blocker = QDir(dir.path()).filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(WriteExportFile(SlipPage(QStringLiteral("x")), report::ExportFormat::Png,
                                 QDir(blocker).filePath(QStringLiteral("1_1_x.png")))
                     .isEmpty());
}

} // namespace
