/*
 * Ties two service names to the engine's entry points, for lookup by name.
 */
#include "admin/AdminModule.h"

#include "admin/BackupEngine.h"
#include "core/shell/ModuleRegistry.h"

void RegisterAdminModule()
{
    RegisterService(QStringLiteral("BackupOnExit"), [] { BackupOnExit(); });
    RegisterService(QStringLiteral("ManualBackup"), [] { ManualBackup(); });
}
