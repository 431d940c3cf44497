#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// A small HTTP server on 127.0.0.1 and a free port, serving one fixed answer to every request on a
// thread of its own until it is destroyed. It keeps the head of every request it received.
class LoopbackHttpServer
{
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        int delayMs = 0;  // waits this long before answering (a slow server)
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    void setAnswer(const Answer &answer);
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>".
    QString baseUrl() const;
    // The request heads received so far (request line and headers).
    QList<QByteArray> requests() const;

    // A port on which nothing listens.
    static int DeadPort();

private:
    void Serve();
    void Answer1(int client);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    Answer m_answer;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};
