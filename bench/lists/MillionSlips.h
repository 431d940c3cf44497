#pragma once

#include <QDate>

// A data file of 1,000,000 slips with 5 lines each, 1,000 slips a day from 2021-01-01 (every 50th
// voided), made once with bare SQL in a folder beside the benchmark program and reused by later
// runs. Sets AppPath and the connection definitions to it and publishes a page size of 30.

constexpr int MillionSlips = 1000000;
constexpr int MillionSlipsLinesPerSlip = 5;
constexpr int MillionSlipsPerDay = 1000;
inline const QDate MillionSlipsFirstDay(2021, 1, 1);
// The last day of the file.
inline const QDate MillionSlipsLastDay = MillionSlipsFirstDay.addDays(MillionSlips / MillionSlipsPerDay - 1);

void PrepareMillionSlipFolder();
