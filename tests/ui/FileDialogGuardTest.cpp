/*
 * Checks that the file dialogs leave the program's open SQLite files alone. On POSIX, closing any
 * descriptor of a file drops all record locks the process holds on it, so a dialog that merely
 * peeks into a data file to pick an icon would silently take SQLite's locks away. The first test
 * compares the lock list before and after real dialogs are shown and watches the folder for opens;
 * the others check the starting folder and that a file held open is refused as a choice.
 */
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBoxes.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTextStream>
#include <gtest/gtest.h>

#include <functional>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The POSIX locks this process holds on the files of folder, as the descriptors it has open on them
// list them (kind, device:inode, range): what SQLite holds on its data files while its connections
// are open. Read from /proc/self/fdinfo, which lists this process's locks alone: /proc/locks lists
// every process's, and read while other processes take and drop locks (a busy machine running tests
// side by side) it can show a line twice or not at all. Reading it opens no file of folder.
QStringList OwnLocksIn(const QString &folder)
{
    // The links under /proc/self/fd name real paths, so a folder reached through a symbolic link
    // has to be resolved first or nothing would match.
    const QString canonical = QDir(folder).canonicalPath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    QStringList held;
    for (const QString &fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        // readlink adds no terminating zero, hence the explicit length below. It fails for a
        // descriptor closed since the listing, such as the one the listing itself used, and that
        // entry is skipped.
        const ssize_t length = ::readlink(QFile::encodeName(descriptors.filePath(fd)).constData(), target, sizeof target - 1);
        if (length <= 0 || QFileInfo(QFile::decodeName(QByteArray(target, int(length)))).path() != canonical)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QString &line : QString::fromLatin1(info.readAll()).split(QLatin1Char('\n'))) {
            // "lock:	1: POSIX  ADVISORY  READ 1234 fe:00:5678 128 128"
            const QStringList f = line.simplified().split(QLatin1Char(' '));
            // The sample line splits into nine fields and is kept from the fifth on, as READ 1234
            // fe:00:5678 128 128. Dropping the running number lets the same lock seen through two
            // descriptors give equal text.
            if (f.size() >= 9 && f.at(0) == u"lock:" && f.at(2) == u"POSIX")
                held << f.mid(4).join(QLatin1Char(' '));
        }
    }
    // SQLite may keep several descriptors on one file, each listing the file's locks.
    held.removeDuplicates();
    // Sorted so that two snapshots compare equal whatever the descriptor numbers were.
    held.sort();
    return held;
}

// Names of the files (not folders) in the watched folder that anyone opened since the last call.
QStringList OpenedNames(int watch)
{
    QStringList names;
    alignas(inotify_event) char buffer[64 * 1024];
    // The watch is non-blocking, so read fails once the queue is empty and the loop ends; a
    // blocking one would hang here.
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *p = buffer; p < buffer + got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            // Opening the watched folder itself gives an event without a name, and a subfolder
            // carries IN_ISDIR; listing folders is allowed.
            if (event->len > 0 && !(event->mask & IN_ISDIR))
                names << QString::fromLocal8Bit(event->name);
            // Events vary in length: len counts the name with its padding, so a 16-byte name field
            // puts the next event 32 bytes on.
            p += sizeof(inotify_event) + event->len;
        }
    }
    names.removeDuplicates();
    return names;
}

// Ready once the dialog shows folder with every entry's type known: each entry has then been
// through the icon provider, which is where a file's content would have been read.
bool ListsWholeFolder(QFileDialog *dialog, const QString &folder, int expectedRows)
{
    auto *model = dialog->findChild<QFileSystemModel *>();
    if (!model || QDir(dialog->directory()).canonicalPath() != QDir(folder).canonicalPath())
        return false;
    const QModelIndex root = model->index(folder);
    // The model fills in the background, so too few rows means it is still loading.
    if (model->rowCount(root) < expectedRows)
        return false;
    for (int row = 0; row < model->rowCount(root); ++row) {
        if (model->type(model->index(row, 0, root)).isEmpty())
            return false;
    }
    return true;
}

} // namespace

TEST(FileDialogs, ShowingTheProgramFolderOpensNoDataFileAndKeepsTheDatabaseLocks)
{
    TempProgramFolder folder;
    const QString app = folder.path();
    ASSERT_TRUE(QDir(app).mkpath(QStringLiteral("T_Zip")));
    // Live connections on all three files, as while the program runs.
    db::Connection data(DataConnDefName);
    db::Connection grid(GridCfgConnDefName);
    db::Connection update(UpdateCfgConnDefName);
    // SQLite opens a database file only when it is first needed; reading the schema forces that,
    // so the files and locks exist before the snapshot.
    for (db::Connection *connection : {&data, &grid, &update})
        connection->scalar(QStringLiteral("select count(*) from sqlite_master"));
    ASSERT_TRUE(QFileInfo::exists(DataFilePath(app) + QStringLiteral("-shm")));
    const QStringList locks = OwnLocksIn(app);
    ASSERT_FALSE(locks.isEmpty()) << "SQLite holds its shared-memory lock while a connection is open";
    // Counted after the connections are up, so the files SQLite adds beside the databases are
    // included.
    const int files = int(QDir(app).entryList(QDir::Files).size());
    const int folders = int(QDir(app).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());

    // Watching starts only now, so the opens made by the connections themselves are not recorded.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(app).constData(), IN_OPEN), 0);

    const QString all = QStringLiteral("所有文件 (*)");
    const struct {
        const char *what;
        int rows;
        std::function<QString()> open;
    } dialogs[] = {
        {"open", files + folders, [&] { return ChooseOpenFile(nullptr, QStringLiteral("打开"), app, all); }},
        {"save", files + folders,
         [&] { return ChooseSaveFile(nullptr, QStringLiteral("备份文件"), QDir(app).filePath(QStringLiteral("备份.zip")), all); }},
        {"folder", folders, [&] { return ChooseFolder(nullptr, QStringLiteral("请选择本地备份路径："), app); }},
    };
    for (const auto &dialog : dialogs) {
        ASSERT_EQ(DialogScript::installed(), nullptr);
        QStringList shown;
        const ModalWatcher<QFileDialog> watcher(
            [&](QFileDialog *window) {
                EXPECT_NE(qobject_cast<FileDialog *>(window), nullptr) << dialog.what;
                // Painted as the user sees it, icons included.
                window->grab();
                auto *model = window->findChild<QFileSystemModel *>();
                const QModelIndex root = model->index(app);
                for (int row = 0; row < model->rowCount(root); ++row)
                    shown << model->fileName(model->index(row, 0, root));
                window->reject();
            },
            [&] {
                auto *window = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                return window && ListsWholeFolder(window, app, dialog.rows);
            });
        EXPECT_EQ(dialog.open(), QString()) << dialog.what;
        EXPECT_TRUE(watcher.answered()) << dialog.what;
        // The folder dialog lists no files. For the other two this proves that the shared-memory
        // file really was listed, so the absence of opens means something.
        if (dialog.rows == files + folders) {
            EXPECT_TRUE(shown.contains(QFileInfo(DataFilePath(app)).fileName() + QStringLiteral("-shm"))) << dialog.what;
        }
        // Each call also empties the queue, so an open is reported for the dialog that caused it.
        EXPECT_EQ(OpenedNames(watch), QStringList()) << dialog.what;
    }
    ::close(watch);
    EXPECT_EQ(OwnLocksIn(app), locks);
    EXPECT_EQ(data.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
}

TEST(FileDialogs, WithoutAFolderTheyStartInTheHomeFolderNotTheWorkingOne)
{
    TempProgramFolder folder;
    const QString working = QDir::currentPath();
    // Moves the working folder away from home, so a dialog that fell back to it would show up
    // below.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const struct {
        const char *what;
        std::function<QString()> open;
        QString selected;
    } dialogs[] = {
        {"open", [] { return ChooseOpenFile(nullptr, QStringLiteral("导入样式"), QString(), QStringLiteral("*.fr3")); }, QString()},
        {"save by name",
         [] { return ChooseSaveFile(nullptr, QStringLiteral("备份文件"), QStringLiteral("13.1_张三_手动备份.zip"), QString()); },
         QStringLiteral("13.1_张三_手动备份.zip")},
    };
    for (const auto &dialog : dialogs) {
        QString directory;
        QStringList selected;
        const ModalWatcher<QFileDialog> watcher([&](QFileDialog *window) {
            directory = window->directory().absolutePath();
            selected = window->selectedFiles();
            window->reject();
        });
        EXPECT_EQ(dialog.open(), QString()) << dialog.what;
        EXPECT_TRUE(watcher.answered()) << dialog.what;
        EXPECT_EQ(directory, QDir::homePath()) << dialog.what;
        if (!dialog.selected.isEmpty()) {
            // A bare name is placed in the home folder, so the dialog reports the home path joined
            // with the name.
            EXPECT_EQ(selected, QStringList{QDir::home().filePath(dialog.selected)}) << dialog.what;
        }
    }
    // The working folder belongs to the whole process and is put back before the temporary folder
    // goes.
    QDir::setCurrent(working);
}

TEST(FileDialogs, AFileTheProgramHoldsOpenIsRefusedAsAChoice)
{
    TempProgramFolder folder;
    db::Connection data(DataConnDefName);
    data.scalar(QStringLiteral("select count(*) from sqlite_master"));
    const QString dataFile = DataFilePath(folder.path());
    const QString other = QDir(folder.path()).filePath(QStringLiteral("导入.xlsx"));
    // The unnamed QFile closes at the end of the statement, so this file exists but is not held
    // open.
    QFile(other).open(QIODevice::WriteOnly);
    const struct {
        const char *what;
        QString chosen;
        std::function<QString()> choose;
        QString expected;
    } cases[] = {
        {"open, data file", dataFile, [] { return ChooseOpenFile(nullptr, QStringLiteral("打开"), QString(), QString()); }, QString()},
        {"save, shared memory", dataFile + QStringLiteral("-shm"),
         [] { return ChooseSaveFile(nullptr, QStringLiteral("另存为"), QString(), QString()); }, QString()},
        {"open, other file", other, [] { return ChooseOpenFile(nullptr, QStringLiteral("打开"), QString(), QString()); }, other},
    };
    for (const auto &c : cases) {
        DialogScript script;
        script.answerFile(c.chosen);
        EXPECT_EQ(c.choose(), c.expected) << c.what;
        // The first recorded text, the dialog's own, is taken as it came; what is checked is that
        // a refusal adds exactly one message and an accepted choice none.
        QStringList texts{script.texts().value(0)};
        if (c.expected.isEmpty())
            texts << QStringLiteral("文件“%1”正在被本程序使用，不能选择！").arg(QDir::toNativeSeparators(c.chosen));
        EXPECT_EQ(script.texts(), texts) << c.what;
    }
}
