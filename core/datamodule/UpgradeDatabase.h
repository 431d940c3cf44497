#pragma once

#include <QString>

namespace db {
class Connection;
}

// Brings the data file that data is connected to from its stored schema version (xt_accountset,
// typeflag 1, cfgkey "dbver") up to DbVersion with the statements of the update file's detaildb:
// for each version from the stored one + 1 up, first every statement with flag 1, then, for the
// same versions, every statement with flag 0, each in recid order, and then the new version number.
// All of it is one transaction on data that no statement can end, so a failing statement leaves the
// file byte for byte as it was (logged as U_10000 in the first pass, U_10001 in the second, with the
// statement's recid; U_10002 for anything else, such as a stored version that is no number or lies
// below the oldest one). Nothing runs when the version row is missing or already at DbVersion or
// above. Returns an empty text, or why the upgrade failed, in words for the user (SQLite's own words
// for a failed statement quoted). The live data file and a backup about to be restored come up
// through here alike. Any thread.
QString UpgradeDataFile(db::Connection &data);

// The live data file (DataConnDefName) through UpgradeDataFile. Only after a run that did not fail
// is a data file still in rollback-journal mode put into WAL mode and are the running-number
// indexes its rules read made (KeepRunningNumberIndexes; a failure there is logged as U_10004 and
// fails nothing).
QString UpgradeDatabase();
