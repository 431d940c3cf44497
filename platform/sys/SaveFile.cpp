#include "platform/sys/SaveFile.h"

#include "platform/sys/OpenFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QUuid>

#include <cstdio>

namespace {
// The file's own words for a failed write: a full disk is said as such (the system's text for it
// is often "Unknown error"), other causes in the system's words.
QString WriteFailure(const QString &path, qint64 size, const QString &reason)
{
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() < size)
        return QStringLiteral("无法写入文件“%1”：磁盘已满！").arg(path);
    return QStringLiteral("无法写入文件“%1”：%2").arg(path, reason);
}
// A file this process holds open (a data file under SQLite, its journal) is never replaced: the
// holder would go on with a file that no longer has a name, and its writes would be lost.
QString HeldOpenFailure(const QString &path)
{
    return IsOpenInThisProcess(path) ? QStringLiteral("无法写入文件“%1”：该文件正在被本程序使用！").arg(path) : QString();
}
} // namespace

QString SaveFileAtomically(const QString &path, const QByteArray &data, QFileDevice::Permissions newFilePermissions)
{
    if (QString held = HeldOpenFailure(path); !held.isEmpty())
        return held;
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile file(path);
    // Unbuffered: a write the disk refuses fails here. Through the buffer it would fail only in
    // commit()'s flush, whose failure QSaveFile does not see, and an empty file would stand as saved.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QStringLiteral("无法创建文件“%1”：%2").arg(path, file.errorString());
    // Set on the temporary file before anything is written, so the content is never readable by others.
    if (isNew && newFilePermissions && !file.setPermissions(newFilePermissions)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("无法创建文件“%1”：%2").arg(path, reason);
    }
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return WriteFailure(path, data.size(), reason);
    }
    if (!file.commit())
        return WriteFailure(path, data.size(), file.errorString());
    return {};
}

QString WriteThroughTemporaryFile(const QString &path, const std::function<QString(const QString &temporary)> &write,
                                  const QString &renameFailure, bool replaceExisting)
{
    const QFileInfo target(path);
    const QString temporary = target.dir().filePath(
        QStringLiteral(".%1.%2.part").arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    QString failure = write(temporary);
    // Looked at last, just before the rename: the write may have taken long.
    if (failure.isEmpty() && IsOpenInThisProcess(path))
        failure = renameFailure;
    if (failure.isEmpty()) {
        // rename() replaces the target in one step; QFile::rename refuses an existing target.
        const bool renamed = replaceExisting ? std::rename(QFile::encodeName(temporary).constData(),
                                                           QFile::encodeName(target.absoluteFilePath()).constData())
                                                   == 0
                                             : QFile::rename(temporary, target.absoluteFilePath());
        if (!renamed)
            failure = renameFailure;
    }
    if (!failure.isEmpty())
        QFile::remove(temporary);
    return failure;
}
