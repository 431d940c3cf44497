/*
 * Registers each database tool under a service name as a function returning text, so the shell can
 * start it by name.
 */
#include "admin/ToolServices.h"

#include "admin/CompactDataFile.h"
#include "admin/RefreshKeysOrPinyin.h"
#include "admin/SyncPcTime.h"
#include "core/shell/ModuleRegistry.h"

void RegisterToolServices()
{
    RegisterTextService(QStringLiteral("CompactDatabase"), [] { return CompactDataFile(); });
    // The argument is the RefreshMode: 0 for keys and sums, 1 for initials.
    RegisterTextService(QStringLiteral("RefreshTableKeys"), [] { return RefreshKeysOrPinyin(0); });
    RegisterTextService(QStringLiteral("RefreshNameCodes"), [] { return RefreshKeysOrPinyin(1); });
    RegisterTextService(QStringLiteral("SetPcClock"), [] { return SyncPcTime(); });
}
