/*
 * Calls the registration function of the tool services and of each maintenance window, one after
 * another.
 */
#include "admin/Maintenance.h"

#include "admin/Clt_OpLog.h"
#include "admin/Clt_SysLog.h"
#include "admin/Clt_UpdateLog.h"
#include "admin/PC_UpdateVer.h"
#include "admin/ToolServices.h"

void RegisterMaintenance()
{
    RegisterToolServices();
    RegisterUpdateVerForm();
    RegisterUpdateLogForm();
    RegisterOpLogForm();
    RegisterSysLogForm();
}
