#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

// Replaces the file at path with data in one step: the bytes go to a temporary file beside it,
// which is renamed over the target only when everything was written. A failure leaves the old
// file (or no file) as it was. A replaced file keeps its permissions; a new one gets
// newFilePermissions when given, else the process default. A file this process holds open is
// never replaced. Returns an empty text on success, otherwise the reason.
[[nodiscard]] QString SaveFileAtomically(const QString &path, const QByteArray &data,
                                         QFileDevice::Permissions newFilePermissions = {});

// Makes the file at path through write, which writes the complete file at the temporary path it
// is given (beside path) and returns an empty text or the reason. Only then does the temporary file
// take path's name in one step: over an existing file with replaceExisting, else never over one
// that appeared meanwhile, and never over a file this process holds open. On any failure the temporary file is removed and path is as it was.
// Returns an empty text, write's reason, or renameFailure when the last step failed.
[[nodiscard]] QString WriteThroughTemporaryFile(const QString &path, const std::function<QString(const QString &temporary)> &write,
                                                const QString &renameFailure, bool replaceExisting = true);
