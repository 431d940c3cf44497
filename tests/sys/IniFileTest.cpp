/*
 * Tests the settings file through its bytes on disk as well as through its readers. Most tests put
 * a file into a temporary folder, change or read it through IniFile, and compare the whole
 * content, so that a lost comment, a changed line break or a moved key shows. The rules under test
 * are that a read falls back to the given default, a write touches one line and leaves the others
 * byte for byte, a refused write changes nothing, and a change made by another writer is noticed.
 */
#include "platform/sys/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates and writes in place, so an existing file keeps its inode. A failed ASSERT_TRUE leaves
// only this helper; the calling test is marked as failed but runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(IniFile, MissingFileReadsAsDefaultsAndFirstWriteCreatesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("Style"), QStringLiteral("默认")),
              QStringLiteral("默认"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("Count"), 7), 7);
    EXPECT_FALSE(QFile::exists(path)) << "reading never creates the file";

    ASSERT_TRUE(ini.writeString(QStringLiteral("Bak_Cfg"), QStringLiteral("BakPath"), QStringLiteral("/数据/备份")));
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("Bak_Cfg"), QStringLiteral("BakDays"), 30));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Email_Cfg"), QStringLiteral("Host"), QStringLiteral("smtp.example")));
    // A second key joins its section, and a new section is set off by a blank line.
    EXPECT_EQ(readBytes(path), QStringLiteral("[Bak_Cfg]\nBakPath=/数据/备份\nBakDays=30\n\n[Email_Cfg]\nHost=smtp.example\n")
                                   .toUtf8());
    // A new object has nothing parsed yet, so this reads what really reached the disk.
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("Bak_Cfg"), QStringLiteral("BakPath")),
              QStringLiteral("/数据/备份"));
    EXPECT_EQ(IniFile(path).readInteger(QStringLiteral("Bak_Cfg"), QStringLiteral("BakDays")), 30);
}

TEST(IniFile, LookupIgnoresCaseAndRewriteKeepsSpellingCommentsAndOtherLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    // The file starts with a UTF-8 byte order mark and uses CRLF breaks; both must survive the
    // rewrites below.
    writeBytes(path, QByteArray("\xEF\xBB\xBF; 程序设置\r\n[Other]\r\nLastUser=张三\r\n; 打印机\r\nPrinterName=HP\r\n\r\n"
                                "[Ftp_Cfg]\r\nPort=21\r\n"));
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("OTHER"), QStringLiteral("lastuser")), QStringLiteral("张三"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("ftp_cfg"), QStringLiteral("PORT"), 0), 21);

    ASSERT_TRUE(ini.writeString(QStringLiteral("other"), QStringLiteral("LASTUSER"), QStringLiteral("李四")));
    // A new key goes after the last line of its section that is not blank, so PageSize lands under
    // PrinterName and above the blank line. It takes the CRLF of the file.
    ASSERT_TRUE(ini.writeString(QStringLiteral("OTHER"), QStringLiteral("PageSize"), QStringLiteral("50")));
    EXPECT_EQ(readBytes(path), QByteArray("\xEF\xBB\xBF; 程序设置\r\n[Other]\r\nLastUser=李四\r\n; 打印机\r\nPrinterName=HP\r\n"
                                          "PageSize=50\r\n\r\n[Ftp_Cfg]\r\nPort=21\r\n"));
}

TEST(IniFile, ValuesAreStoredVerbatim)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("config.ini")));
    // Each value would suffer from a common treatment of INI text: cutting at a semicolon,
    // removing quotes, trimming blanks, splitting at a later equals sign, or taking a backslash as
    // an escape. The last one is empty and must come back empty, not as the default.
    const QStringList values = {QStringLiteral("a,b;c"), QStringLiteral("\"quoted\""), QStringLiteral("  spaced  "),
                                QStringLiteral("x=y"), QStringLiteral("C:\\Print\\"), QString()};
    for (const QString &value : values) {
        ASSERT_TRUE(ini.writeString(QStringLiteral("Other"), QStringLiteral("Value"), value));
        EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("Value"), QStringLiteral("def")), value);
    }
}

TEST(IniFile, ReadIntegerFallsBackOnTextThatIsNoNumber)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    writeBytes(path, "[Other]\nA= 12 \nB=\nC=abc\nD=-3\n");
    IniFile ini(path);
    // Blanks around a number are ignored, though readString would keep them.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("A"), 5), 12);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("B"), 5), 5);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("C"), 5), 5);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("D"), 5), -3);
    EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("B"), QStringLiteral("def")), QString())
        << "a present empty value is a value";
}

TEST(IniFile, WriteThatCannotBeStoredFailsAndLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    writeBytes(path, "[Other]\nA=1\n");
    IniFile ini(path);
    // Each of these would be read back as something else: the break would start a new line, a=b
    // would be split at its equals sign, and the bracket would end the section name early. An
    // empty key has no name to look up.
    EXPECT_FALSE(ini.writeString(QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("two\nlines")));
    EXPECT_FALSE(ini.writeString(QStringLiteral("Other"), QStringLiteral("a=b"), QStringLiteral("1")));
    EXPECT_FALSE(ini.writeString(QStringLiteral("Oth]er"), QStringLiteral("A"), QStringLiteral("1")));
    EXPECT_FALSE(ini.writeString(QStringLiteral("Other"), QString(), QStringLiteral("1")));
    EXPECT_EQ(readBytes(path), QByteArray("[Other]\nA=1\n"));
}

TEST(IniFile, UnwritableTargetFolderGivesFalse)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath(QStringLiteral("plainfile")), "x");
    // The first target has a plain file where a folder is needed, and the second has no folder at
    // all: a write creates the file but not its folder. Both fail for root too.
    QStringList targets = {dir.filePath(QStringLiteral("plainfile/config.ini")),
                           dir.filePath(QStringLiteral("missing/config.ini"))};
    // Permission bits do not stop the super-user, so the read-only folder only counts for others.
    const QString readOnlyFolder = dir.filePath(QStringLiteral("readonly"));
    if (geteuid() != 0) {
        ASSERT_TRUE(QDir().mkpath(readOnlyFolder));
        writeBytes(readOnlyFolder + QStringLiteral("/config.ini"), "[Other]\nA=1\n");
        // The execute right stays, so the file inside can still be reached and read; only creating
        // or renaming entries in the folder is denied.
        QFile::setPermissions(readOnlyFolder, QFile::ReadOwner | QFile::ExeOwner);
        targets.append(readOnlyFolder + QStringLiteral("/config.ini"));
    }
    for (const QString &target : targets) {
        EXPECT_FALSE(IniFile(target).writeString(QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("2")))
            << qPrintable(target);
    }
    if (geteuid() != 0) {
        // The file itself is still writable, so this also shows that a write does not fall back to
        // changing it in place.
        EXPECT_EQ(readBytes(readOnlyFolder + QStringLiteral("/config.ini")), QByteArray("[Other]\nA=1\n"));
        // Gives the write right back, or QTemporaryDir could not empty the folder when the test
        // ends.
        QFile::setPermissions(readOnlyFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(IniFile, UnreadableFileIsNeverOverwritten)
{
    // Rewriting what could not be read would drop every other setting.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    // A folder at the file's path cannot be read as a file by any user, root included, so this
    // needs no check of the user id.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_FALSE(ini.writeString(QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("1")));
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inside")).isDir());
}

TEST(IniFile, RewriteReplacesTheFileAtomically)
{
    // The new text goes to a temporary file that is renamed over the old one: the inode changes and
    // nothing is left beside the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    writeBytes(path, "[Other]\nA=1\n");
    // Gives 0 when the file cannot be examined.
    const auto inodeOf = [](const QString &file) {
        struct stat info {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const auto oldInode = inodeOf(path);
    ASSERT_TRUE(IniFile(path).writeString(QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("2")));
    // The old and the temporary file exist side by side until the rename, so they cannot share an
    // inode number; a write in place would have kept the old one.
    EXPECT_NE(inodeOf(path), oldInode);
    // Hidden files are listed too, so a leftover with a leading dot would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("config.ini")});
    EXPECT_EQ(readBytes(path), QByteArray("[Other]\nA=2\n"));
}

// Four threads make 25 writes each through objects of their own, every thread in its own section.
// As a write replaces the whole file, reading, changing and renaming must happen as one step;
// otherwise a thread would put back a text that lacks the keys others had just added.
TEST(IniFile, ConcurrentWritersLoseNoChange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QList<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        threads.append(QThread::create([path, t] {
            IniFile ini(path);
            for (int i = 0; i < 25; ++i)
                ini.writeInteger(QStringLiteral("T%1").arg(t), QStringLiteral("K%1").arg(i), i);
        }));
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    // Stored values run from 0 to 24, so the default of -1 can only mean a lost key.
    IniFile ini(path);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(ini.readInteger(QStringLiteral("T%1").arg(t), QStringLiteral("K%1").arg(i), -1), i);
}

TEST(IniFile, ChangesMadeOutsideTheProgramAreSeenByTheNextRead)
{
    // Reads of an unchanged file are look-ups in what was parsed before; any change of the file
    // must still show.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    writeBytes(path, "[Other]\nA=1\n[other]\nA=9\nB=2\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger(QStringLiteral("OTHER"), QStringLiteral("a")), 1) << "the first of a repeated key counts";
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("B")), 2) << "a repeated section continues it";

    // The size stays the same, so a check of the size alone would miss this edit.
    writeBytes(path, "[Other]\nA=3\n[other]\nA=9\nB=2\n");  // same size, edited in place
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("A")), 3);

    const QString other = dir.filePath(QStringLiteral("other.ini"));
    writeBytes(other, "[Other]\nA=4\n");
    // The path now leads to another file, as it does after another program's atomic save. The
    // handle of the old content must not be trusted: B is gone with it.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("A")), 4);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("B"), -1), -1);

    // The write must build on the renamed file, not on the lines parsed before it.
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("Other"), QStringLiteral("B"), 5));
    EXPECT_EQ(IniFile(path).readInteger(QStringLiteral("Other"), QStringLiteral("B")), 5);

    // A file that vanishes must not live on in what was parsed: the read gives the default again.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("A"), -1), -1);
}

TEST(IniFile, RewriteKeepsTheBytesOfEveryOtherLineWhateverTheirEncoding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    // Written by an older program in GBK: a backup folder, a mail user, password bytes that are no
    // text at all, a Latin-1 comment, and a last line without its break.
    const QByteArray gbkFolder = QByteArray::fromHex("d7d4b6afb1b8b7ddcafdbedd");
    const QByteArray gbkName = QByteArray::fromHex("d5c5c8fd");
    // The breaks are mixed on purpose: CRLF nearly everywhere, a lone LF after the comment, and
    // none at the end. A rewrite that decoded and encoded the whole text would damage the bytes
    // that are not UTF-8.
    const QByteArray before = "[Bak_Cfg]\r\nB_path=D:\\" + gbkFolder + "\r\nB_nextdate1=2024-01-01\r\n\r\n[Email_Cfg]\r\n"
                              "E_username=" + gbkName + "\r\nE_password=\xff\xfe\x80\x81\r\n; caf\xe9\n"
                              "[Other]\r\nLastUser=\xe5\xbc\xa0\xe4\xb8\x89";
    writeBytes(path, before);
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("LastUser")), QStringLiteral("张三"));

    // Three kinds of change: a value replaced in the middle, a key added at the end of a section,
    // and the last line of the file replaced. The added line gets CRLF though the line above it
    // ends in LF, and the last line still has no break afterwards.
    const struct {
        QString section;
        QString key;
        QString value;
        QByteArray from;  // the bytes that change
        QByteArray to;
    } cases[] = {
        {QStringLiteral("Bak_Cfg"), QStringLiteral("B_nextdate1"), QStringLiteral("2024-02-02"),
         "B_nextdate1=2024-01-01\r\n", "B_nextdate1=2024-02-02\r\n"},
        {QStringLiteral("Email_Cfg"), QStringLiteral("E_port"), QStringLiteral("25"),
         "; caf\xe9\n", "; caf\xe9\nE_port=25\r\n"},
        {QStringLiteral("other"), QStringLiteral("lastuser"), QStringLiteral("李四"),
         "LastUser=\xe5\xbc\xa0\xe4\xb8\x89", "LastUser=\xe6\x9d\x8e\xe5\x9b\x9b"},
    };
    // Carries the earlier changes along, so each round compares the whole file after all the
    // writes so far.
    QByteArray expected = before;
    for (const auto &c : cases) {
        ASSERT_TRUE(ini.writeString(c.section, c.key, c.value)) << c.key.toStdString();
        const qsizetype at = expected.indexOf(c.from);
        // Stops before replace() would be given a position of -1.
        ASSERT_GE(at, 0);
        expected.replace(at, c.from.size(), c.to);
        EXPECT_EQ(readBytes(path), expected) << c.key.toStdString();
    }
    EXPECT_EQ(ini.readString(QStringLiteral("Email_Cfg"), QStringLiteral("E_port")), QStringLiteral("25"));
}

TEST(IniFile, FileOverTheSizeCapIsNeitherParsedNorRewritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QByteArray bytes = "[Other]\nMoreSoft=1\n";
    // The filler is one long comment line, so the file stays valid and reaches the cap to the
    // byte: the first two lines take 19 bytes and the filler the rest.
    bytes += QByteArray(IniFile::MaxFileSize - bytes.size(), ';');
    writeBytes(path, bytes);
    IniFile ini(path);
    EXPECT_FALSE(ini.isTooLarge()) << "a file of exactly the cap is read";
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), 0), 1);

    // One byte more is over the cap. The same object must notice it, although it has just parsed
    // the smaller file.
    bytes += ';';
    writeBytes(path, bytes);
    EXPECT_TRUE(ini.isTooLarge());
    // The default comes back, not the 1 that was read a moment ago.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), 0), 0);
    // Refused because a rewrite needs the other lines, and those of an oversized file are not
    // parsed.
    EXPECT_FALSE(ini.writeString(QStringLiteral("Other"), QStringLiteral("MoreSoft"), QStringLiteral("0")));
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_FALSE(IniFile(dir.filePath(QStringLiteral("missing.ini"))).isTooLarge());
}
