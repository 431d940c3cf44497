/*
 * Checks that saving replaces a file completely or leaves it as it was. An empty result means
 * success, and any other text is the reason for a refusal or failure. The first test varies what
 * the writer callback returns and whether an existing file may be replaced; the second keeps the
 * target open in this process and expects refusal until it is closed.
 */
#include "platform/sys/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Read(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives a marker text, so a missing target is told apart from an
    // empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

TEST(WriteThroughTemporaryFile, TheTargetChangesOnlyWhenTheWholeFileWasWritten)
{
    const struct {
        const char *what;
        bool writeFails;
        bool replaceExisting;
        const char *result;
        const char *content;
    } cases[] = {
        {"written", false, true, "", "new"},
        {"write fails", true, true, "disk full", "old"},
        {"never over an existing file", false, false, "taken", "old"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("样式.fr3"));
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QString seenTemporary;
        const QString result = WriteThroughTemporaryFile(
            path,
            [&](const QString &temporary) {
                seenTemporary = temporary;
                QFile file(temporary);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("new");
                // The new bytes go to the temporary file even in the failing case, so only the
                // returned text can keep them off the target.
                return c.writeFails ? QStringLiteral("disk full") : QString();
            },
            QStringLiteral("taken"), c.replaceExisting);
        EXPECT_EQ(result, QString::fromUtf8(c.result)) << c.what;
        EXPECT_EQ(Read(path), QByteArray(c.content)) << c.what;
        // The temporary sits in the target's own folder; a rename within one file system can swap
        // it in as one step.
        EXPECT_EQ(QFileInfo(seenTemporary).absolutePath(), QFileInfo(path).absolutePath()) << c.what;
        EXPECT_FALSE(QFile::exists(seenTemporary)) << c.what;
        // Only the target is left. Hidden files count too, so a dot-named leftover would show.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << c.what;
    }
}

TEST(WriteThroughTemporaryFile, AFileThisProcessHoldsOpenIsNeverReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TP_datacfg13.1.db"));
    QFile held(path);
    ASSERT_TRUE(held.open(QIODevice::ReadWrite));
    held.write("live");
    // Flushed so that a read through a second handle sees the text while this one stays open.
    held.flush();
    // Another name for the same file is the same file.
    const QString link = dir.filePath(QStringLiteral("link.db"));
    ASSERT_TRUE(QFile::link(path, link));
    for (const QString &target : {path, link}) {
        EXPECT_FALSE(SaveFileAtomically(target, "replacement").isEmpty());
        EXPECT_EQ(WriteThroughTemporaryFile(
                      target,
                      [](const QString &temporary) {
                          QFile file(temporary);
                          return file.open(QIODevice::WriteOnly) && file.write("zip") == 3 ? QString()
                                                                                          : QStringLiteral("write");
                      },
                      QStringLiteral("held")),
                  QStringLiteral("held"));
    }
    EXPECT_EQ(Read(path), QByteArray("live"));
    // The file and its link, and no leftover temporary.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
    held.close();
    EXPECT_EQ(SaveFileAtomically(path, "replacement"), QString());
    EXPECT_EQ(Read(path), QByteArray("replacement"));
}
