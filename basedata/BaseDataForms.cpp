#include "basedata/BaseDataForms.h"

#include "basedata/AA_CompanyEdit1.h"
#include "basedata/AA_CompanyList.h"
#include "basedata/Clt_TreeList.h"
#include "core/shell/ModuleRegistry.h"

void RegisterBaseDataForms()
{
    RegisterFormFactory(QStringLiteral("TFrm_Clt_TreeList"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_Clt_TreeList(owner); });
    RegisterFormFactory(QStringLiteral("TFrm_AA_CompanyList"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_AA_CompanyList(owner); });
    RegisterFormFactory(QStringLiteral("TFrm_AA_CompanyEdit1"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_AA_CompanyEdit1(owner); });
}
