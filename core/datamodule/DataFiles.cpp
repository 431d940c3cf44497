#include "core/datamodule/DataFiles.h"

#include "core/session/Globals.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// The scripts are compiled in under this resource folder (see core/CMakeLists.txt).
const QString ScriptFolder = QStringLiteral(":/datafiles/");

QString FileName(const QString &base)
{
    return base + VersionText() + QStringLiteral(".db");
}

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

QString RestoreSafetyCopyPath(const QString &appPath)
{
    return DataFilePath(appPath) + QStringLiteral(".before-restore");
}

QString CreateMissingDataFiles(const QString &appPath)
{
    if (!QDir().mkpath(appPath))
        return QStringLiteral("cannot create the folder ") + QDir::toNativeSeparators(appPath);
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

QString AddMissingGridLayouts(const QString &appPath)
{
    const QString path = GridFilePath(appPath);
    if (!QFileInfo::exists(path))
        return QString();
    // The shipped rows go into a temporary copy of the table, which the scripts' unqualified
    // "insert into xt_gridcfg" reach before the file's own; rows of grids the file already holds
    // are dropped there, and keys the file already uses are moved past every key in use.
    QString shipped = GridFileScript();
    shipped.replace(QStringLiteral("create table xt_gridcfg"), QStringLiteral("create temp table xt_gridcfg"),
                    Qt::CaseInsensitive);
    shipped.remove(QRegularExpression(QStringLiteral("^create index[^;]*;"),
                                      QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption));
    const QString merge = QStringLiteral(R"(;
delete from temp.xt_gridcfg where gridname in (select gridname from main.xt_gridcfg);
update temp.xt_gridcfg set gridcfgid = gridcfgid + (select ifnull(max(gridcfgid), 0) from main.xt_gridcfg)
                                                 + (select ifnull(max(gridcfgid), 0) from temp.xt_gridcfg)
    where gridcfgid in (select gridcfgid from main.xt_gridcfg);
insert into main.xt_gridcfg select * from temp.xt_gridcfg;
drop table temp.xt_gridcfg;
)");
    const QString reason = db::RunScriptOnFile(path, DatabasePassword(), shipped + merge);
    return reason.isEmpty() ? QString() : QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
}
