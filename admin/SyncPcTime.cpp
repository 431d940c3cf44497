/*
 * Reads the time server from the settings, asks it for the clock offset and shifts the system
 * clock by it.
 */
#include "admin/SyncPcTime.h"

#include "core/datamodule/Clt_DM2.h"
#include "platform/net/SntpClient.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/SystemClock.h"

namespace {
constexpr int AnswerTimeoutMs = 10000;
}

QString SyncPcTime()
{
    const IniFile ini(ConfigIniPath());
    QString host = ini.readString(QStringLiteral("Other"), QStringLiteral("TimeServer"), QString()).trimmed();
    if (host.isEmpty())
        host = QStringLiteral("debian.pool.ntp.org");
    const int port = ini.readInteger(QStringLiteral("Other"), QStringLiteral("TimeServerPort"), 123);
    if (port < 1 || port > 65535)
        return QStringLiteral("刷新失败！");
    // The range test above must come first: the cast would turn 65659 into 123.
    const net::SntpResult answer = net::QuerySntpServer(host, quint16(port), AnswerTimeoutMs);
    // A failed answer skips ShiftSystemClock altogether.
    if (!answer.ok || !ShiftSystemClock(answer.offsetMs))
        return QStringLiteral("刷新失败！");
    return QStringLiteral("刷新成功！");
}
