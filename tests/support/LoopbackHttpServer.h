#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// A small HTTP server on 127.0.0.1 and a free port, serving fixed answers on a thread of its own
// until it is destroyed: the answer set for the request's path, else the one set for every path.
// It keeps the head of every request it received.
class LoopbackHttpServer
{
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        int delayMs = 0;  // waits this long before answering (a slow server)
        // When not 0, the body goes out in pieces of this many bytes with pieceDelayMs between them
        // (a slow download).
        int pieceBytes = 0;
        int pieceDelayMs = 0;
        // An HTTP/1.0 answer without Content-Length: the body ends where the connection closes, so a
        // cut body looks complete.
        bool withoutLength = false;
        QByteArray contentType = "application/json";
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    void setAnswer(const Answer &answer);
    // The answer for requests of this path ("/c/clt.ini").
    void setAnswer(const QByteArray &path, const Answer &answer);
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
    bool SendAll(int client, const QByteArray &bytes);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    Answer m_answer;
    QHash<QByteArray, Answer> m_pathAnswers;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};
