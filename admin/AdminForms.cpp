/*
 * Fills the module registry with factories, so a window is built only when its lambda is called.
 * Six windows are registered here directly under their class names; the tools, update and log
 * windows come in through their own registration functions, called last.
 */
#include "admin/AdminForms.h"

#include "admin/Clt_BakCfg.h"
#include "admin/Clt_BakLog.h"
#include "admin/Clt_MyCfg.h"
#include "admin/Clt_OpLog.h"
#include "admin/Clt_RestoreFile.h"
#include "admin/Clt_SysCfg.h"
#include "admin/Clt_SysLog.h"
#include "admin/Clt_UpdateLog.h"
#include "admin/Clt_UserInfo.h"
#include "admin/PC_UpdateVer.h"
#include "admin/ToolServices.h"
#include "core/shell/Main.h"
#include "core/shell/ModuleRegistry.h"
#include "core/session/Globals.h"

void RegisterAdminForms()
{
    RegisterFormFactory(QStringLiteral("TFrm_Clt_SysCfg"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_Clt_SysCfg(owner); });
    RegisterFormFactory(QStringLiteral("TFrm_Clt_MyCfg"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_Clt_MyCfg(owner); });
    // Owned by the application; once the start-up prompt has closed, it sits over the main window.
    RegisterFormFactory(QStringLiteral("TFrm_Clt_UserInfo"), [](QWidget *owner) -> QWidget * {
        // The condition groups as (owner || UserInfoFirstShow). A given owner is kept, a null
        // owner stays null while UserInfoFirstShow is set, and with the flag clear a null owner is
        // replaced by Frm_Main.
        return new TFrm_Clt_UserInfo(owner || UserInfoFirstShow ? owner : Frm_Main);
    });
    RegisterFormFactory(QStringLiteral("TFrm_Clt_BakCfg"), [](QWidget *owner) -> QWidget * { return new TFrm_Clt_BakCfg(owner); });
    RegisterFormFactory(QStringLiteral("TFrm_Clt_BakLog"), [](QWidget *owner) -> QWidget * { return new TFrm_Clt_BakLog(owner); });
    RegisterFormFactory(QStringLiteral("TFrm_Clt_RestoreFile"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_Clt_RestoreFile(owner); });
    RegisterToolServices();
    RegisterUpdateVerForm();
    RegisterUpdateLogForm();
    RegisterOpLogForm();
    RegisterSysLogForm();
}
