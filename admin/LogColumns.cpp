/*
 * Builds the list afresh on each call through one local helper that sets every column read-only; a
 * field name must match the log query's column.
 */
#include "admin/LogColumns.h"

QList<grid::GridColumn> LogColumns()
{
    auto column = [](const char *field, const QString &caption, int width) {
        grid::GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = caption;
        c.width = width;
        c.readOnly = true;
        return c;
    };
    return {column("op_name", QStringLiteral("操作员"), 90), column("opdate", QStringLiteral("操作时间"), 150),
            column("billcode", QStringLiteral("单据编号"), 150), column("opcontent", QStringLiteral("事件"), 400)};
}
