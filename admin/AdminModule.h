#pragma once

// Plugs the administration windows and services into the core: the exit and manual backup, the
// backup settings, the backup log and the restore.
void RegisterAdminModule();
