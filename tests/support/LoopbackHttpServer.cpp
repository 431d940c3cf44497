/*
 * Serves canned HTTP answers over plain sockets. The constructor opens the listener and starts a
 * thread that accepts one client at a time, reads its request head, picks an answer, sends it and
 * closes the connection, so a slow answer holds back the next client. Answers and recorded
 * requests are shared with the test's thread under one mutex; the stop flag is polled in every
 * waiting loop, which lets the destructor join soon.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// Returns the listening socket and stores its port, or returns -1 and leaves the port untouched.
int ListenOnLoopback(int *port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, which getsockname then reports.
    address.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0)
        return -1;
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

const char *ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    // The port is known before the thread starts, so it needs no lock afterwards.
    m_listener = ListenOnLoopback(&m_port);
    if (m_listener >= 0)
        m_thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The order matters: the thread uses the listener until it has ended, so the socket is closed
    // only after the join.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

void LoopbackHttpServer::setAnswer(const Answer &answer)
{
    std::lock_guard lock(m_mutex);
    m_answer = answer;
}

void LoopbackHttpServer::setAnswer(const QByteArray &path, const Answer &answer)
{
    std::lock_guard lock(m_mutex);
    m_pathAnswers.insert(path, answer);
}

QString LoopbackHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QList<QByteArray> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int LoopbackHttpServer::DeadPort()
{
    // Closing the socket again leaves a port number that was free a moment ago; the result is 0 if
    // none could be opened.
    int port = 0;
    const int fd = ListenOnLoopback(&port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

void LoopbackHttpServer::Serve()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The short timeout makes the loop look at the stop flag about every 50 ms even when no
        // client comes.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        Answer1(client);
        ::close(client);
    }
}

void LoopbackHttpServer::Answer1(int client)
{
    QByteArray head;
    char buffer[4096];
    // The head may arrive in several parts, so reading goes on until the blank line that ends it.
    while (!head.contains("\r\n\r\n") && !m_stop) {
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, 50) <= 0)
            continue;
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        head.append(buffer, got);
    }
    Answer answer;
    {
        // The answer is copied under the lock and sent after it is released, so a delay does not
        // block setAnswer or requests.
        std::lock_guard lock(m_mutex);
        m_requests << head.left(head.indexOf("\r\n\r\n"));
        // "GET /c/clt.ini HTTP/1.1" splits at the blanks and gives "/c/clt.ini"; a query would be
        // part of the key.
        const QByteArray path = head.left(head.indexOf("\r\n")).split(' ').value(1);
        answer = m_pathAnswers.value(path, m_answer);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.delayMs);
    while (std::chrono::steady_clock::now() < until && !m_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const QByteArray length = answer.withoutLength
                                  ? QByteArray()
                                  : "\r\nContent-Length: " + QByteArray::number(answer.body.size());
    const QByteArray head1 = (answer.withoutLength ? "HTTP/1.0 " : "HTTP/1.1 ") + QByteArray::number(answer.status) + ' '
                             + ReasonPhrase(answer.status) + "\r\nContent-Type: " + answer.contentType + length
                             + "\r\nConnection: close\r\n\r\n";
    if (answer.pieceBytes <= 0) {
        SendAll(client, head1 + answer.body);
        return;
    }
    if (!SendAll(client, head1))
        return;
    // A body of 10 bytes in pieces of 4 goes out as 4, 4 and 2, with a pause after each.
    for (qsizetype at = 0; at < answer.body.size() && !m_stop; at += answer.pieceBytes) {
        if (!SendAll(client, answer.body.mid(at, answer.pieceBytes)))
            return;  // the client hung up
        std::this_thread::sleep_for(std::chrono::milliseconds(answer.pieceDelayMs));
    }
}

bool LoopbackHttpServer::SendAll(int client, const QByteArray &bytes)
{
    // send may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns a
    // closed connection into an error return instead of a signal that would end the test program.
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t done = ::send(client, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (done <= 0)
            return false;
        sent += done;
    }
    return true;
}
