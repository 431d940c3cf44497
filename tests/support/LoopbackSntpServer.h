#pragma once

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>

// A time server on 127.0.0.1 and a free UDP port, answering every SNTP request on a thread of its
// own until it is destroyed. Its clock runs offsetMs ahead of this machine's; the other fields
// let a test send the replies a client must refuse.
class LoopbackSntpServer
{
public:
    struct Reply {
        qint64 offsetMs = 0;
        int mode = 4;
        int stratum = 2;
        int leap = 0;
        bool zeroTransmitTime = false;
        bool echoOrigin = true;  // false: the reply names another request
        bool silent = false;     // no reply at all
    };

    LoopbackSntpServer();
    ~LoopbackSntpServer();
    LoopbackSntpServer(const LoopbackSntpServer &) = delete;
    LoopbackSntpServer &operator=(const LoopbackSntpServer &) = delete;

    void setReply(const Reply &reply);
    quint16 port() const { return m_port; }
    int requestCount() const { return m_requests; }

private:
    void Serve();

    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    mutable std::mutex m_mutex;
    Reply m_reply;
    std::thread m_thread;
};
