#pragma once

#include "core/session/BackupSettings.h"
#include "platform/db/MemTable.h"
#include "platform/report/ReportEngine.h"

#include <QObject>
#include <QString>
#include <atomic>

// Online-update values the data module sets when it is created.
extern std::atomic<int> UpdateAbortFlag;  // 1: no downloaded update is waiting
extern QString UpdaterPath;               // AppPath + "/ZebUpgrader", a native program
extern int UpdateVersionCode;             // 21, compared with the update server's code
extern QString UpdaterUrl;
extern QString VersionInfoUrl;

// The one data module of the process: the connection definitions every database call names, the
// shared memory tables through which windows and printing exchange rows, and the backup settings
// of config.ini (the members of BackupSettings). Created by the start-up before the login and kept
// until the process ends.
class TClt_DM1 : public QObject, public BackupSettings
{
    Q_OBJECT
public:
    explicit TClt_DM1(QObject *owner = nullptr);
    ~TClt_DM1() override;

    // (Re)registers the three connection definitions; closes every pooled connection first, so it
    // also serves after the data file was replaced. Never throws; a failure is logged with its cause.
    void BuildConnectionPool();
    // Reads the backup settings of config.ini into the members below and moves B_nextdate1 on.
    void LoadBackupConfig();

    // Shared memory tables.
    db::MemTable FDM_PrintData1;
    db::MemTable FDM_PrintData2;
    db::MemTable FDM_PrintFile;
    db::MemTable FDM_GridCfg;
    db::MemTable FDM_LabelCfg;
    db::MemTable FDM_Treeview;
    db::MemTable FDM_UserInfo;
    db::MemTable FDM_BakLog;

    // The report every slip prints through (its part of the module: core/print/ReportModule.h).
    report::Report frxReport1;

    // Beside the backup settings of the base.
    QString BakTimeOfDay;
    QString BakFilePath;
    QString BakFileName;
    QString ManualBakTime;
    QString ManualBakFile;

private:
    void RemoveLeftovers();
};

extern TClt_DM1 *Clt_DM1;

// config.ini of the program folder.
QString ConfigIniPath();
