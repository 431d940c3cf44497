/*
 * Lays out slips by a print style, writes them to files and records each written file as an export
 * print, gathering failures as text instead of stopping. One lambda writes and records for both
 * modes: a merged export is a single job over all slips, otherwise each slip is a job of its own.
 * ExportResultText turns the outcome into the operator's message.
 */
#include "slips/Clt_FrxExport1Run.h"

#include "slips/Clt_FrxExport1File.h"
#include "slips/PrintBill.h"

#include <QDir>

namespace {

QString FailureOf(const QString &subject, const QString &reason)
{
    // The closing line break keeps failures one per line; ExportResultText trims the last one.
    return subject + QStringLiteral("：") + reason + QStringLiteral("\r\n");
}

} // namespace

ExportOutcome RunPrintExport(const ExportChoice &choice)
{
    ExportOutcome outcome;
    auto write = [&](const PreparedSlips &job, const QString &subject, const QString &path) {
        if (!job.failure.isEmpty()) {
            outcome.failures += FailureOf(subject, job.failure);
            return;
        }
        const QString written = WriteExportFile(job.pages, choice.format, path);
        if (!written.isEmpty()) {
            outcome.failures += FailureOf(subject, written);
            return;
        }
        // Counted before the recording: a file whose recording fails still counts here, is listed
        // among the failures, and its slips stay out of recorded.
        ++outcome.files;
        const QString recorded = RecordSlipPrints(job, true);
        if (!recorded.isEmpty()) {
            outcome.failures += FailureOf(subject, recorded);
            return;
        }
        for (const PrintedBill &bill : job.bills)
            outcome.recorded.append(bill.billId);
    };
    if (choice.merged) {
        // The bills come in page order already, the last selected first, as a merged print lays
        // them out.
        QList<qint64> ids;
        for (const ExportedBill &bill : choice.bills)
            ids.append(bill.billId);
        // A merged file has no single row or bill number, so it takes row 1 and an empty base,
        // which ExportFilePath replaces by the time stamp: page 3 gives "3_1_" and the stamp.
        write(PrepareSlipPrint(choice.styleId, ids), QStringLiteral("合并导出"),
              ExportFilePath(choice.folder, choice.pageNo, 1, QString(), choice.format));
        return outcome;
    }
    for (const ExportedBill &bill : choice.bills) {
        const PreparedSlips job = PrepareSlipPrint(choice.styleId, {bill.billId});
        // A job without bills gives an empty code. When the job failed, write returns before it
        // uses the path built from it.
        const QString billCode = job.bills.isEmpty() ? QString() : job.bills.first().billCode;
        // The failure names the slip's row in the list, not its place among the selected ones.
        write(job, QStringLiteral("第%1行").arg(bill.rowNumber),
              ExportFilePath(choice.folder, choice.pageNo, bill.rowNumber, billCode, choice.format));
    }
    return outcome;
}

QString ExportResultText(const ExportOutcome &outcome, const QString &folder)
{
    QString text = QStringLiteral("已导出%1个文件到：\r\n%2").arg(outcome.files).arg(QDir::toNativeSeparators(folder));
    if (!outcome.failures.isEmpty())
        text += QStringLiteral("\r\n导出失败：\r\n") + outcome.failures.trimmed();
    return text;
}
