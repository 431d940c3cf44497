#include "admin/CompactDataFile.h"

#include "core/common/ErrorLog.h"
#include "core/datamodule/Clt_DM2.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"

namespace {

void CompactInPlace()
{
    // Idle pooled connections would keep old pages alive and hold their read snapshots.
    db::CloseIdleConnections();
    db::Connection connection(DataConnDefName);
    connection.execScript(QStringLiteral("VACUUM"));
    const QString verdict = connection.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (verdict != QLatin1String("ok"))
        throw db::Error(QStringLiteral("Integrity check after compaction: ") + verdict);
    // The compacted pages still sit in the write-ahead log; moving them into the file shrinks it.
    connection.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

} // namespace

QString CompactDataFile()
{
    QString result = QStringLiteral("压缩成功！");
    try {
        CompactInPlace();
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("M_10001"), QString::fromUtf8(e.what()));
        result = QStringLiteral("压缩失败！");
    }
    if (Clt_DM1)
        Clt_DM1->BuildConnectionPool();
    return result;
}
