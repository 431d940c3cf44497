#pragma once

#include <QString>

class QWidget;
namespace grid {
class DataGrid;
}

// Export of what a grid shows to a file the operator chooses: XLSX or XLS (numbers, dates and their
// display formats kept as Excel's own), text with "," between fields, HTML or XML. Groups are
// written expanded; while the grid shows check boxes only the ticked rows are written. The format
// follows the extension of the chosen name (".xlsx" is added when it has none of the five). Every
// outcome is told in a notice box. GUI thread.
void ExportGridToFile(QWidget *window, grid::DataGrid *view);

// The proposed file name (without extension): the window's caption, "_" and the caption of the tab
// page the grid sits on when it sits directly on one, then "_" and the stamp "yyyyMMddhhmmss" of now.
QString ProposedExportName(QWidget *window, grid::DataGrid *view);
