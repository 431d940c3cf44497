#include "platform/sys/SaveFile.h"

#include <QSaveFile>

QString SaveFileAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("无法创建文件“%1”：%2").arg(path, file.errorString());
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("无法写入文件“%1”：%2").arg(path, reason);
    }
    if (!file.commit())
        return QStringLiteral("无法保存文件“%1”：%2").arg(path, file.errorString());
    return {};
}
