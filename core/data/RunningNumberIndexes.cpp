#include "core/data/RunningNumberIndexes.h"

#include "core/common/TextHelpers.h"
#include "core/data/BillCode.h"
#include "core/data/CodeText.h"
#include "platform/db/Connection.h"

#include <QMap>
#include <QRegularExpression>

namespace {

// The running-number indexes the rules read: name → "name on table(columns)", the definition as
// SQLite keeps it after "CREATE INDEX ".
QMap<QString, QString> IndexesTheRulesRead(db::Connection &connection)
{
    QList<int> rules;
    {
        db::Statement ids = connection.prepare(QStringLiteral("select billconfigid from xt_billconfig"));
        while (ids.next())
            rules << ids.value(0).toInt();
    }
    QMap<QString, QString> indexes;
    for (const int id : rules) {
        const BillCodeRule rule = ReadBillCodeRule(connection, id);
        if (rule.width == 0 || !IsSqlName(rule.table) || !RunsOn(rule))
            continue;
        const QString table = rule.table.toLower();
        // A rule naming no table of the file numbers nothing (its codes cannot be made either).
        if (connection.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name=?1 collate nocase"),
                              {table})
                .toInt()
            == 0)
            continue;
        const QString codeColumn = CodeColumnOf(rule);
        const QString kindColumn = KindColumnOf(rule);
        const QString name = QStringLiteral("%1_%2_tail%3").arg(table, codeColumn).arg(rule.width);
        const QString columns = (kindColumn.isEmpty() ? QString() : kindColumn + QLatin1Char(','))
                                + RightDigitsSql(codeColumn, rule.width);
        indexes.insert(name, QStringLiteral("%1 on %2(%3)").arg(name, table, columns));
    }
    return indexes;
}

// The running-number indexes the file holds: name → the statement SQLite keeps.
QMap<QString, QString> RunningNumberIndexesHeld(db::Connection &connection)
{
    static const QRegularExpression ownName(QStringLiteral("^[a-z_]+_(tablecode|billcode)_tail[0-9]+$"));
    QMap<QString, QString> indexes;
    db::Statement query = connection.prepare(
        QStringLiteral("select name,sql from sqlite_master where type='index' and name glob '*_tail[0-9]*'"));
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (ownName.match(name).hasMatch())
            indexes.insert(name, query.value(1).toString());
    }
    return indexes;
}

} // namespace

void KeepRunningNumberIndexes(db::Connection &connection)
{
    const QMap<QString, QString> wanted = IndexesTheRulesRead(connection);
    QMap<QString, QString> held = RunningNumberIndexesHeld(connection);
    // An index of another form (made by an earlier reading of the number) is made anew.
    for (auto index = held.begin(); index != held.end();) {
        if (QStringLiteral("CREATE INDEX ") + wanted.value(index.key()) == index.value()) {
            ++index;
            continue;
        }
        connection.exec(QStringLiteral("drop index %1").arg(index.key()));
        index = held.erase(index);
    }
    for (auto index = wanted.cbegin(); index != wanted.cend(); ++index) {
        if (!held.contains(index.key()))
            connection.exec(QStringLiteral("create index ") + index.value());
    }
}
