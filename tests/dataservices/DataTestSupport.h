#pragma once

#include "core/session/Globals.h"
#include "tests/support/DataFileAccess.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteSupport.h"
#include "tests/support/ErrorLogText.h"
#include "tests/support/TempProgramFolder.h"

#include <QStringList>
#include <gtest/gtest.h>

// A fresh program folder per test plus short ways to read and change its data file directly.
class DataFileTest : public ::testing::Test
{
protected:
    qint64 count(const QString &table, const QString &condition = QStringLiteral("1=1"))
    {
        return scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, condition)).toLongLong();
    }

    // Every row of every table (and the schema), in a stable order, as text that shows value types.
    QString dumpDatabase()
    {
        db::Connection connection(DataConnDefName);
        QStringList lines;
        db::Statement schema =
            connection.prepare(QStringLiteral("select type,name,sql from sqlite_master order by type,name"));
        QStringList tables;
        while (schema.next()) {
            lines << schema.value(0).toString() + QLatin1Char(' ') + schema.value(1).toString() + QLatin1Char(' ')
                         + schema.value(2).toString();
            if (schema.value(0).toString() == QLatin1String("table")
                && !schema.value(1).toString().startsWith(QLatin1String("sqlite_")))
                tables << schema.value(1).toString();
        }
        for (const QString &table : tables) {
            db::Statement rows = connection.prepare(QStringLiteral("select * from %1 order by rowid").arg(table));
            while (rows.next()) {
                QStringList cells;
                for (int c = 0; c < rows.columnCount(); ++c) {
                    const QVariant v = rows.value(c);
                    cells << (v.isNull() ? QStringLiteral("NULL") : QString::fromLatin1(v.typeName()) + ':' + v.toString());
                }
                lines << table + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
            }
        }
        return lines.join(QLatin1Char('\n'));
    }

    TempProgramFolder folder;
};

// The virtual machine steps that every statement of connection ran since the last call: how many
// rows a piece of work read, whatever the machine and its load.
inline qint64 StepsSinceLastCall(db::Connection &connection)
{
    qint64 steps = 0;
    sqlite3 *db = connection.handle();
    for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        steps += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 1);
    return steps;
}
