#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"

#include <QCoreApplication>
#include <QTextStream>

// Writes the three data files into the program folder given as the only argument, each only when it
// is missing: a rebuild never touches data a user already has.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        err << "usage: make_datafiles <program folder>\n";
        return 2;
    }
    InitFixedGlobals();
    const QString reason = CreateMissingDataFiles(arguments.at(1));
    if (!reason.isEmpty()) {
        err << "make_datafiles: " << reason << '\n';
        return 1;
    }
    return 0;
}
