/*
 * Runs a Python script as a child process and blocks in the constructor until the script reports
 * its port, ends, or 30 seconds pass. The destructor kills a process that still runs.
 */
#include "tests/support/PythonServer.h"

#include "tests/support/ExternalTool.h"

#include <QDeadlineTimer>

PythonServer::PythonServer(const QString &script, const QStringList &arguments)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // -u keeps Python from buffering its output, as it does on a pipe; the port line would
    // otherwise stay in the child.
    m_process.start(PythonInterpreter(), QStringList{QStringLiteral("-u"), QStringLiteral("-c"), script} + arguments);
    if (!m_process.waitForStarted(10000)) {
        m_failure = QStringLiteral("python did not start: %1").arg(m_process.errorString());
        return;
    }
    QByteArray output;
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (m_process.canReadLine() || m_process.waitForReadyRead(200)) {
            // readLine may return part of a line, so pieces gather until the line break; a
            // complete line that is not the port line is thrown away.
            output += m_process.readLine();
            if (output.startsWith("PORT ") && output.endsWith('\n')) {
                m_port = output.mid(5).trimmed().toInt();
                return;
            }
            if (output.endsWith('\n'))
                output.clear();
        }
        if (m_process.state() != QProcess::Running)
            break;
    }
    m_failure = QStringLiteral("server did not start: %1").arg(QString::fromUtf8(m_process.readAllStandardError()));
}

PythonServer::~PythonServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
