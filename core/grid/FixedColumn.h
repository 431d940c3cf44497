#pragma once

#include "platform/grid/GridTypes.h"

#include <QString>

// A grid column laid out in code rather than by a grid layout (the columns of a settings dialog).
grid::GridColumn FixedColumn(const QString &field, const QString &caption, int width,
                             grid::EditorKind editor = grid::EditorKind::Text, bool readOnly = false);
// The same, shown only: the operator cannot change its cells.
grid::GridColumn ReadOnlyColumn(const QString &field, const QString &caption, int width,
                                grid::EditorKind editor = grid::EditorKind::Text);
