#pragma once

// Plugs the maintenance part of the administration into the core: the database tools of the tool
// tab, the online update, the update log, the system log and the operation log of one bill.
void RegisterMaintenance();
