#pragma once

#include "platform/report/designer/DesignerSources.h"

#include <QString>

class QWidget;

// Designing a print template: the report designer over the report module's two print data sets,
// present with all their fields and no rows, and its registered functions. Designing writes no log
// row and touches no print counter.

// What a print template may refer to: "frxDBDataset1" (header) and "frxDBDataset2" (lines) with the
// field names templates know, and the amount functions with their categories and descriptions.
report::DesignerSources PrintDesignerSources();

// Opens the designer modally on the template at templatePath, titled with the style's name (saving
// writes that file); a template that cannot be read is told in a message. Returns whether the
// template was saved.
bool DesignPrintTemplate(const QString &templatePath, const QString &styleName, QWidget *parent);
