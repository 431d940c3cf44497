#include "core/start/ZEB131Clt.h"
#include "slips/SS_SaleQuery1.h"

int main(int argc, char *argv[])
{
    RegisterSaleQuery();
    return StartProgram(argc, argv);
}
