#include "platform/sys/SaveFile.h"

#include <QFileInfo>
#include <QSaveFile>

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
