#pragma once

#include "platform/report/DataSet.h"
#include "platform/report/ReportEngine.h"

#include <QList>

// What a template may refer to, handed to the designer by its caller: the data sets with their
// fields (rows are not needed: designing shows the layout, the preview prints them empty) and the
// registered functions with their categories and descriptions.
namespace report {

struct DesignerSources {
    QList<DataSet> dataSets;
    QList<RegisteredFunction> functions;
};

// The variables every template may use.
const QStringList &SystemVariables();

} // namespace report
