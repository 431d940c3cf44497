#pragma once

#include <QString>

// The three data files of the program folder and how fresh ones are made. Their schema and shipped
// rows travel inside the program as SQL scripts, so a program folder needs nothing but the
// executable to get its data files back.

// "<appPath>/TP_datacfg13.1.db": every business and system table.
QString DataFilePath(const QString &appPath);
// "<appPath>/TP_datacfg13.1.db.before-restore": the data as they were before the last restore,
// kept for the user; the program never takes them back by itself.
QString RestoreSafetyCopyPath(const QString &appPath);

// "<appPath>/TP_gridcfg13.1.db": the default grid and label layouts (opened read-only).
QString GridFilePath(const QString &appPath);
// "<appPath>/TP_updatecfg13.1.db": the schema upgrade statements (opened read-only).
QString UpdateFilePath(const QString &appPath);

// The one key of the three files.
QString DatabasePassword();

// The full SQL script of each file: its base script followed by the extra scripts shipped for it
// (default grid layouts, upgrade statements), in file-name order.
QString DataFileScript();
QString GridFileScript();
QString UpdateFileScript();

// Writes each of the three files that is missing in appPath (created when needed) from its script,
// encrypted with DatabasePassword(), readable by the owner only; the data file in WAL mode, the two
// read-only files with a rollback journal. An existing file is never opened or changed. Returns an empty
// text, or the reason the first failing file could not be written (that file is not left behind).
[[nodiscard]] QString CreateMissingDataFiles(const QString &appPath);

// A grid file made by an older build lacks the default layouts of windows added since. Each window
// ships its default layout as a script resources/gridcfg/<Window>.sql of "insert into xt_gridcfg"
// rows (its own grid name, gridcfgid numbers of its own range); the build compiles the folder in.
// At start-up this adds to the existing grid file the shipped rows of every grid name the file does
// not hold yet. Grid names the file holds keep their rows, whatever was changed in them. Returns an
// empty text, or the reason (the file then stays as it was).
[[nodiscard]] QString AddMissingGridLayouts(const QString &appPath);
