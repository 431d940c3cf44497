#pragma once

// Plugs the backups into the core: the backup on exit and the manual backup.
void RegisterAdminModule();
