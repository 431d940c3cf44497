#include "platform/db/Connection.h"
#include "platform/db/SqliteSupport.h"

#include <algorithm>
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

FieldType typeFromStorageClass(int storageClass)
{
    switch (storageClass) {
    case SQLITE_INTEGER:
        return FieldType::Integer;
    case SQLITE_FLOAT:
        return FieldType::Float;
    case SQLITE_BLOB:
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
            // Filling a given table, the last column of a name is the one kept.
            const int field = table.fieldIndex(name);
            for (int earlier = 0; field >= 0 && earlier < column; ++earlier) {
                if (target[size_t(earlier)] == field)
                    target[size_t(earlier)] = -1;
            }
            target[size_t(column)] = field;
        }
    }
    const int width = makeFields ? int(names.size()) : table.fieldCount();

    // A declared column's type is known before the first row; any other takes the type of its
    // first value, since expressions and aggregates declare none.
    std::vector<FieldType> types(size_t(width), FieldType::Text);
    std::vector<bool> typed(size_t(width), !makeFields);
    for (int field = 0; !makeFields && field < width; ++field)
        types[size_t(field)] = table.fieldType(field);
    for (int column = 0; makeFields && column < columns; ++column) {
        const int field = target[size_t(column)];
        const QString declared = field >= 0 ? statement.columnDeclType(column) : QString();
        if (!declared.isEmpty()) {
            types[size_t(field)] = typeFromDeclaration(declared);
            typed[size_t(field)] = true;
        }
    }
    std::vector<int> unfilled;
    for (int field = 0; field < width; ++field) {
        if (std::find(target.begin(), target.end(), field) == target.end())
            unfilled.push_back(field);
    }

    ColumnStore values(width);
    sqlite3_stmt *const stmt = statement.handle();
    while (statement.next()) {
        for (int column = 0; column < columns; ++column) {
            const int field = target[size_t(column)];
            if (field < 0)
                continue;
            const int storageClass = sqlite3_column_type(stmt, column);
            if (!typed[size_t(field)] && storageClass != SQLITE_NULL) {
                types[size_t(field)] = typeFromStorageClass(storageClass);
                typed[size_t(field)] = true;
            }
            switch (storageClass) {
            case SQLITE_INTEGER:
                // Numeric affinity stores whole amounts as integers; a Float field always holds doubles.
                if (types[size_t(field)] == FieldType::Float)
                    values.pushFloat(field, double(sqlite3_column_int64(stmt, column)));
                else
                    values.pushInteger(field, sqlite3_column_int64(stmt, column));
                break;
            case SQLITE_FLOAT:
                values.pushFloat(field, sqlite3_column_double(stmt, column));
                break;
            case SQLITE_TEXT:
                values.pushText(field, detail::textValue(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                                         sqlite3_column_bytes(stmt, column)));
                break;
            case SQLITE_NULL:
                values.pushNull(field);
                break;
            default:
                values.pushValue(field, statement.value(column));
                break;
            }
        }
        for (int field : unfilled)
            values.pushNull(field);
        values.endRow();
    }

    for (int field = 0; makeFields && field < width; ++field)
        table.addField(names.at(field), types[size_t(field)]);
    const int count = values.rowCount();
    table.loadColumns(std::move(values));
    return count;
}

} // namespace db
