/*
 * Fills the Print folder with the templates of Print_bak that it lacks, one by one, without
 * touching those already there.
 */
#include "core/start/DefaultTemplates.h"

#include "core/common/ErrorLog.h"
#include "platform/sys/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool CopyMissingDefaultTemplates(const QString &appPath)
{
    const QDir source(QDir(appPath).filePath(QStringLiteral("Print_bak")));
    // An installation without Print_bak has nothing to copy, which counts as success and does not
    // create the Print folder.
    if (!source.exists())
        return true;
    const QDir target(QDir(appPath).filePath(QStringLiteral("Print")));
    if (!target.exists() && !QDir().mkpath(target.path())) {
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10000"), QStringLiteral("cannot create ") + target.path());
        return false;
    }
    // One failed template is logged and remembered here, but the loop goes on, so the others still
    // arrive.
    bool ok = true;
    for (const QString &name : source.entryList({QStringLiteral("*.fr3"), QStringLiteral("*.FR3")}, QDir::Files)) {
        const QString to = target.filePath(name);
        if (QFileInfo::exists(to))
            continue;
        // Copied under a temporary name first, so a copy cut short never stands as a template.
        const QString failed = QStringLiteral("cannot copy");
        const QString failure = WriteThroughTemporaryFile(
            to,
            [&](const QString &temporary) {
                // The step reports by text: empty means the copy succeeded, anything else is the
                // failure that the caller tests below.
                return QFile::copy(source.filePath(name), temporary) ? QString() : failed;
            },
            failed, false);
        if (!failure.isEmpty()) {
            WriteErrorLog(0, -1, 0, QStringLiteral("A_10000"), QStringLiteral("cannot copy the template ") + name);
            ok = false;
        }
    }
    return ok;
}
