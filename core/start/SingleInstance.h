#pragma once

#include <QString>

// True when this copy may run. config.ini [Other] MoreSoft is a one-shot permission (set by a restore
// just before it restarts the program): it is reset to 0 and this copy runs even if the lock could not
// be taken, after waiting a few seconds for the previous copy to end. When the reset cannot be written,
// the permission is not granted: the copy still waits those seconds, but runs only if it gets the lock.
// Otherwise a copy runs unless another copy holds the lock named after the application title; the
// lock is held until the process ends. When the lock cannot be made for another reason (its folder
// cannot be written), the copy runs.
bool SingleInstanceGuard(const QString &configIniPath, const QString &lockName, int moreSoftWaitMs = 5000);

// Where the lock of a given name lives (one per user session, like a named mutex).
QString SingleInstanceLockPath(const QString &lockName);
