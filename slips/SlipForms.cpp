/*
 * Registers a factory for each of three slip windows; the first keeps its own copy of slipKind,
 * calls it anew for every window it makes, and falls back to kind 0 when the function is empty.
 */
#include "slips/SlipForms.h"

#include "slips/AA_ModalAdd1.h"
#include "slips/AA_ModalEdit1.h"
#include "slips/Clt_GoodsSel1.h"
#include "core/shell/ModuleRegistry.h"

void RegisterSlipForms(std::function<int()> slipKind)
{
    RegisterFormFactory(QStringLiteral("TFrm_AA_ModalAdd1"), [slipKind](QWidget *owner) -> QWidget * {
        return new TFrm_AA_ModalAdd1(slipKind ? slipKind() : 0, owner);
    });
    RegisterFormFactory(QStringLiteral("TFrm_AA_ModalEdit1"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_AA_ModalEdit1(owner); });
    RegisterFormFactory(QStringLiteral("TFrm_Clt_GoodsSel1"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_Clt_GoodsSel1(owner); });
}
