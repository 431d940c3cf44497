#include "core/common/ErrorLog.h"

#include "core/session/Globals.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTexts.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>

namespace {

// One lock for the whole process: every entry is written by one call with the file opened and
// closed inside it, so entries of concurrent threads never mix and the byte-order mark is written once.
QMutex errorLogMutex;

const QString rollbackMarker = QStringLiteral("自定义异常处理");

QByteArray utf16LittleEndian(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

void appendEntry(int first, int second, int third, const QString &siteCode, const QString &message)
{
    const QDateTime moment = Now();
    const QString entry = QLatin1Char('[') + moment.toString(DateTimeFormat)
                          + QStringLiteral("] [") + siteCode + QStringLiteral("] [") + QString::number(first)
                          + QLatin1Char('_') + QString::number(second) + QLatin1Char('_') + QString::number(third)
                          + QStringLiteral("] ") + message + QStringLiteral("\r\n");

    const QString folder = QDir(AppPath).filePath(QStringLiteral("ErrorLog"));
    const QString path = QDir(folder).filePath(moment.toString(DateFormat) + QStringLiteral(".txt"));

    QMutexLocker lock(&errorLogMutex);
    if (!QDir().mkpath(folder))
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    // An empty file (new, or left empty by a failed first write) gets the mark; the entry goes out
    // in the same write so a reader never sees half of it.
    QByteArray bytes;
    if (file.size() == 0)
        bytes = QByteArrayLiteral("\xFF\xFE");
    bytes += utf16LittleEndian(entry);
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 chunk = file.write(bytes.constData() + written, bytes.size() - written);
        if (chunk <= 0)
            return;
        written += chunk;
    }
}

} // namespace

void WriteErrorLog(int first, int second, int third, const QString &siteCode, const QString &message)
{
    if (message == rollbackMarker)
        return;
    try {
        appendEntry(first, second, third, siteCode, message);
    } catch (...) {
        // The log is the last resort for failures; a failure of the log itself has nowhere to go.
    }
}
