#pragma once

#include <QString>
#include <QStringList>

// Deletes the xt_baklog rows whose backup day lies more than retentionDays calendar days before
// today (0 keeps everything), commits, and then removes their archives: only files that carry the
// engine's archive names and lie inside the backup folders (configuredPath or the default one),
// never through a link. Returns the archives that could not be removed; those and any failure are
// written to the error log (L_10000). Runs on the calling thread.
QStringList PurgeExpiredBackups(int retentionDays, const QString &configuredPath);
