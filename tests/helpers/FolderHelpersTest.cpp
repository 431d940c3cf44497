/*
 * Runs the folder helpers on real files in temporary folders and compares what is left on disk.
 * writeFile builds the starting tree, the helper under test copies or deletes, and treeOf or
 * readFile shows the outcome. The return value is checked along with the disk, since CopyFolder
 * can report a failure and still have copied the other files. ClearTmpFolder takes its place from
 * the global AppPath, which its test redirects and restores.
 */
#include "core/common/FolderHelpers.h"
#include "core/session/Globals.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders first and replaces the content of an existing file. On failure
// ASSERT_TRUE leaves only this helper, and the test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every path below root with the content of files ("dir/" for folders, "name -> target" for links).
QStringList treeOf(const QString &root)
{
    QStringList tree;
    const QDir base(root);
    // A std::function, because the lambda has to call itself by name. Names are sorted within a
    // folder and a folder is directly followed by its content, so the result can be compared with
    // a fixed list.
    const std::function<void(const QString &)> walk = [&](const QString &folder) {
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            const QString relative = base.relativeFilePath(entry.filePath());
            // Links have to be tested first: isDir() follows them, so a link to a folder would
            // otherwise be walked and the files behind it listed as part of this tree.
            if (entry.isSymLink()) {
                tree.append(relative + QStringLiteral(" -> ") + entry.symLinkTarget());
            } else if (entry.isDir()) {
                tree.append(relative + QLatin1Char('/'));
                walk(entry.filePath());
            } else {
                tree.append(relative + QLatin1Char('=') + QString::fromUtf8(readFile(entry.filePath())));
            }
        }
    };
    walk(root);
    return tree;
}

} // namespace

TEST(FolderHelpers, CopyFolderCopiesTheWholeTreeOverwritingFiles)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Print"));
    writeFile(source + QStringLiteral("/付款单.fr3"), "new");
    writeFile(source + QStringLiteral("/.hidden"), "h");
    writeFile(source + QStringLiteral("/Sub/深/a.txt"), "a");
    QDir().mkpath(source + QStringLiteral("/Empty"));
    const QString target = dir.filePath(QStringLiteral("work/bak/Print"));
    // The old content is longer than the new, so bytes left over from it would show. kept.txt has
    // no counterpart in the source and must survive the copy.
    writeFile(target + QStringLiteral("/付款单.fr3"), "old and longer");
    writeFile(target + QStringLiteral("/kept.txt"), "k");

    EXPECT_TRUE(CopyFolder(source, target));
    EXPECT_EQ(treeOf(target), (QStringList{QStringLiteral(".hidden=h"), QStringLiteral("Empty/"), QStringLiteral("Sub/"),
                                           QStringLiteral("Sub/深/"), QStringLiteral("Sub/深/a.txt=a"),
                                           QStringLiteral("kept.txt=k"), QStringLiteral("付款单.fr3=new")}));
}

TEST(FolderHelpers, CopyFolderOfAMissingSourceDoesNothing)
{
    QTemporaryDir dir;
    // A source that does not exist counts as success, and the target folder must not be created
    // for it.
    EXPECT_TRUE(CopyFolder(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("target"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("target"))));
}

TEST(FolderHelpers, CopyFolderReportsWhatItCouldNotCopyAndCopiesTheRest)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src"));
    writeFile(source + QStringLiteral("/a.txt"), "a");
    writeFile(source + QStringLiteral("/b.txt"), "b");
    const QString target = dir.filePath(QStringLiteral("dst"));
    QDir().mkpath(target + QStringLiteral("/a.txt/inside")); // a folder where a file should go

    EXPECT_FALSE(CopyFolder(source, target));
    EXPECT_EQ(readFile(target + QStringLiteral("/b.txt")), QByteArray("b"));
}

TEST(FolderHelpers, CopyFolderIntoItsOwnSubfolderEnds)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src"));
    writeFile(source + QStringLiteral("/a.txt"), "a");
    // The target lies inside the source, so the copy must not take in its own output: copy/ ends
    // up with a.txt but without a further copy/ inside.
    EXPECT_TRUE(CopyFolder(source, source + QStringLiteral("/copy")));
    EXPECT_EQ(treeOf(source), (QStringList{QStringLiteral("a.txt=a"), QStringLiteral("copy/"), QStringLiteral("copy/a.txt=a")}));
}

TEST(FolderHelpers, EmptyFolderDeletesEverythingInsideButNotThroughLinks)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/precious.txt"), "p");
    const QString folder = dir.filePath(QStringLiteral("T_Zip"));
    writeFile(folder + QStringLiteral("/a.zip"), "z");
    writeFile(folder + QStringLiteral("/.hidden"), "h");
    writeFile(folder + QStringLiteral("/sub/deeper/b.txt"), "b");
    // Deleting must remove the link itself and not descend into it; otherwise precious.txt, which
    // lies outside the folder, would be lost.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/link")));

    EXPECT_TRUE(EmptyFolder(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(treeOf(folder), QStringList());
    EXPECT_EQ(readFile(outside + QStringLiteral("/precious.txt")), QByteArray("p"));
}

TEST(FolderHelpers, EmptyFolderWithNothingToDo)
{
    QTemporaryDir dir;
    // QDir takes an empty path for the current folder, so this case must end as a success before
    // anything is listed or deleted.
    EXPECT_TRUE(EmptyFolder(QString()));
    EXPECT_TRUE(EmptyFolder(dir.filePath(QStringLiteral("none"))));
}

TEST(FolderHelpers, ClearTmpFolderRemovesTmpAndIgnoresAMissingOne)
{
    QTemporaryDir dir;
    const QString savedAppPath = AppPath;
    AppPath = dir.path();
    writeFile(dir.filePath(QStringLiteral("keep.txt")), "k");

    EXPECT_TRUE(ClearTmpFolder());
    // Called without a Tmp folder, it reports success and leaves its neighbours alone. The same
    // list after the second call shows that Tmp itself goes, not just its content.
    EXPECT_EQ(treeOf(dir.path()), QStringList{QStringLiteral("keep.txt=k")});

    writeFile(dir.filePath(QStringLiteral("Tmp/x/y.txt")), "y");
    writeFile(dir.filePath(QStringLiteral("Tmp/z.txt")), "z");
    EXPECT_TRUE(ClearTmpFolder());
    EXPECT_EQ(treeOf(dir.path()), QStringList{QStringLiteral("keep.txt=k")});
    AppPath = savedAppPath;
}

TEST(FolderHelpers, CopyFolderKeepsTheOldFileWhenItsCopyFails)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    const QString target = dir.filePath(QStringLiteral("target"));
    writeFile(source + QStringLiteral("/data.txt"), "new");
    writeFile(source + QStringLiteral("/other.txt"), "other");
    writeFile(target + QStringLiteral("/data.txt"), "old");
    // A QTemporaryDir is private to its owner, so an ordinary user needs access to dir as well as
    // to the two folders in it. With these open, the unreadable data.txt is what makes the copy
    // fail.
    for (const QString &folder : {dir.path(), source, target})
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::Permissions(0x7777)));
    // Nobody but root may read the new file, so an ordinary user's copy of it fails.
    ASSERT_TRUE(QFile::setPermissions(source + QStringLiteral("/data.txt"), QFile::Permissions()));
    ASSERT_TRUE(QFile::setPermissions(source + QStringLiteral("/other.txt"), QFile::Permissions(0x4444)));

    // Root is not held back by permission bits, so the copy has to run as an ordinary user. The
    // lambda turns CopyFolder's false into the expected 0.
    EXPECT_EQ(RunUnprivileged([&] { return CopyFolder(source, target) ? 1 : 0; }), 0) << "the failure is reported";
    EXPECT_EQ(readFile(target + QStringLiteral("/data.txt")), "old");
    EXPECT_EQ(readFile(target + QStringLiteral("/other.txt")), "other");
    // Hidden files are counted as well, so a leftover under a dot name would be noticed; the two
    // are data.txt and other.txt.
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no partial copy is left";
}
