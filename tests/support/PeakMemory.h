#pragma once

#include <QFile>

#include <malloc.h>

// The most the process's resident size grew by since start(), as Linux counts it (VmHWM): a bound
// on what a piece of work takes that holds in any build, the sanitizers' included.
class PeakMemory
{
public:
    PeakMemory() { start(); }

    void start()
    {
        // What earlier work freed stays resident in the heap and would hold the peak below the
        // resident size it starts from.
        malloc_trim(0);
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");  // forgets the peak so far
        m_before = StatusKilobytes("VmRSS:");
    }

    qint64 grownKilobytes() const { return StatusKilobytes("VmHWM:") - m_before; }

private:
    // A line of /proc/self/status in kB.
    static qint64 StatusKilobytes(const char *field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
        }
        return 0;
    }

    qint64 m_before = 0;
};
