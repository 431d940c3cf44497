/*
 * Builds grid column descriptions from plain arguments; settings not assigned here keep the
 * defaults of GridColumn, and the read-only variant differs just in that flag.
 */
#include "core/grid/FixedColumn.h"

grid::GridColumn FixedColumn(const QString &field, const QString &caption, int width, grid::EditorKind editor,
                             bool readOnly)
{
    grid::GridColumn column;
    column.field = field;
    column.caption = caption;
    column.width = width;
    column.editor = editor;
    column.readOnly = readOnly;
    return column;
}

grid::GridColumn ReadOnlyColumn(const QString &field, const QString &caption, int width, grid::EditorKind editor)
{
    return FixedColumn(field, caption, width, editor, true);
}
