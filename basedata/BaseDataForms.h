#pragma once

// Puts the base-data windows into the module registry under their class names, so that the ribbon
// and the lookups' "新增" open them ("TFrm_Clt_TreeList" takes the properties PickMode, TypeTable and
// TypeKeyField from its creator).
void RegisterBaseDataForms();
