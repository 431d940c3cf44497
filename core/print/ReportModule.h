#pragma once

#include "platform/db/MemTable.h"
#include "platform/report/ReportEngine.h"

#include <QString>
#include <QVariant>

// The data module's report part: the report frxReport1 prints through the data sets
// "frxDBDataset1" (slip header, over FDM_PrintData1) and "frxDBDataset2" (slip lines, over
// FDM_PrintData2) and may call three functions for amounts.

// Registers "AmtToCN", "NumToCN" and "AmtToNum" on report with their declarations, categories and
// descriptions; the data module's creation step.
void RegisterReportFunctions(report::Report &report);

// The registered functions' results: name compared without regard to letter case; an unknown name
// gives an empty (invalid) result.
QVariant frxReport1UserFunction(const QString &name, const QVariantList &params);

// A copy of table as a report data set: its fields, known even when it has no rows, and its rows.
report::DataSet ReportDataSetOf(const QString &name, const db::MemTable &table);

// Gives report the two print data sets, copied from header and lines as they are now. Printing
// calls it with the data module's FDM_PrintData1 and FDM_PrintData2 right before each prepare, so
// the report always prints the bill just loaded into them.
void SetPrintDataSets(report::Report &report, const db::MemTable &header, const db::MemTable &lines);
