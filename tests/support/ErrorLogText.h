#pragma once

#include <QByteArray>
#include <QString>

// The entries of one error-log file as read from disk: UTF-16 little-endian after a byte-order mark.
QString ErrorLogFileText(const QByteArray &bytes);

// Every entry the error log of the program folder AppPath holds so far, the days in order.
QString ErrorLogText();
