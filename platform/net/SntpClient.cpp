/*
 * Measures how far the local clock is off by exchanging one datagram with a time server.
 * QuerySntpServer stamps the request with the local time, waits for a datagram, has CheckReply
 * judge it and works out offset and round trip from four times. NTP timestamps count seconds in
 * the upper 32 bits and fractions of a second in the lower 32; ToNtp and FromNtp convert between
 * them and Unix milliseconds. The first datagram received decides: an unusable one ends the query
 * with its reason.
 */
#include "platform/net/SntpClient.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtEndian>

#include <chrono>
#include <cstring>

namespace net {
namespace {

constexpr int PacketSize = 48;
// Seconds from 1900-01-01 (the NTP epoch) to 1970-01-01.
constexpr qint64 NtpToUnixSeconds = 2208988800LL;

qint64 UnixNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The millisecond part becomes a fraction of 2^32, so 500 ms gives 2^31. Casting the seconds to 32
// bits wraps them as the wire format does.
quint64 ToNtp(qint64 unixMs)
{
    const qint64 seconds = unixMs / 1000 + NtpToUnixSeconds;
    const quint64 fraction = (quint64(unixMs % 1000) << 32) / 1000;
    return (quint64(quint32(seconds)) << 32) | fraction;
}

qint64 FromNtp(quint64 timestamp)
{
    qint64 seconds = qint64(timestamp >> 32);
    // The 32-bit seconds wrap in 2036; a time with the top bit clear lies in the next era.
    if ((seconds & 0x80000000LL) == 0)
        seconds += 0x100000000LL;
    const qint64 fractionMs = qint64(((timestamp & 0xFFFFFFFFULL) * 1000) >> 32);
    return (seconds - NtpToUnixSeconds) * 1000 + fractionMs;
}

quint64 ReadTimestamp(const unsigned char *packet, int offset)
{
    return qFromBigEndian<quint64>(packet + offset);
}

// Owns the descriptor and closes it on every way out of QuerySntpServer; -1 stands for no socket.
// Copying is barred because two owners would close the same descriptor twice.
class Socket
{
public:
    explicit Socket(int fd)
        : m_fd(fd)
    {
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// A UDP socket connected to the server, so that only its datagrams arrive.
int ConnectUdp(const QString &host, quint16 port, QString *error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    const QByteArray service = QByteArray::number(port);
    const int resolved = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found);
    if (resolved != 0) {
        *error = QStringLiteral("cannot resolve %1: %2").arg(host, QString::fromLocal8Bit(gai_strerror(resolved)));
        return -1;
    }
    int fd = -1;
    // Takes the first address that connects. For UDP this sends nothing and only fixes the peer,
    // so success does not show that a server is there.
    for (addrinfo *address = found; address && fd < 0; address = address->ai_next) {
        fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd >= 0 && ::connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0)
        *error = QStringLiteral("cannot reach %1:%2: %3").arg(host).arg(port).arg(QString::fromLocal8Bit(std::strerror(errno)));
    return fd;
}

QString CheckReply(const unsigned char *reply, qint64 length, quint64 sent)
{
    // Must come first, as the checks below read up to byte 47.
    if (length < PacketSize)
        return QStringLiteral("reply of %1 bytes is too short").arg(length);
    const int leap = reply[0] >> 6;
    const int mode = reply[0] & 0x07;
    const int stratum = reply[1];
    if (mode != 4)
        return QStringLiteral("reply in mode %1 is no server reply").arg(mode);
    if (stratum < 1 || stratum > 15)
        return QStringLiteral("server refuses or is unsynchronised (stratum %1)").arg(stratum);
    if (leap == 3)
        return QStringLiteral("server clock is unsynchronised");
    // A server copies the request's transmit time into the field at offset 24, which ties the
    // reply to this request.
    if (ReadTimestamp(reply, 24) != sent)
        return QStringLiteral("reply does not answer our request");
    if (ReadTimestamp(reply, 40) == 0)
        return QStringLiteral("reply carries no transmit time");
    return QString();
}

} // namespace

SntpResult QuerySntpServer(const QString &host, quint16 port, int timeoutMs)
{
    SntpResult result;
    Socket socket(ConnectUdp(host, port, &result.error));
    if (socket.fd() < 0)
        return result;

    unsigned char request[PacketSize] = {};
    request[0] = (0 << 6) | (4 << 3) | 3;  // no leap warning, version 4, client
    const qint64 t1 = UnixNowMs();
    const quint64 sent = ToNtp(t1);
    qToBigEndian<quint64>(sent, request + 40);
    if (::send(socket.fd(), request, sizeof request, MSG_NOSIGNAL) != qint64(sizeof request)) {
        result.error = QStringLiteral("cannot send: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }

    // The steady clock keeps the limit right even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned char reply[512];
    qint64 length = -1;
    while (length < 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Also keeps a negative time from reaching poll, which would wait without limit.
        if (left.count() <= 0) {
            result.error = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
            return result;
        }
        pollfd readable{socket.fd(), POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(left.count()));
        if (ready < 0 && errno != EINTR) {
            result.error = QString::fromLocal8Bit(std::strerror(errno));
            return result;
        }
        if (ready <= 0)
            continue;
        length = ::recv(socket.fd(), reply, sizeof reply, 0);
        if (length < 0) {
            // A refused port shows up here as ECONNREFUSED on the connected socket.
            result.error = QStringLiteral("no answer: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return result;
        }
    }
    const qint64 t4 = UnixNowMs();
    result.error = CheckReply(reply, length, sent);
    if (!result.error.isEmpty())
        return result;

    const qint64 t2 = FromNtp(ReadTimestamp(reply, 32));
    const qint64 t3 = FromNtp(ReadTimestamp(reply, 40));
    // Assumes equal travel time both ways, which cancels out in the sum. With the server 500 ms
    // ahead, 20 ms each way and 5 ms of work, t1 = 1000, t2 = 1520, t3 = 1525 and t4 = 1045 give
    // (520 + 480) / 2 = 500 and a round trip of 45 - 5 = 40.
    result.offsetMs = ((t2 - t1) + (t3 - t4)) / 2;
    result.roundTripMs = (t4 - t1) - (t3 - t2);
    result.ok = true;
    return result;
}

} // namespace net
