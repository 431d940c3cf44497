/*
 * Serves one batch change in three steps: the SET list is built once, applied to one row per call,
 * and then copied into the rows already loaded. The caller mirrors only rows whose update
 * succeeded, so the grid and the table agree.
 */
#include "basedata/BatchUpdate.h"

#include "core/common/DateHelpers.h"
#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/session/Globals.h"
#include "platform/db/MemTable.h"

QString BatchSetText(const BatchChange &change)
{
    const QString stamp = QStringLiteral(",updatetime=%1,updateop=%2")
                              .arg(SqlTextLiteral(NowText()), SqlTextLiteral(CurrentSession().OperatorName));
    // Kind -20 with Value 7 and Column goodstypeid gives "goodstypeid=7" and the stamp; the
    // category's name in Text is left for the mirror.
    if (change.Kind < 0)
        return change.Column + QLatin1Char('=') + QString::number(change.Value) + stamp;
    return change.TextColumn + QLatin1Char('=') + SqlTextLiteral(change.Text) + stamp;
}

QString ApplyBatchChange(const QString &table, const QString &keyColumn, qint64 id, const QString &setText)
{
    const QString key = keyColumn + QLatin1Char('=') + QString::number(id);
    // A batch change has no duplicate to look for, so that condition asks for key 0.
    return UpdateRecord(0, nullptr, table, setText, key, keyColumn + QStringLiteral("=0"), key, table, keyColumn,
                        QStringLiteral("*"));
}

void MirrorBatchChange(db::MemTable &rows, int row, const BatchChange &change)
{
    if (!change.TextColumn.isEmpty() && rows.hasField(change.TextColumn))
        rows.setValue(row, change.TextColumn, change.Text);
    if (!change.Column.isEmpty() && rows.hasField(change.Column)) {
        const int field = rows.fieldIndex(change.Column);
        if (rows.fieldType(field) == db::FieldType::Boolean)
            rows.setValue(row, field, change.Value != 0);
        else
            rows.setValue(row, field, change.Value);
    }
}
