/*
 * Ties the class of each base-data window to its class name as text, so that code knowing just the
 * name can have the window built. One template makes the factory for a class, and a single call
 * hands all the factories to the module registry. A name can be opened only after that call.
 */
#include "basedata/BaseDataForms.h"

#include "basedata/AA_BaseEdit1.h"
#include "basedata/AA_BaseList.h"
#include "basedata/AA_CompanyEdit1.h"
#include "basedata/AA_CompanyList.h"
#include "basedata/AA_GoodsEdit1.h"
#include "basedata/AA_GoodsList.h"
#include "basedata/AA_StaffEdit1.h"
#include "basedata/Clt_DepartmentEdit1.h"
#include "basedata/Clt_DepartmentList.h"
#include "basedata/Clt_StaffList.h"
#include "basedata/Clt_TreeList.h"
#include "core/shell/ModuleRegistry.h"

namespace {

template <class Form>
void Register(const char *className)
{
    // The lambda captures nothing: a call builds a new window and passes owner to its constructor.
    RegisterFormFactory(QLatin1String(className), [](QWidget *owner) -> QWidget * { return new Form(owner); });
}

} // namespace

void RegisterBaseDataForms()
{
    Register<TFrm_AA_BaseList>("TFrm_AA_BaseList");
    Register<TFrm_AA_BaseEdit1>("TFrm_AA_BaseEdit1");
    Register<TFrm_Clt_DepartmentList>("TFrm_Clt_DepartmentList");
    Register<TFrm_Clt_DepartmentEdit1>("TFrm_Clt_DepartmentEdit1");
    Register<TFrm_AA_GoodsEdit1>("TFrm_AA_GoodsEdit1");
    Register<TFrm_AA_GoodsList>("TFrm_AA_GoodsList");
    Register<TFrm_Clt_TreeList>("TFrm_Clt_TreeList");
    Register<TFrm_AA_CompanyList>("TFrm_AA_CompanyList");
    Register<TFrm_AA_CompanyEdit1>("TFrm_AA_CompanyEdit1");
    Register<TFrm_Clt_StaffList>("TFrm_Clt_StaffList");
    Register<TFrm_AA_StaffEdit1>("TFrm_AA_StaffEdit1");
}
