/*
 * Checks how a slip export gets its file name and how the file reaches the disk. Names are built
 * from page, row and a cleaned base name; writing creates missing folders, replaces an older file
 * and reports failure as a text, with an empty text for success. The failure tests use a real
 * obstacle, a file in the folder's place and a full disk, and the latter runs in a child process
 * that answers through its exit status.
 */
#include "slips/Clt_FrxExport1File.h"

#include "tests/support/ExternalTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One A5 page with a bill number and an amount.
report::PreparedReport SlipPage(const QString &text)
{
    report::PreparedPage page;
    page.paperMm = QSizeF(210, 148);
    report::TextItem item;
    item.rectMm = QRectF(20, 20, 150, 20);
    // Without wrapping the text stays on one line, so pdftotext gives it back unbroken.
    item.wordWrap = false;
    item.text = text;
    item.font = QFont(QStringLiteral("Noto Sans CJK SC"), 14);
    page.items.append(item);
    page.items.append(report::LineItem{QPointF(20, 35), QPointF(180, 35), {}});
    return {{page}};
}

TEST(ExportFileTest, BillNumbersBecomeSafeFileNames)
{
    // Separators, reserved characters and control characters become underscores, and dots and
    // spaces at the start are dropped. For ..\..\etc this removes the first two dots only and
    // leaves _.._etc, as the later dots no longer lead the name. A name with nothing else in it
    // comes out empty.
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
    // The folder's trailing slash is not doubled, and the slash inside FK/1 must not open another
    // folder.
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
    // Runs pdftotext anew on each call, so the check after the second export reads the replaced
    // file.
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
    // A regular file stands where a folder is needed. Unlike missing permissions, this also stops
    // a test run as root.
    const QString blocker = QDir(dir.path()).filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(WriteExportFile(SlipPage(QStringLiteral("x")), report::ExportFormat::Png,
                                 QDir(blocker).filePath(QStringLiteral("1_1_x.png")))
                     .isEmpty());
}

// The disk is a tmpfs of one page, filled, mounted in a mount namespace of a child process, so a full
// disk is real and nothing of it outlives the test. Without the right to mount, the test is skipped.
TEST(ExportFileTest, AFullDiskIsToldWithTheOperatorsFileAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString path = QDir(folder).filePath(QStringLiteral("1_1_FK-1.pdf"));
    // The message must name the path that was asked for, not that of a temporary file.
    const QString expected = QStringLiteral("无法写入文件“%1”：磁盘已满！").arg(path);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The new namespace alone is not enough: where the root mount is shared, the tmpfs would
        // spread to the parent's namespace, so propagation is made private first. Status 77 tells
        // the parent to skip.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=4k") != 0)
            _exit(77);
        // One byte takes the disk's only page: nothing more fits.
        QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
        // QFile buffers writes, so without the flush the byte would not yet occupy the page.
        if (!filler.open(QIODevice::WriteOnly) || filler.write("x", 1) != 1 || !filler.flush())
            _exit(3);
        filler.close();
        const QString failure = WriteExportFile(SlipPage(QStringLiteral("付款单 FK-1")), report::ExportFormat::Pdf, path);
        if (failure != expected) {
            std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
            _exit(1);
        }
        // Hidden entries are listed too, to catch temporary files with a leading dot. The child
        // leaves through _exit, which runs no destructors, so the folder is removed by the parent
        // alone.
        _exit(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) == QStringList{QStringLiteral("filler")}
                  ? 0
                  : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only after a normal exit; a child killed by a signal fails
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no right to mount a small disk";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another message, 2: something was left on the disk, 3: no disk to fill";
}

} // namespace
