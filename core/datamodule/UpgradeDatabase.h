#pragma once

#include <QString>

// Brings the main data file's schema from its stored version (xt_accountset, typeflag 1, cfgkey
// "dbver") up to DbVersion with the statements of the update file's detaildb: for each version
// from the stored one + 1 up, first every statement with flag 1, then, for the same versions, every
// statement with flag 0, each in recid order, and then the new version number. All of it is one
// transaction that no statement can end, so a failing statement leaves the file byte for byte as it
// was (logged as U_10000 in the first pass, U_10001 in the second, with the statement's recid;
// U_10002 for anything else, such as a stored version that is no number or lies below the oldest
// one). Nothing runs when the version row is missing or already at DbVersion or above. Only after
// a run that did not fail is a data file still in rollback-journal mode put into WAL mode.
// Returns an empty text, or the reason the upgrade failed. Any thread.
QString UpgradeDatabase();
