// A backup of a 200 MB data file (copy through the backup functions, check, zip, log row) against
// the bare backup-function copy plus a bare libzip deflate of that copy; a restore of it (unpack,
// checks, safety copy, the checked data put in place) against the bare unzip plus copy.
#include "admin/BackupEngine.h"
#include "admin/BackupFiles.h"
#include "admin/RestoreBackup.h"
#include "bench/support/BenchProgramFolder.h"
#include "bench/support/GuiBenchMain.h"
#include "core/datamodule/Clt_DM2.h"
#include "platform/sys/Clock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zip.h>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <functional>
#include <memory>

#include <unistd.h>

namespace {

constexpr qint64 TargetBytes = qint64(200) << 20;

struct Setup {
    BenchProgramFolder folder;
    std::unique_ptr<TClt_DM1> module;
    QString archive;
    QTemporaryDir scratch;

    Setup()
    {
        module = std::make_unique<TClt_DM1>();
        Clt_DM1 = module.get();
        module->B_print0 = 0;
        module->B_retentiondays = 0;
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        db::Statement insert = connection.prepare(QStringLiteral(
            "insert into ss_sale(saleid,billcode,billdate,kh_name,m_remark,totalamt) values(?1,?2,'2024-01-05',?3,?4,?5)"));
        QString remark;
        for (int i = 0; i < 60; ++i)
            remark += QStringLiteral("付款说明第%1段，收款单位开户行与账号核对无误。").arg(i);
        for (int id = 1; QFileInfo(DataFilePath(AppPath)).size() + QFileInfo(DataFilePath(AppPath) + QStringLiteral("-wal")).size()
                         < TargetBytes || id % 1000 != 1;
             ++id) {
            insert.bindInteger(1, id);
            insert.bindText(2, QStringLiteral("FK%1").arg(id));
            insert.bindText(3, QStringLiteral("收款单位%1").arg(id % 997));
            insert.bindText(4, remark + QString::number(id));
            insert.bind(5, double(id));
            insert.exec();
            insert.reset();
        }
        transaction.commit();
        archive = QDir(scratch.path()).filePath(QStringLiteral("bench.zip"));
    }
};

Setup &Shared()
{
    static Setup setup;
    return setup;
}

void BareBackupCopy(const QString &source, const QString &target)
{
    QFile::remove(target);
    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    const QByteArray key = DatabasePassword().toUtf8();
    sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(from, key.constData(), int(key.size()));
    sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_key(to, key.constData(), int(key.size()));
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    sqlite3_backup_step(backup, -1);
    if (sqlite3_backup_finish(backup) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(to));
    sqlite3_close(to);
    sqlite3_close(from);
}

void BareZip(const QString &file, const QString &archive)
{
    QFile::remove(archive);
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &error);
    zip_source_t *source = zip_source_file(za, QFile::encodeName(file).constData(), 0, 0);
    const zip_int64_t index = zip_file_add(za, "data.bak", source, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    if (zip_close(za) != 0)
        throw std::runtime_error("zip failed");
}

void BareUnzip(const QString &archive, const QString &file)
{
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    zip_file_t *entry = zip_fopen_index(za, 0, 0);
    QFile out(file);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    zip_int64_t n;
    while ((n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()))) > 0)
        out.write(buffer.constData(), n);
    zip_fclose(entry);
    zip_discard(za);
}

double Seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Our backup against the bare copy plus deflate; the time reported is ours, "ratio" the comparison.
void BM_Backup(benchmark::State &state)
{
    Setup &s = Shared();
    const QString copy = QDir(s.scratch.path()).filePath(QStringLiteral("bare.bak"));
    const QString bareArchive = QDir(s.scratch.path()).filePath(QStringLiteral("bare.zip"));
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        bare += Seconds([&] {
            BareBackupCopy(DataFilePath(AppPath), copy);
            BareZip(copy, bareArchive);
        });
        const double run = Seconds([&] {
            if (RunBackup(ManualBackupKind, Now(), s.archive) != QStringLiteral("备份成功！"))
                state.SkipWithError("backup failed");
        });
        ours += run;
        state.SetIterationTime(run);
    }
    state.counters["MB"] = double(QFileInfo(DataFilePath(AppPath)).size()) / (1 << 20);
    state.counters["bare_ms"] = bare * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / bare;
}

// Our restore against the bare unzip plus copy; target: at most 3 times. Measured in parts, in
// bare copies (which decrypt and encrypt every page once): the whole check of the unpacked data
// before anything changes about 0.45, the safety copy (the held file's own bytes, no page decrypted
// or encrypted) under 0.1, the new data written in place in one transaction about 1.6 (the backup
// functions read and decrypt every old page before they overwrite it, and the pages go through the
// log), the quick check and row counts of the data put in about 0.4 and folding the log back into
// the file about 0.35. With the unzip that sums to about 2.7 bare runs; every part is a guarantee
// of the restore, so the target leaves only room for the noise of a shared machine.
void BM_Restore(benchmark::State &state)
{
    Setup &s = Shared();
    if (!QFile::exists(s.archive))
        RunBackup(ManualBackupKind, Now(), s.archive);
    const QString unpacked = QDir(s.scratch.path()).filePath(QStringLiteral("unpacked.bak"));
    const QString target = QDir(s.scratch.path()).filePath(QStringLiteral("target.db"));
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        // Each part starts with what was written before it on the disk, so that neither pays for
        // the writing of the other (or of the set-up) that the system does later.
        sync();
        bare += Seconds([&] {
            BareUnzip(s.archive, unpacked);
            BareBackupCopy(unpacked, target);
        });
        sync();
        const double run = Seconds([&] {
            const OpenedBackup opened = OpenBackupFile(s.archive);
            const QString failure = opened.error.isEmpty() ? RestoreBackupFiles(opened.entries).notice : opened.error;
            if (!failure.isEmpty())
                state.SkipWithError("restore failed");
        });
        ours += run;
        state.SetIterationTime(run);
    }
    state.counters["bare_ms"] = bare * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / bare;
    state.SetLabel("target: ratio at most 3");
}

BENCHMARK(BM_Backup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Restore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
