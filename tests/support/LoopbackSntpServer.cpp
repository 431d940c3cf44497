/*
 * Answers SNTP requests over UDP from a thread that copies the current reply settings under a
 * mutex for each request, builds a 48-byte packet and sends it back to the sender. The stop flag
 * is checked at least every 50 ms, so the destructor can join before it closes the socket.
 */
#include "tests/support/LoopbackSntpServer.h"

#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

// The upper 32 bits hold seconds since 1900, the lower 32 the fraction: 1500 ms gives 2208988801
// seconds and 0x80000000, one half. unixMs must not be negative.
quint64 NtpTimestamp(qint64 unixMs)
{
    const qint64 seconds = unixMs / 1000 + 2208988800LL;
    const quint64 fraction = (quint64(unixMs % 1000) << 32) / 1000;
    return (quint64(quint32(seconds)) << 32) | fraction;
}

qint64 UnixNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

LoopbackSntpServer::LoopbackSntpServer()
{
    m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure the port stays 0 and no thread starts, which the destructor allows for.
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return;
    socklen_t length = sizeof address;
    ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

LoopbackSntpServer::~LoopbackSntpServer()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
}

void LoopbackSntpServer::setReply(const Reply &reply)
{
    std::lock_guard lock(m_mutex);
    m_reply = reply;
}

void LoopbackSntpServer::Serve()
{
    while (!m_stop) {
        pollfd readable{m_socket, POLLIN, 0};
        if (::poll(&readable, 1, 50) <= 0)
            continue;
        unsigned char request[512];
        sockaddr_in client{};
        socklen_t clientLength = sizeof client;
        const ssize_t got = ::recvfrom(m_socket, request, sizeof request, 0, reinterpret_cast<sockaddr *>(&client), &clientLength);
        // Datagrams shorter than the 48-byte header are neither counted nor answered; silent
        // replies below are still counted.
        if (got < 48)
            continue;
        ++m_requests;
        Reply reply;
        {
            std::lock_guard lock(m_mutex);
            reply = m_reply;
        }
        if (reply.silent)
            continue;
        unsigned char answer[48] = {};
        // Leap takes the top two bits, version 4 the next three and mode the lowest three, so the
        // defaults give 0x24.
        answer[0] = static_cast<unsigned char>((reply.leap << 6) | (4 << 3) | reply.mode);
        answer[1] = static_cast<unsigned char>(reply.stratum);
        // A client matches a reply by finding its own transmit time, bytes 40 to 47, returned as
        // the origin time at byte 24; flipping some bits breaks that match.
        quint64 origin = qFromBigEndian<quint64>(request + 40);
        if (!reply.echoOrigin)
            origin ^= 0x5a5a;
        qToBigEndian<quint64>(origin, answer + 24);
        qToBigEndian<quint64>(NtpTimestamp(UnixNowMs() + reply.offsetMs), answer + 32);
        qToBigEndian<quint64>(reply.zeroTransmitTime ? 0 : NtpTimestamp(UnixNowMs() + reply.offsetMs), answer + 40);
        ::sendto(m_socket, answer, sizeof answer, 0, reinterpret_cast<sockaddr *>(&client), clientLength);
    }
}
