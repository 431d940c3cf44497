#pragma once

#include <QString>

// text as one RFC 2047 encoded word: "=?UTF-8?B?" + Base64 of its UTF-8 bytes + "?=" (abc gives
// =?UTF-8?B?YWJj?=). For the subject and names of the backup mails.
QString EncodeMailHeader(const QString &text);
