#pragma once

// Puts the administration windows into the module registry under their class names, so that the
// main window's commands and the start-up open them: the settings, company information, backup
// settings, backup log, restore, logs and update windows, and the database tools.
void RegisterAdminForms();
