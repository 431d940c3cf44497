#include "admin/AdminModule.h"

#include "admin/BackupEngine.h"
#include "admin/Clt_BakCfg.h"
#include "admin/Clt_BakLog.h"
#include "admin/Clt_RestoreFile.h"
#include "core/shell/ModuleRegistry.h"

void RegisterAdminModule()
{
    RegisterService(QStringLiteral("BackupOnExit"), [] { BackupOnExit(); });
    RegisterService(QStringLiteral("ManualBackup"), [] { ManualBackup(); });
    RegisterFormFactory(QStringLiteral("TFrm_Clt_BakCfg"), [](QWidget *owner) -> QWidget * { return new TFrm_Clt_BakCfg(owner); });
    RegisterFormFactory(QStringLiteral("TFrm_Clt_BakLog"), [](QWidget *owner) -> QWidget * { return new TFrm_Clt_BakLog(owner); });
    RegisterFormFactory(QStringLiteral("TFrm_Clt_RestoreFile"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_Clt_RestoreFile(owner); });
}
