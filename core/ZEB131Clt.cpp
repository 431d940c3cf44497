/*
 * Creates the process's Qt application object and returns 0.
 */
#include "core/ZEB131Clt.h"

#include <QApplication>

int StartProgram(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return 0;
}
