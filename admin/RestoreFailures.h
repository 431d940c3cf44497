#pragma once

#include "platform/db/DatabaseCopy.h"
#include "platform/zip/ZipFolder.h"

#include <QString>

// How the restore reports what the layers below it could not do: the whole account goes to the
// error log under the site code of the step, the user reads it in Chinese. A file unpacked into the
// work folder is named as the list shows it (by its name in the backup), any other by its full
// path; SQLite's or the system's own words for a cause are quoted.

// Site codes of the error log: opening and checking a backup, putting it back.
inline const QString RestoreOpenSite = QStringLiteral("C_10500");
inline const QString RestoreWriteSite = QStringLiteral("C_10501");

// path as the restore names it to the user.
QString RestoreShownName(const QString &path);

QString ReportFileFailure(const QString &site, const db::FileFailure &failure);
QString ReportUnzipFailure(const archive::UnzipResult &unzipped);
