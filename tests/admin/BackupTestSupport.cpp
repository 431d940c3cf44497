/*
 * Gives the backup tests a program folder with an operator and a data module, and helpers that
 * fill, count and copy its data file. SetUp must run before code that reads settings through the
 * global Clt_DM1, which it points at the fixture's module. Zips are read and written by Python's
 * zipfile, independently of the program's own zip code.
 */
#include "tests/admin/BackupTestSupport.h"

#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseCopy.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/OlderDataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

void BackupTest::SetUp()
{
    folder.setOperator(QStringLiteral("张三"), true);
    module = std::make_unique<TClt_DM1>();
    Clt_DM1 = module.get();
}

void BackupTest::TearDown()
{
    // Ends the module while the temporary folder still exists; gtest calls TearDown before it
    // destroys the fixture and its members.
    module.reset();
}

QString BackupTest::appFile(const QString &relative) const
{
    return QDir(AppPath).filePath(relative);
}

void BackupTest::addSlips(int count)
{
    db::Connection connection(DataConnDefName);
    for (int i = 0; i < count; ++i) {
        db::Transaction transaction(connection);
        // On an empty table max() is null and ifnull makes it 0, so the keys run 1, 2, 3. Reading
        // and inserting share one transaction; slip 1 gets FK1 and the amount 1.
        const qint64 next = connection.scalar(QStringLiteral("select ifnull(max(saleid),0)+1 from ss_sale")).toLongLong();
        connection.exec(QStringLiteral("insert into ss_sale(saleid,billcode,billdate,kh_name,totalamt) values(?1,?2,'2024-01-05',?3,?4)"),
                        {next, QStringLiteral("FK%1").arg(next), QStringLiteral("收款单位%1").arg(next), double(next)});
        transaction.commit();
    }
}

int BackupTest::liveCount(const QString &table) const
{
    db::Connection connection(DataConnDefName);
    // The table text is pasted into the SQL as it stands, so callers may add a where clause.
    return connection.scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

int BackupTest::fileCount(const QString &path, const QString &table)
{
    return db::ReadDatabaseValue(path, DatabasePassword(), QStringLiteral("select count(*) from ") + table).toInt();
}

void BackupTest::writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(data), data.size());
}

QStringList WriteArchiveOfVersion(const QString &archive, int version)
{
    QTemporaryDir folder;
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("copy.db"));
    // The older version is made on a copy, which keeps the live file current. EXPECT is used
    // because a failing ASSERT cannot return from a function that has a value to give.
    EXPECT_EQ(db::CopyDatabaseFile(DataFilePath(AppPath), copy, DatabasePassword()).message, QString());
    const QString definition = QStringLiteral("older_backup");
    db::DefineConnection(definition, {copy, DatabasePassword(), false, true});
    const QStringList removed = MakeOlderDataFile(definition, version);
    // Closed, so that the file holds all of it.
    db::ForgetConnection(definition);
    QFile file(copy);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    WriteZipWithPython(archive, {{QStringLiteral("13.1_张三_手动备份_20240105173000_data.bak"), file.readAll()}});
    return removed;
}

QString StoredDataVersion(const QString &path)
{
    const QString sql = QStringLiteral("select cfgvalues from xt_accountset where typeflag=1 and cfgkey='dbver'");
    return db::ReadDatabaseValue(path, DatabasePassword(), sql).toString();
}

bool SaidInChinese(const QString &text)
{
    // "zip" names the archive format in the system's own "备份文件不是有效的zip压缩文件！".
    static const QRegularExpression quotedOrZip(QStringLiteral("“[^”]*”|zip"));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    // remove() changes the string it is called on, hence the copy. “a.db”无法打开 leaves 无法打开 and
    // passes; FTP错误 fails, and so does ZIP in capitals, since the pattern is case-sensitive. Empty
    // text passes.
    return !QString(text).remove(quotedOrZip).contains(latin);
}

QStringList ZipEntriesSeenByPython(const QString &path)
{
    const ToolRun run = RunPythonScript(QStringLiteral(
        "import sys, zipfile\n"
        "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
        "    print('%s|%d|%d' % (i.filename, 1 if i.flag_bits & 0x800 else 0, 1 if i.compress_type == 8 else 0))\n"),
                                        {path});
    EXPECT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
    return QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void WriteZipWithPython(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    // JSON cannot hold raw bytes, so the contents travel as base64.
    QJsonArray list;
    for (const auto &entry : entries)
        list.append(QJsonArray{entry.first, QString::fromLatin1(entry.second.toBase64())});
    // The entries go in a file: a data file is larger than one argument may be.
    QTemporaryFile listFile;
    ASSERT_TRUE(listFile.open());
    const QByteArray json = QJsonDocument(list).toJson(QJsonDocument::Compact);
    ASSERT_EQ(listFile.write(json), json.size());
    // Flushed so that Python, which opens the file by name, finds the whole list; listFile stays
    // in scope until the script has ended, as its destructor deletes the file.
    ASSERT_TRUE(listFile.flush());
    const ToolRun run = RunPythonScript(QStringLiteral(
        "import sys, json, base64, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for name, data in json.load(open(sys.argv[2])):\n"
        "        z.writestr(name, base64.b64decode(data))\n"),
                                        {path, listFile.fileName()});
    ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
}
