#pragma once

#include "core/start/Globals.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/Connection.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "tests/support/TempProgramFolder.h"

#include <QTest>
#include <gtest/gtest.h>

// A program folder with the shipped data, the administrator logged in and every message box
// answered by the script.
class BaseDataFixture : public ::testing::Test
{
protected:
    BaseDataFixture()
    {
        folder.setOperator(QStringLiteral("管理员"), true);
        CreateSharedWaitWindow();
    }
    ~BaseDataFixture() override { EXPECT_TRUE(workersDone()); }

    static bool workersDone() { return QTest::qWaitFor([] { return RunningWorkerCount() == 0; }, 20000); }

    static void exec(const QString &sql, const QVariantList &params = {})
    {
        db::Connection connection(DataConnDefName);
        connection.exec(sql, params);
    }
    static QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        db::Connection connection(DataConnDefName);
        return connection.scalar(sql, params);
    }

    TempProgramFolder folder;
    DialogScript script;
};
