/*
 * Takes the program from process entry to the end of its message loop. StartProgram runs a chain
 * of checks, each of which shows its own message and ends the start when it fails, then creates
 * the data module, asks for the login and opens the main window. The order matters: AppPath comes
 * before whatever builds paths from it, and the data module before the check that borrows one of
 * its connections. Failures to add grid layouts or copy templates do not stop the start.
 */
#include "core/start/ZEB131Clt.h"

#include "core/datamodule/Clt_DM2.h"
#include "core/shell/Clt_LoginUser.h"
#include "core/shell/Clt_UserChangePWD.h"
#include "core/datamodule/DataFiles.h"
#include "core/start/DefaultTemplates.h"
#include "core/common/ErrorLog.h"
#include "core/session/Globals.h"
#include "core/shell/Main.h"
#include "core/shell/ModuleRegistry.h"
#include "core/shell/ProgramIcon.h"
#include "core/start/SingleInstance.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/Connection.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Worker.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTranslator>

#include <cstdio>
#include <memory>

namespace {
// Qt's own texts, such as standard button captions, come from these catalogues. A catalogue that
// is not found is skipped, and those texts stay in Qt's source language.
void LoadQtTranslations(QApplication &app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString &name : {QStringLiteral("qtbase_zh_CN"), QStringLiteral("qt_zh_CN")}) {
        // Owned by the application, because installTranslator does not take ownership and the
        // translator must live as long as it is installed.
        auto *translator = new QTranslator(&app);
        if (translator->load(name, folder))
            app.installTranslator(translator);
        else
            delete translator;
    }
}
} // namespace

// Stops at the first missing file, so the user sees one message even when several are gone.
bool CheckDataFiles()
{
    const struct {
        QString path;
        const char *message;
    } files[] = {
        {DataFilePath(AppPath), "数据文件丢失！"},
        {GridFilePath(AppPath), "表格文件丢失！"},
        {UpdateFilePath(AppPath), "更新文件丢失！"},
    };
    for (const auto &file : files) {
        if (!QFile::exists(file.path)) {
            ShowInfoBox(QString::fromUtf8(file.message));
            return false;
        }
    }
    return true;
}

bool CreateDataModule()
{
    try {
        // Owned by the application object. If the constructor throws, the assignment does not
        // happen and Clt_DM1 stays null.
        Clt_DM1 = new TClt_DM1(qApp);
        return true;
    } catch (const std::exception &e) {
        ShowInfoBox(QStringLiteral("系统启动失败！详细信息：") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool CheckConfigFile()
{
    const IniFile ini(ConfigIniPath());
    if (!ini.isTooLarge())
        return true;
    ShowInfoBox(QStringLiteral("配置文件过大，无法读取！\n%1").arg(QDir::toNativeSeparators(ini.path())));
    return false;
}

// Needs the connection definitions made by the data module, so it must follow CreateDataModule.
bool CheckDatabaseEngine()
{
    QString cause;
    try {
        // Constructing the connection is the whole test; it is given back at the end of the block.
        db::Connection connection(DataConnDefName);
    } catch (const std::exception &e) {
        cause = QString::fromUtf8(e.what());
    }
    // The engine is rarely what fails: a folder or file without write access is named instead.
    const QString dataFile = DataFilePath(AppPath);
    QString message;
    if (!QFileInfo(AppPath).isWritable())
        message = QStringLiteral("程序文件夹无法写入！\n%1").arg(QDir::toNativeSeparators(AppPath));
    else if (!QFileInfo(dataFile).isWritable())
        message = QStringLiteral("数据文件无法写入！\n%1").arg(QDir::toNativeSeparators(dataFile));
    else if (!cause.isEmpty())
        message = QStringLiteral("当前操作系统未安装数据库引擎！");
    if (message.isEmpty())
        return true;
    // Missing write access can be found although the connection opened. No exception text exists
    // then, so the log gets the message itself.
    if (cause.isEmpty())
        cause = message;
    // The user sees the fixed text; the log keeps the real cause (wrong key, damaged file...).
    WriteErrorLog(0, -1, 0, QStringLiteral("A_10004"), cause);
    std::fprintf(stderr, "%s\n", cause.toLocal8Bit().constData());
    ShowInfoBox(message);
    return false;
}

// Needs a finished login, for the session, and a live Clt_DM1, whose FDM_UserInfo keeps the rows
// loaded here. A query failure is logged and the question is dropped, so it never holds up the
// start.
void AskCompanyInfoAtStartup()
{
    if (!CurrentSession().isAdministrator())
        return;
    QString oldestCompany;
    try {
        db::Connection connection(DataConnDefName);
        // Ascending ids put the oldest company in row 0, the row read below. An empty table leaves
        // the name empty, and nothing is asked.
        db::Statement query =
            connection.prepare(QStringLiteral("select username from xt_userinfo order by userinfoid asc"));
        db::LoadQuery(query, Clt_DM1->FDM_UserInfo);
        if (Clt_DM1->FDM_UserInfo.rowCount() > 0)
            oldestCompany = Clt_DM1->FDM_UserInfo.value(0, QStringLiteral("username")).toString();
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10000"), QString::fromUtf8(e.what()));
        return;
    }
    if (!oldestCompany.contains(QStringLiteral("Corvane")))
        return;
    // Null when no form was registered under this name, in which case the question is left out.
    QWidget *form = CreateRegisteredForm(QStringLiteral("TFrm_Clt_UserInfo"), nullptr);
    if (!form)
        return;
    form->setProperty("Mode", 0);
    form->setWindowTitle(QStringLiteral("请填写您的公司或个人信息"));
    if (auto *closeButton = form->findChild<QPushButton *>(QStringLiteral("BitBtn1")))
        closeButton->setText(QStringLiteral("下次再说(&C)"));
    // With CustomizeWindowHint the title bar gets only what is listed, so it has no close button
    // and the form's own button, relabelled above, is the visible way to postpone.
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (auto *dialog = qobject_cast<QDialog *>(form))
        dialog->exec();
    delete form;
}

// The core's own dialogs that the ribbon opens by name, beside those the subsystems register.
static void RegisterCoreForms()
{
    RegisterFormFactory(QStringLiteral("TFrm_Clt_UserChangePWD"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_Clt_UserChangePWD(owner); });
}

// A start that is refused, and one that ends in an exception, return 0 like a normal exit, so the
// exit code does not tell them apart.
int StartProgram(int argc, char *argv[])
{
    QApplication app(argc, argv);
    try {
        InitGlobals();
        RegisterCoreForms();
        // applicationDirPath needs the application object, and the calls below that build paths
        // need this value.
        AppPath = QDir::cleanPath(QCoreApplication::applicationDirPath());
        QApplication::setApplicationName(AppTitle + VersionText());
        QApplication::setWindowIcon(ProgramIcon());
        LoadQtTranslations(app);

        // The size check comes first because the instance guard reads the same config.ini. The
        // guard precedes the data file steps, so a refused second copy does not touch those files.
        if (!CheckConfigFile() || !SingleInstanceGuard(ConfigIniPath(), AppTitle + VersionText()))
            return 0;
        if (!CheckDataFiles())
            return 0;
        // Without them a window of this build would open on an empty layout; the program still runs.
        if (const QString reason = AddMissingGridLayouts(AppPath); !reason.isEmpty())
            WriteErrorLog(0, 0, 0, QStringLiteral("A_10006"), reason);
        if (!CreateDataModule() || !CheckDatabaseEngine())
            return 0;
        CopyMissingDefaultTemplates(AppPath);

        {
            // The block destroys the login window before the main window is built; the outcome
            // survives in LoginOkFlag.
            TFrm_Clt_LoginUser login(&app);
            login.Mode = 1;
            login.ShowModal();
        }
        if (!LoginOkFlag)
            return 0;
        AskCompanyInfoAtStartup();

        // Closing the main window ends the message loop but does not free it: a worker still
        // running (an exit backup, a late load) may serve steps that read Frm_Main until
        // WaitForAllWorkers returns. The global is cleared before the window goes.
        const auto mainWindow = std::make_unique<TFrm_Main>();
        Frm_Main = mainWindow.get();
        // Declared after mainWindow and therefore run before its destructor, also when an
        // exception leaves this function.
        const auto clearMainWindow = qScopeGuard([] { Frm_Main = nullptr; });
        Frm_Main->showMaximized();
        CreateSharedWaitWindow();
        const int result = app.exec();
        WaitForAllWorkers();
        return result;
    } catch (const std::exception &e) {
        ShowInfoBox(QString::fromUtf8(e.what()));
        return 0;
    }
}
