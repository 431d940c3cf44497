#include "core/start/ZEB131Clt.h"
#include "slips/PR_PrintCfgList.h"

int main(int argc, char *argv[])
{
    RegisterPrintCfgList();
    return StartProgram(argc, argv);
}
