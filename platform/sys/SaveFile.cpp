#include "platform/sys/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <cstdio>

QString SaveFileAtomically(const QString &path, const QByteArray &data, QFileDevice::Permissions newFilePermissions)
{
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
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
        return QStringLiteral("无法写入文件“%1”：%2").arg(path, reason);
    }
    if (!file.commit())
        return QStringLiteral("无法保存文件“%1”：%2").arg(path, file.errorString());
    return {};
}

QString WriteThroughTemporaryFile(const QString &path, const std::function<QString(const QString &temporary)> &write,
                                  const QString &renameFailure, bool replaceExisting)
{
    const QFileInfo target(path);
    const QString temporary = target.dir().filePath(
        QStringLiteral(".%1.%2.part").arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    QString failure = write(temporary);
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
