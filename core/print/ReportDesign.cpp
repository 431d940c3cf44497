/*
 * Describes to the report designer what a print template may use, then opens the designer with
 * that description. Field names and functions come from the same lists and registration that
 * printing uses, so both sides offer the same names.
 */
#include "core/print/ReportDesign.h"

#include "core/print/PrintFields.h"
#include "core/print/ReportModule.h"
#include "platform/report/designer/DesignerWindow.h"

report::DesignerSources PrintDesignerSources()
{
    report::DesignerSources sources;
    sources.dataSets.append({QStringLiteral("frxDBDataset1"), PrintFieldAliases(PrintMasterFieldList()), {}});
    sources.dataSets.append({QStringLiteral("frxDBDataset2"), PrintFieldAliases(PrintDetailFieldList()), {}});
    // This report is only a collector: registering on it yields the function list, which is handed
    // to the sources before it goes out of scope.
    report::Report functions;
    RegisterReportFunctions(functions);
    sources.functions = functions.functions();
    return sources;
}

bool DesignPrintTemplate(const QString &templatePath, const QString &styleName, QWidget *parent)
{
    return report::DesignTemplate(templatePath, styleName, PrintDesignerSources(), parent);
}
