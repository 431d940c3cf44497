#pragma once

#include "platform/report/Export.h"

#include <QList>
#include <QString>

// An export of printed slips: the slips laid out by a print style and written to files, each file
// recorded as an export print of its slips once it was written.

struct ExportedBill {
    qint64 billId = 0;
    int rowNumber = 0;  // the slip's row among the list's rows, counted from 1
};

struct ExportChoice {
    int styleId = 0;
    report::ExportFormat format = report::ExportFormat::Jpeg;
    QString folder;
    int pageNo = 1;
    bool merged = false;        // one file for every slip instead of one per slip
    QList<ExportedBill> bills;  // the last selected first: the order of the pages and files
};

struct ExportOutcome {
    int files = 0;
    QList<qint64> recorded;  // slips whose export print was recorded
    QString failures;        // one line per failure
};

// Writes the files of choice. A slip that cannot be prepared or written is listed among the
// failures and not recorded; the others go on. Touches no window, so it runs on a worker.
ExportOutcome RunPrintExport(const ExportChoice &choice);

// The text telling the operator how the export went: the folder and the count, then each failure.
QString ExportResultText(const ExportOutcome &outcome, const QString &folder);
