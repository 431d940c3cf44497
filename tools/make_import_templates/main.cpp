#include "basedata/import/ImportTemplates.h"

#include <QCoreApplication>
#include <QTextStream>

// Writes the import template workbooks into the folder given as the only argument (the program
// folder's Template/).
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        err << "usage: make_import_templates <folder>\n";
        return 2;
    }
    const QString reason = WriteImportTemplates(arguments.at(1));
    if (!reason.isEmpty()) {
        err << "make_import_templates: " << reason << '\n';
        return 1;
    }
    return 0;
}
