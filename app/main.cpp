#include "core/start/ZEB131Clt.h"

int main(int argc, char *argv[])
{
    return StartProgram(argc, argv);
}
