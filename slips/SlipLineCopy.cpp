/*
 * Copies rows between tables that may differ in columns and types by rebuilding each row field by
 * field, matched by name. AppendCopiedRows opens a row, CopyRowFields fills it and the post closes
 * it before the next begins.
 */
#include "slips/SlipLineCopy.h"

#include "platform/db/MemTable.h"

namespace {

void CopyRowFields(const db::MemTable &source, int row, db::MemTable &target, const QStringList &skip)
{
    // The target's fields lead, so source columns it lacks are dropped.
    for (const db::Field &field : target.fields()) {
        if (skip.contains(field.name, Qt::CaseInsensitive))
            continue;
        const int from = source.fieldIndex(field.name);
        if (from < 0)
            continue;
        const QVariant value = source.value(row, from);
        switch (field.type) {
        case db::FieldType::Text:
            target.setFieldValue(field.name, value.isNull() ? QVariant() : QVariant(value.toString()));
            break;
        case db::FieldType::Date:
        case db::FieldType::DateTime: {
            // An empty date text becomes null.
            const QString text = value.toString();
            target.setFieldValue(field.name, text.isEmpty() ? QVariant() : QVariant(text));
            break;
        }
        // A null turns into false here, while texts and numbers keep it null.
        case db::FieldType::Boolean:
            target.setFieldValue(field.name, value.toBool());
            break;
        case db::FieldType::Blob:
            target.setFieldValue(field.name, value);
            break;
        default:
            target.setFieldValue(field.name, value.isNull() ? QVariant() : QVariant(value.toDouble()));
        }
    }
}

} // namespace

void AppendCopiedRows(db::MemTable &lines, const db::MemTable &source, const QStringList &skip)
{
    for (int row = 0; row < source.rowCount(); ++row) {
        lines.append();
        CopyRowFields(source, row, lines, skip);
        lines.post();
    }
    // This also moves to row 0 when source was empty but lines already had rows.
    if (lines.rowCount() > 0)
        lines.setCurrentRow(0);
}
