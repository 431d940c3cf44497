#include "admin/AdminForms.h"
#include "admin/AdminModule.h"
#include "basedata/AA_InputData1.h"
#include "basedata/BaseDataForms.h"
#include "core/shell/MainCommands.h"
#include "core/start/ZEB131Clt.h"
#include "slips/PR_PrintCfgList.h"
#include "slips/SS_SaleQuery1.h"
#include "slips/SlipForms.h"

int main(int argc, char *argv[])
{
    // The modules plug into the core before it starts; the ribbon enables what is registered.
    RegisterBaseDataForms();
    RegisterSlipForms([] { return SlipKind.load(); });
    RegisterSaleQuery();
    RegisterPrintCfgList();
    RegisterAdminForms();
    RegisterAdminModule();
    RegisterImportForm();
    return StartProgram(argc, argv);
}
