#pragma once

#include <functional>

// Puts the slip windows into the module registry under their class names: "TFrm_AA_ModalAdd1"
// (its kind, 0 with lines or 1 without, read from slipKind when the window is made) and
// "TFrm_AA_ModalEdit1" (properties BillId and BillType set by the creator), and the item selection
// "TFrm_Clt_GoodsSel1" (property TargetLines, see there).
void RegisterSlipForms(std::function<int()> slipKind);
