#pragma once

#include <QString>
#include <QtGlobal>

namespace net {

// What one SNTP exchange found out.
struct SntpResult {
    bool ok = false;
    // How far the server's clock is ahead of ours, in milliseconds (negative: behind).
    qint64 offsetMs = 0;
    qint64 roundTripMs = 0;
    QString error;  // why there is no usable answer, when ok is false
};

// Asks the time server at host:port once over UDP (SNTP, client mode) and waits at most timeoutMs
// for its answer. The answer is used only when it is a server's reply to this very request from a
// synchronised clock: mode 4, stratum 1 to 15, no alarm, our transmit time echoed, a non-zero
// transmit time. Never throws; safe on any thread.
SntpResult QuerySntpServer(const QString &host, quint16 port, int timeoutMs);

} // namespace net
