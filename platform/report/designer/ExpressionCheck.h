#pragma once

#include "platform/report/designer/DesignerSources.h"

// Checks the expressions of a memo's text while it is typed: brackets that do not close, syntax
// errors and names that are no data set field, variable or function.
namespace report {

// Empty when every bracketed expression of text is sound, else the reason for the first that is not.
QString CheckTemplateText(const QString &text, const DesignerSources &sources, QChar open = QLatin1Char('['),
                          QChar close = QLatin1Char(']'));

// The same for a whole expression without brackets (check-box and barcode expressions).
QString CheckExpression(const QString &expression, const DesignerSources &sources);

} // namespace report
