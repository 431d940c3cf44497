/*
 * Reads the error log back by decoding each file's bytes and joining the texts in file-name order.
 */
#include "tests/support/ErrorLogText.h"

#include "core/session/Globals.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

QString ErrorLogFileText(const QByteArray &bytes)
{
    // Drops the two-byte mark; the halved size below ignores an odd last byte.
    const QByteArray body = bytes.mid(2);
    QString text(body.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<quint16>(body.constData(), body.size() / 2, text.data());
    return text;
}

QString ErrorLogText()
{
    QString text;
    const QDir folder(QDir(AppPath).filePath(QStringLiteral("ErrorLog")));
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += ErrorLogFileText(file.readAll());
    }
    return text;
}
