/*
 * Ages a fresh data file in two passes. The first reads the upgrade statements above the wanted
 * version, up to DbVersion, and sorts the names they create by object type. The second drops those
 * names from the data file and sets its version row, both in one transaction.
 */
#include "tests/support/OlderDataFile.h"

#include "core/session/Globals.h"
#include "platform/db/Connection.h"

#include <QMap>
#include <QRegularExpression>

QStringList MakeOlderDataFile(const QString &definitionName, int version)
{
    // Group 1 is the object type and group 2 its name: create unique index if not exists "ix_a"
    // gives index and ix_a. Statements of other kinds do not match and are passed over.
    static const QRegularExpression creates(
        QStringLiteral("^\\s*create\\s+(?:unique\\s+)?(table|view|index|trigger)\\s+(?:if\\s+not\\s+exists\\s+)?\"?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Type by type, so that a trigger or a view goes before a table it reads.
    QMap<QString, QStringList> made;
    {
        db::Connection update(UpdateCfgConnDefName);
        db::Statement statements = update.prepare(
            QStringLiteral("select content from detaildb where versionno>?1 and versionno<=?2 order by versionno, recid"));
        statements.bind(1, version).bind(2, DbVersion);
        while (statements.next()) {
            const QRegularExpressionMatch match = creates.match(statements.value(0).toString());
            if (match.hasMatch())
                made[match.captured(1).toLower()] << match.captured(2);
        }
    }
    db::Connection file(definitionName);
    db::Transaction transaction(file);
    QStringList removed;
    for (const QString &type : {QStringLiteral("trigger"), QStringLiteral("view"), QStringLiteral("index"), QStringLiteral("table")}) {
        for (const QString &name : made.value(type)) {
            // A name that two versions create is dropped once: the second time the count is 0, so
            // it is neither dropped again nor listed twice.
            if (file.scalar(QStringLiteral("select count(*) from sqlite_master where type=?1 and name=?2"), {type, name}).toInt() == 0)
                continue;
            file.exec(QStringLiteral("drop %1 \"%2\"").arg(type, name));
            removed << name;
        }
    }
    file.exec(QStringLiteral("update xt_accountset set cfgvalues=?1 where typeflag=1 and cfgkey='dbver'"), {QString::number(version)});
    transaction.commit();
    return removed;
}

int OldestUpgradableVersion()
{
    db::Connection update(UpdateCfgConnDefName);
    // First statements for version 8 give 7.
    return update.scalar(QStringLiteral("select min(versionno) from detaildb")).toInt() - 1;
}
