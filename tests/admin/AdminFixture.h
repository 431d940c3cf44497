#pragma once

#include "tests/gridcfg/GridCfgFixture.h"
#include "tests/support/DataFileAccess.h"
#include "tests/support/ModalWatcher.h"

#include "admin/AdminForms.h"
#include "core/shell/Main.h"
#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/Connection.h"
#include "platform/sys/Clock.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "slips/SS_SaleQuery1.h"

#include <QTest>
#include <memory>

// A program folder logged in as the shipped administrator, the administration windows and the bill
// query registered as the program registers them, message boxes answered by a script, and a main
// window that opens the windows through its commands.
class AdminFixture : public GridCfgFixture
{
protected:
    AdminFixture()
        : clock(QDateTime(QDate(2024, 3, 5), QTime(9, 30)))
    {
        CreateSharedWaitWindow();
        RegisterAdminForms();
        RegisterSaleQuery();
        LogInAdministrator(folder);
        TFrm_Main::SetLoginRunner([this](int mode) {
            loginModes << mode;
            return false;
        });
    }

    ~AdminFixture() override
    {
        EXPECT_TRUE(workersDone());
        main.reset();
        Frm_Main = nullptr;
        TFrm_Main::SetLoginRunner({});
        EXPECT_EQ(SharedWaitCount(), 0);
    }

    // The main window, shown, with its first load done.
    TFrm_Main &mainWindow()
    {
        if (!main) {
            main = std::make_unique<TFrm_Main>();
            Frm_Main = main.get();
            main->show();
            EXPECT_TRUE(workersDone());
        }
        return *main;
    }

    // Runs a main-window command whose modal dialog of type T is answered by answer once it has
    // loaded; then waits for what the command started afterwards (the reload).
    template <class T>
    bool runDialogCommand(const QString &caption, std::function<void(T *)> answer)
    {
        ModalWatcher<T> watcher(std::move(answer), ModalWatcher<T>::NoWorkerRuns);
        mainWindow().RunCommand(caption);
        return watcher.answered() && workersDone();
    }

    FixedClock clock;
    DialogScript script;
    QList<int> loginModes;
    std::unique_ptr<TFrm_Main> main;
};
