#pragma once

#include <QString>
#include <QStringList>

// A data file of an earlier schema version made from a fresh one, as an older program would have
// left it: its version row says version, and the tables, views, indexes and triggers that the
// shipped upgrade statements of the later versions make are gone. Columns that later versions add
// stay (SQLite 3.15 cannot drop them), as the upgrade takes an added column that is there already
// for a step done. definitionName: a writable connection definition of the file. Returns the names
// of the objects taken away, which bringing the file up must make again.
QStringList MakeOlderDataFile(const QString &definitionName, int version);

// The oldest schema version that the shipped upgrade statements bring up: the one before the first
// version they have statements for.
int OldestUpgradableVersion();
