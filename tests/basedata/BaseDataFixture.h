#pragma once

#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/Connection.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/DataFileAccess.h"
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
        LogInAdministrator(folder);
        CreateSharedWaitWindow();
    }
    ~BaseDataFixture() override { EXPECT_TRUE(workersDone()); }

    TempProgramFolder folder;
    DialogScript script;
};
