#pragma once

// Puts the base-data windows into the module registry under their class names, so that the ribbon
// and the lookups' "新增" open them: "TFrm_Clt_TreeList" (properties PickMode, TypeTable and
// TypeKeyField set by the creator), "TFrm_AA_CompanyList" and "TFrm_AA_CompanyEdit1".
void RegisterBaseDataForms();
