/*
 * Hands one finished document to CUPS, or to the replacement function if SetPrintQueue has
 * installed one. Submitting and replacing share that function under one mutex. Success comes back
 * as an empty text, a refusal by CUPS as its own reason or a fixed message.
 */
#include "platform/report/PrintQueue.h"

#include <QMutex>
#include <QMutexLocker>
#include <cups/cups.h>
#include <vector>

namespace report {

namespace {

QMutex queueMutex;

std::function<QString(const PrintQueueJob &)> &ReplacedQueue()
{
    static std::function<QString(const PrintQueueJob &)> queue;
    return queue;
}

} // namespace

QString SubmitPrintJob(const PrintQueueJob &job)
{
    std::function<QString(const PrintQueueJob &)> queue;
    {
        // Only the copy is made under the lock. The function runs after its release, so it may
        // call SetPrintQueue itself without a deadlock.
        QMutexLocker lock(&queueMutex);
        queue = ReplacedQueue();
    }
    if (queue)
        return queue(job);

    const QByteArray printer = job.printer.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const QByteArray file = job.file.toLocal8Bit();
    const QByteArray title = job.title.toLocal8Bit();
    std::vector<cups_option_t> options;
    options.reserve(job.options.size());
    // The entries borrow the bytes of job.options, which outlives the call.
    for (const auto &[name, value] : job.options)
        options.push_back({const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
    const int jobId = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.constData(), file.constData(), title.constData(),
                                     int(options.size()), options.empty() ? nullptr : options.data());
    if (jobId > 0)
        return QString();
    const QString reason = QString::fromUtf8(cupsLastErrorString());
    return reason.isEmpty() ? QStringLiteral("打印服务未接受作业") : reason;
}

void SetPrintQueue(std::function<QString(const PrintQueueJob &)> queue)
{
    QMutexLocker lock(&queueMutex);
    ReplacedQueue() = std::move(queue);
}

} // namespace report
