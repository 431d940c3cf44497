#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// Hands finished documents to the system's printing service (CUPS), the way its own "lp" does.
namespace report {

struct PrintQueueJob {
    QString printer;    // the queue's name; an instance suffix ("/draft") is dropped, as lp does
    QString title;      // the job's name in the queue
    QString file;       // a finished document the service reads while the job is handed over
    QList<QPair<QByteArray, QByteArray>> options;  // job options (media, copies, sides...), in order
};

// Submits job; an empty text when the service took it, else the service's reason.
[[nodiscard]] QString SubmitPrintJob(const PrintQueueJob &job);

// Tests replace the printing service with a recorder, which must read job.file during the call;
// an empty function restores the service.
void SetPrintQueue(std::function<QString(const PrintQueueJob &job)> queue);

} // namespace report
