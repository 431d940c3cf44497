#pragma once

#include <QString>

// The loads behind the main window's start-up: the settings, company and slip-default snapshots of
// Globals.h, filled from the data file. They touch no widget, so they run on a worker or on the GUI
// thread alike.

// Reads the xt_accountset settings (typeflag 0) newest row first and publishes them as one snapshot,
// then the company information of the oldest xt_userinfo row (no row: empty fields).
// - A key is compared case-sensitively; unknown keys are ignored; an absent key keeps the value
//   published before. A key stored twice ends with the value of its oldest row.
// - The decimals settings (point_*) fall back to 2 and the thousands settings (comma_*) to 1 for a
//   value that is no integer. Any other integer setting with such a value (empty included) is logged
//   and takes its start value; the load goes on.
// - A failed read changes nothing that read would have filled (the failure is in the error log).
void LoadSystemSettings();

// Publishes the values a new slip starts with: the default payment method, and the supervisor,
// accountant and payer when exactly one active staff member has that duty (the payer otherwise is
// the logged-in operator, the other two empty). Stops silently at the first failed read, keeping
// what it found before it.
void LoadDefaultBillValues();
