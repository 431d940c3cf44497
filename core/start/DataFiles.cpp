/*
 * Names the three data files, supplies the SQL scripts that build them and creates those that are
 * missing. The paths and the scripts come from separate functions, which CreateMissingDataFiles
 * joins in one table and works through in order. Files that already exist are left alone, so the
 * call can be repeated.
 */
#include "core/start/DataFiles.h"

#include "core/start/Globals.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The scripts are compiled in under this resource folder (see core/CMakeLists.txt).
const QString ScriptFolder = QStringLiteral(":/datafiles/");

// The version text is part of the name, so a build with another version text looks for files of
// its own and does not open these.
QString FileName(const QString &base)
{
    return base + VersionText() + QStringLiteral(".db");
}

// A resource that cannot be opened gives an empty text, not an error; a blank script is refused
// later by CreateMissingDataFiles.
QString ReadScript(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The base script, then every script of the extras folder by file name, so a later grid layout or
// upgrade only has to drop its file into the folder.
QString ComposeScript(const QString &baseName, const QString &extrasFolder)
{
    QString script = ReadScript(ScriptFolder + baseName);
    const QDir extras(ScriptFolder + extrasFolder);
    // The line break keeps a script whose last line has no end, perhaps a comment, from running
    // into the next. Names sort as text, so "10.sql" comes before "2.sql"; numbered files need
    // leading zeros to run in numeric order.
    for (const QString &name : extras.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        script += QLatin1Char('\n') + ReadScript(extras.filePath(name));
    return script;
}
} // namespace

QString DataFilePath(const QString &appPath)
{
    return QDir(appPath).filePath(FileName(QStringLiteral("TP_datacfg")));
}

QString GridFilePath(const QString &appPath)
{
    return QDir(appPath).filePath(FileName(QStringLiteral("TP_gridcfg")));
}

QString UpdateFilePath(const QString &appPath)
{
    return QDir(appPath).filePath(FileName(QStringLiteral("TP_updatecfg")));
}

QString DatabasePassword()
{
    return QStringLiteral("kemvahr");
}

QString DataFileScript()
{
    return ReadScript(ScriptFolder + QStringLiteral("TP_datacfg.sql"));
}

QString GridFileScript()
{
    return ComposeScript(QStringLiteral("TP_gridcfg.sql"), QStringLiteral("gridcfg"));
}

QString UpdateFileScript()
{
    return ComposeScript(QStringLiteral("TP_updatecfg.sql"), QStringLiteral("updates"));
}

// Returns an empty text on success, otherwise the reason for the first failure. Files created
// before that failure stay and are skipped by the next call.
QString CreateMissingDataFiles(const QString &appPath)
{
    if (!QDir().mkpath(appPath))
        return QStringLiteral("cannot create the folder ") + QDir::toNativeSeparators(appPath);
    // The script is held as a function, so its resources are read only for a file that is really
    // missing.
    const struct {
        QString path;
        QString (*script)();
        db::Journal journal;
    } files[] = {
        {DataFilePath(appPath), DataFileScript, db::Journal::WriteAhead},
        {GridFilePath(appPath), GridFileScript, db::Journal::Rollback},
        {UpdateFilePath(appPath), UpdateFileScript, db::Journal::Rollback},
    };
    for (const auto &file : files) {
        if (QFileInfo::exists(file.path))
            continue;
        const QString script = file.script();
        if (script.trimmed().isEmpty())
            return QStringLiteral("no schema script for ") + QDir::toNativeSeparators(file.path);
        const QString reason = db::CreateDatabaseFile(file.path, DatabasePassword(), script, file.journal);
        if (!reason.isEmpty())
            return QDir::toNativeSeparators(file.path) + QStringLiteral(": ") + reason;
    }
    return QString();
}
