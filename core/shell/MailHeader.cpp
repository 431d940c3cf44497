/*
 * Turns Unicode text into pure ASCII for mail headers.
 */
#include "core/shell/MailHeader.h"

QString EncodeMailHeader(const QString &text)
{
    // Base64 output is ASCII, so fromLatin1 loses nothing.
    return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(text.toUtf8().toBase64()) + QStringLiteral("?=");
}
