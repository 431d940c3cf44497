#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Replaces the file at path with data in one step: the bytes go to a temporary file beside it,
// which is renamed over the target only when everything was written. A failure leaves the old
// file (or no file) as it was. A replaced file keeps its permissions; a new one gets
// newFilePermissions when given, else the process default. Returns an empty text on success,
// otherwise the reason.
[[nodiscard]] QString SaveFileAtomically(const QString &path, const QByteArray &data,
                                         QFileDevice::Permissions newFilePermissions = {});
