/*
 * Packs a folder with archive::ZipFolder, unpacks it with archive::UnzipToFolder and compares the
 * two, then feeds the unpacker archives it must refuse. Small helpers write and read the plain
 * files, while Python builds the archives whose entry names no ordinary folder would yield. A
 * refusal is checked by its kind in the result's failure field and by an error text that is not
 * empty.
 */
#include "platform/zip/ZipFolder.h"
#include "tests/support/ExternalTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates missing parent folders first. A failed ASSERT leaves only this helper, which must return
// void for it; the calling test is marked failed but goes on.
void WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// A file that cannot be opened reads like an empty one, so compare the result only with content
// that is not empty.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A zip written by Python's zipfile, which takes any entry name.
void PythonZip(const QString &path, const QStringList &names)
{
    // The first argument is the archive and the rest are entry names; each entry holds the 7 bytes
    // of "payload".
    const ToolRun run = RunPythonScript(QStringLiteral("import sys, zipfile\n"
                                                       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                       "    for n in sys.argv[2:]:\n"
                                                       "        z.writestr(n, b'payload')\n"),
                                        QStringList{path} + names);
    ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
}

} // namespace

TEST(ZipFolder, RoundTripKeepsNamesFoldersAndBytesAndReplacesTheOldArchive)
{
    QTemporaryDir source, target, out;
    QByteArray big;
    // The pattern repeats every 251 bytes, so 3,000,000 bytes shrink far below the 750,000 allowed
    // further down, and blocks of a power-of-two size that were swapped would not match.
    for (int i = 0; i < 3000000; ++i)
        big += char(i % 251);
    WriteFile(QDir(source.path()).filePath(QStringLiteral("数据.bak")), big);
    WriteFile(QDir(source.path()).filePath(QStringLiteral("Print/样式/a.fr3")), "<x/>");
    WriteFile(QDir(source.path()).filePath(QStringLiteral("Print/empty.fr3")), QByteArray());
    // A symbolic link must stay out of the archive: it is absent from the entries expected after
    // unpacking.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), QDir(source.path()).filePath(QStringLiteral("link.fr3"))));
    const QString archive = QDir(target.path()).filePath(QStringLiteral("备份.zip"));
    WriteFile(archive, "older archive");

    ASSERT_EQ(archive::ZipFolder(source.path(), archive), QString());
    // Exactly one file may remain, so a temporary file left beside the archive fails the test too.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("备份.zip")});
    EXPECT_LT(QFileInfo(archive).size(), big.size() / 4) << "entries are deflated";

    const archive::UnzipResult result = archive::UnzipToFolder(archive, out.path());
    ASSERT_EQ(result.error, QString());
    // The order counts in this comparison, and the empty file has to appear as an entry of its
    // own.
    EXPECT_EQ(result.entries, (QStringList{QStringLiteral("Print/empty.fr3"), QStringLiteral("Print/样式/a.fr3"),
                                           QStringLiteral("数据.bak")}));
    EXPECT_EQ(ReadAll(QDir(out.path()).filePath(QStringLiteral("数据.bak"))), big);
    EXPECT_EQ(ReadAll(QDir(out.path()).filePath(QStringLiteral("Print/样式/a.fr3"))), QByteArray("<x/>"));
}

TEST(ZipFolder, HostileArchivesAreRefusedBeforeAnythingIsWritten)
{
    QTemporaryDir files, out;
    // The bad name comes last in each case, since detail is compared with names.last(). In the
    // first case a good name precedes it, which shows that names are checked before the first
    // entry is written.
    const struct {
        QStringList names;
        bool isZip;
    } cases[] = {
        {{QStringLiteral("fine.fr3"), QStringLiteral("../escape.bak")}, true},
        {{QStringLiteral("a/../../escape.bak")}, true},
        {{QStringLiteral("/abs/escape.bak")}, true},
        {{QStringLiteral("C:/escape.bak")}, true},
        {{QStringLiteral("dir\\..\\escape.bak")}, true},
        {{QStringLiteral("a//b.bak")}, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString path = QDir(files.path()).filePath(QStringLiteral("hostile%1.zip").arg(++n));
        PythonZip(path, c.names);
        const archive::UnzipResult result = archive::UnzipToFolder(path, QDir(out.path()).filePath(QStringLiteral("w")));
        EXPECT_FALSE(result.error.isEmpty()) << c.names.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(int(result.failure), int(archive::UnzipResult::Failure::UnsafeName));
        EXPECT_EQ(result.detail, c.names.last());
        EXPECT_TRUE(result.isZip());
        EXPECT_TRUE(result.entries.isEmpty());
        // Looks at the parent of the target folder w: "../escape.bak" would land here, and w
        // itself must not have been created either.
        EXPECT_TRUE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
            << c.names.join(QLatin1Char(',')).toStdString();
    }

    const QString many = QDir(files.path()).filePath(QStringLiteral("many.zip"));
    PythonZip(many, {QStringLiteral("1.fr3"), QStringLiteral("2.fr3"), QStringLiteral("3.fr3")});
    archive::UnzipLimits limits;
    // Three entries against a limit of two.
    limits.maxEntries = 2;
    EXPECT_FALSE(archive::UnzipToFolder(many, out.path(), limits).error.isEmpty());
    EXPECT_EQ(int(archive::UnzipToFolder(many, out.path(), limits).failure),
              int(archive::UnzipResult::Failure::TooLarge));
    limits.maxEntries = 10;
    // Three entries of 7 bytes make 21, one more than allowed; the entry limit was raised to 10 so
    // that only the size can be the cause.
    limits.maxTotalBytes = 20;
    EXPECT_FALSE(archive::UnzipToFolder(many, out.path(), limits).error.isEmpty());
    EXPECT_EQ(int(archive::UnzipToFolder(many, out.path(), limits).failure),
              int(archive::UnzipResult::Failure::TooLarge));

    const QString text = QDir(files.path()).filePath(QStringLiteral("text.zip"));
    WriteFile(text, "this is not an archive at all, just text");
    const archive::UnzipResult notZip = archive::UnzipToFolder(text, out.path());
    EXPECT_FALSE(notZip.isZip());
    EXPECT_FALSE(notZip.error.isEmpty());
    EXPECT_EQ(int(notZip.failure), int(archive::UnzipResult::Failure::NotZip));

    // Cut short: still recognised as damaged, never a crash.
    QByteArray cut = ReadAll(many);
    // Without an archive comment, the closing record of a zip takes 22 bytes, so cutting 30
    // removes it and the last 8 bytes of the directory before it.
    cut.chop(30);
    const QString truncated = QDir(files.path()).filePath(QStringLiteral("cut.zip"));
    WriteFile(truncated, cut);
    const archive::UnzipResult cutShort = archive::UnzipToFolder(truncated, out.path());
    EXPECT_FALSE(cutShort.error.isEmpty());
    // Any kind of failure will do here, as long as the damage is not reported as success.
    EXPECT_NE(int(cutShort.failure), int(archive::UnzipResult::Failure::None));
}
