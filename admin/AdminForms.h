#pragma once

// Puts the administration windows into the module registry under their class names, so that the
// main window's commands and the start-up open them: "TFrm_Clt_SysCfg", "TFrm_Clt_MyCfg" and
// "TFrm_Clt_UserInfo".
void RegisterAdminForms();
