#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A loopback server written in Python (aiosmtpd, pyftpdlib), started by a test. The script binds
// 127.0.0.1 on port 0 and prints "PORT <n>" on a line of its own once it accepts connections; the
// server ends with the object.
class PythonServer
{
public:
    PythonServer(const QString &script, const QStringList &arguments);
    ~PythonServer();
    PythonServer(const PythonServer &) = delete;
    PythonServer &operator=(const PythonServer &) = delete;

    // The port, or 0 when the server did not start (failure() says why).
    int port() const { return m_port; }
    QString failure() const { return m_failure; }

private:
    QProcess m_process;
    int m_port = 0;
    QString m_failure;
};
