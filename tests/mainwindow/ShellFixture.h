#pragma once

#include "LoaderFixture.h"
#include "tests/support/DataFileAccess.h"
#include "StandInModules.h"
#include "core/shell/Main.h"
#include "core/shell/MainCommands.h"
#include "core/work/WaitLoading1.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Shell.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"

#include <QMdiArea>
#include <QTabBar>
#include <QTest>

#include <memory>

// A logged-in main window, shown and loaded, in a program folder of its own, with the later
// subsystems' modules stood in for, message boxes answered by a script, the desktop's "open" and
// program starts recorded, and the login window answered by the test.
class ShellFixture : public LoaderFixture
{
protected:
    ShellFixture()
        : clock(QDateTime(QDate(2023, 7, 27), QTime(9, 30)))
    {
        RegisterStandInModules();
        CreateSharedWaitWindow();
        SetShellOpener([this](const QString &target) {
            opened << target;
            return desktopOpens;
        });
        SetProgramStarter([this](const QString &program, const QStringList &) {
            started << program;
            return true;
        });
        TFrm_Main::SetLoginRunner([this](int mode) {
            loginModes << mode;
            return loginSucceeds;
        });
    }

    ~ShellFixture() override
    {
        EXPECT_TRUE(workersDone());
        main.reset();
        Frm_Main = nullptr;
        TFrm_Main::SetLoginRunner({});
        SetShellOpener({});
        SetProgramStarter({});
    }

    TFrm_Main &window()
    {
        if (!main) {
            main = std::make_unique<TFrm_Main>();
            Frm_Main = main.get();
        }
        return *main;
    }

    // Shows the window and waits until its first load (with the welcome page) is done.
    TFrm_Main &shown()
    {
        window().show();
        EXPECT_TRUE(workersDone());
        return *main;
    }


    QStringList tabs()
    {
        QStringList texts;
        for (int i = 0; i < window().tabStrip()->count(); ++i)
            texts << window().tabStrip()->tabText(i);
        return texts;
    }
    QString currentTab() { return window().tabStrip()->tabText(window().tabStrip()->currentIndex()); }
    QString activeChild()
    {
        QMdiSubWindow *sub = window().mdiArea()->currentSubWindow();
        return sub && sub->widget() ? sub->widget()->windowTitle() : QString();
    }

    // The session of an operator of the other role holding rights.
    void operatorWithRights(const QString &rights)
    {
        folder.setOperator(QStringLiteral("张三"), false);
        SessionInfo session = CurrentSession();
        session.OperatorRights = rights;
        PublishSession(session);
    }

    FixedClock clock;
    DialogScript script;
    QStringList opened;
    bool desktopOpens = true;  // false: the desktop has nothing to open a file with
    QStringList started;
    QList<int> loginModes;
    bool loginSucceeds = true;
    std::unique_ptr<TFrm_Main> main;
};
