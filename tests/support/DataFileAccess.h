#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class TempProgramFolder;

// Short ways for fixtures to read and change the test's data file directly, to wait for the
// workers a window started, and to log the shipped administrator in.

// Runs sql on the data file.
void exec(const QString &sql, const QVariantList &params = {});
// The first column of sql's first row on the data file.
QVariant scalar(const QString &sql, const QVariantList &params = {});
// True once no worker runs any more (false after 20 s).
bool workersDone();
// The session of the shipped administrator "管理员".
void LogInAdministrator(TempProgramFolder &folder);
