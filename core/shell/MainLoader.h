#pragma once

#include <QString>
#include <stdexcept>

// The loads behind the main window's start-up: the settings, company and slip-default snapshots of
// Globals.h, filled from the data file. They touch no widget, so they run on a worker or on the GUI
// thread alike.

// Raised when an integer setting holds a value that is no integer.
class SettingValueError : public std::runtime_error
{
public:
    SettingValueError(const QString &key, const QString &value);
};

// Reads the xt_accountset settings (typeflag 0) newest row first and publishes them as one snapshot,
// then the company information of the newest xt_userinfo row (no row: empty fields).
// - A key is compared case-sensitively; unknown keys are ignored; an absent key keeps the value
//   published before. A key stored twice ends with the value of its oldest row.
// - The decimals settings (point_*) fall back to 2 and the thousands settings (comma_*) to 1 for a
//   value that is no integer. Any other integer setting with such a value stops the load at that row:
//   the rows before it are published, the later rows and the company information are not, and
//   SettingValueError is thrown.
// - A failed read changes nothing that read would have filled (the failure is in the error log).
void LoadSystemSettings();

// Publishes the values a new slip starts with: the default payment method, and the supervisor,
// accountant and payer when exactly one active staff member has that duty (the payer otherwise is
// the logged-in operator, the other two empty). Stops silently at the first failed read, keeping
// what it found before it.
void LoadDefaultBillValues();
