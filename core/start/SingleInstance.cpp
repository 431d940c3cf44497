#include "core/start/SingleInstance.h"

#include "platform/sys/IniFile.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

QString SingleInstanceLockPath(const QString &lockName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(lockName + QStringLiteral(".lock"));
}

bool SingleInstanceGuard(const QString &configIniPath, const QString &lockName, int moreSoftWaitMs)
{
    IniFile ini(configIniPath);
    const bool moreSoft = ini.readInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), 0) != 0;
    // A permission that could not be used up would let every later copy past the lock.
    const bool permitted = moreSoft && ini.writeInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), 0);

    // Never released: the lock goes with the process, and a dead holder's lock is taken over as stale.
    auto *lock = new QLockFile(SingleInstanceLockPath(lockName));
    lock->setStaleLockTime(0);
    const bool locked = lock->tryLock(moreSoft ? moreSoftWaitMs : 0);
    if (locked)
        return true;
    // Only another copy holding the lock keeps this one from running; a lock that cannot be made
    // at all (a folder that cannot be written) must not keep the program from starting.
    const bool anotherCopy = lock->error() == QLockFile::LockFailedError;
    delete lock;
    return !anotherCopy || permitted;
}
