/*
 * Gives fixtures one-call access to the data file; exec and scalar each open a connection of their
 * own that lasts for that call only.
 */
#include "tests/support/DataFileAccess.h"

#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/ui/Worker.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitTimes.h"

#include <QTest>

void exec(const QString &sql, const QVariantList &params)
{
    db::Connection connection(DataConnDefName);
    connection.exec(sql, params);
}

QVariant scalar(const QString &sql, const QVariantList &params)
{
    db::Connection connection(DataConnDefName);
    return connection.scalar(sql, params);
}

bool workersDone()
{
    // qWaitFor keeps processing events while it waits, so work that needs this thread's event loop
    // can go on.
    return QTest::qWaitFor([] { return RunningWorkerCount() == 0; }, kSettleMs);
}

void LogInAdministrator(TempProgramFolder &folder)
{
    folder.setOperator(QStringLiteral("管理员"), true);
}
