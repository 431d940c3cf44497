#include "platform/db/Connection.h"

#include <vector>

namespace db {
namespace {

// SQLite's own affinity rules decide most names; dates, booleans and money get their own types
// because Access-era schemas declare them so and views format them differently.
FieldType typeFromDeclaration(const QString &declared)
{
    const QString type = declared.toLower();
    if (type.contains(QLatin1String("bool")) || type.contains(QLatin1String("bit")) || type.contains(QLatin1String("yesno")))
        return FieldType::Boolean;
    if (type.contains(QLatin1String("datetime")) || type.contains(QLatin1String("timestamp")))
        return FieldType::DateTime;
    if (type.contains(QLatin1String("date")))
        return FieldType::Date;
    if (type.contains(QLatin1String("int")))
        return FieldType::Integer;
    if (type.contains(QLatin1String("char")) || type.contains(QLatin1String("text")) || type.contains(QLatin1String("clob"))
        || type.contains(QLatin1String("memo")) || type.contains(QLatin1String("guid")))
        return FieldType::Text;
    if (type.contains(QLatin1String("blob")) || type.contains(QLatin1String("binary")) || type.contains(QLatin1String("image")))
        return FieldType::Blob;
    return FieldType::Float;  // real, float, double, numeric, decimal, money, currency
}

FieldType typeFromValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return FieldType::Integer;
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::Text;
    }
}

} // namespace

int LoadQuery(Statement &statement, MemTable &table)
{
    const int columns = statement.columnCount();
    const bool makeFields = table.fieldCount() == 0;
    std::vector<int> target(size_t(columns), -1);
    QStringList names;
    for (int column = 0; column < columns; ++column) {
        const QString name = statement.columnName(column);
        if (makeFields) {
            // A second column of the same name (a join) would be unreachable by name: the first wins.
            if (!names.contains(name, Qt::CaseInsensitive)) {
                target[size_t(column)] = int(names.size());
                names.append(name);
            }
        } else {
            target[size_t(column)] = table.fieldIndex(name);
        }
    }
    const int width = makeFields ? int(names.size()) : table.fieldCount();

    QList<QVariantList> rows;
    while (statement.next()) {
        QVariantList values;
        values.resize(width);
        for (int column = 0; column < columns; ++column) {
            const int field = target[size_t(column)];
            if (field >= 0)
                values[field] = statement.value(column);
        }
        rows.append(std::move(values));
    }

    if (makeFields) {
        for (int column = 0; column < columns; ++column) {
            const int field = target[size_t(column)];
            if (field < 0)
                continue;
            const QString declared = statement.columnDeclType(column);
            FieldType type = FieldType::Text;
            if (!declared.isEmpty()) {
                type = typeFromDeclaration(declared);
            } else {
                for (const QVariantList &row : rows) {
                    if (!row.at(field).isNull()) {
                        type = typeFromValue(row.at(field));
                        break;
                    }
                }
            }
            table.addField(names.at(field), type);
        }
    }

    // Numeric affinity stores whole amounts as integers; a Float field always holds doubles.
    for (int field = 0; field < width; ++field) {
        if (table.fieldType(field) != FieldType::Float)
            continue;
        for (QVariantList &row : rows) {
            QVariant &value = row[field];
            if (value.typeId() == QMetaType::LongLong)
                value = value.toDouble();
        }
    }

    const int count = int(rows.size());
    table.loadRows(std::move(rows));
    return count;
}

} // namespace db
