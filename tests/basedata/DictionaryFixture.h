#pragma once

#include "basedata/BaseDataForms.h"
#include "core/session/Globals.h"
#include "core/work/Clt_ShowBillInfo.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/Connection.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/TypeText.h"
#include "tests/support/WaitTimes.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

// A program folder with the shipped data files, the administrator logged in, the base-data forms
// registered and every message box answered by the script.
class DictionaryFixture : public ::testing::Test
{
protected:
    DictionaryFixture()
    {
        folder.setOperator(QStringLiteral("管理员"), true);
        CreateSharedWaitWindow();
        RegisterBaseDataForms();
    }
    ~DictionaryFixture() override { EXPECT_TRUE(workersDone()); }

    static bool workersDone() { return QTest::qWaitFor([] { return RunningWorkerCount() == 0; }, kSettleMs); }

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
    // Rows of table replaced by rows, the key counter after the largest key.
    static void seed(const QString &table, const QString &columns, const QStringList &rows, int largestKey)
    {
        exec(QStringLiteral("delete from ") + table);
        for (const QString &row : rows)
            exec(QStringLiteral("insert into %1(%2) values(%3)").arg(table, columns, row));
        exec(QStringLiteral("delete from xt_tablekey where tablename=?1"), {table});
        exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey) values(?1,?2)"), {table, largestKey});
    }
    // The lines of the failure list that the next action shows.
    struct FailureList {
        QStringList lines;
        ModalWatcher<TFrm_Clt_ShowBillInfo> watcher{
            [this](TFrm_Clt_ShowBillInfo *list) { lines = list->Memo1->toPlainText().split(u'\n'); }};
    };

    TempProgramFolder folder;
    DialogScript script;
};
