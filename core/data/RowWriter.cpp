#include "core/data/RowWriter.h"

#include "core/common/TextHelpers.h"
#include "core/data/SqlLiterals.h"
#include "platform/db/Connection.h"

namespace {

// The placeholder of one literal. A number SQLite reads as floating point is bound as its text and
// converted by SQLite's own reading, so the double is the one the literal gives, bit for bit; a
// minus sign is applied after the reading, as the literal's minus is (so -0.0 stays negative).
QString Placeholder(const SqlLiteral &literal, int index)
{
    switch (literal.kind) {
    case SqlLiteral::Real:
        return QStringLiteral("cast(?%1 as real)").arg(index);
    case SqlLiteral::NegativeReal:
        return QStringLiteral("cast(?%1 as real)*-1").arg(index);
    default:
        return QStringLiteral("?%1").arg(index);
    }
}

[[noreturn]] void RefuseNotFinite(const QString &table, const QString &column, const QVariant &text)
{
    throw db::Error(QStringLiteral("The value of %1.%2 is no finite number: %3").arg(table, column, text.toString()));
}

struct BoundList {
    bool bindable = true;
    QStringList placeholders;
    QVariantList values;
};

// Reads the literals of a list meant for columns (one per item); any non-finite value is refused.
BoundList BindLiterals(const QString &table, const QStringList &columns, const QList<SqlLiteral> &literals,
                       int firstIndex)
{
    BoundList list;
    for (qsizetype i = 0; i < literals.size(); ++i) {
        const SqlLiteral &literal = literals[i];
        if (literal.kind == SqlLiteral::NotFinite)
            RefuseNotFinite(table, i < columns.size() ? columns[i] : QStringLiteral("#%1").arg(i + 1), literal.value);
        if (literal.kind == SqlLiteral::Expression)
            list.bindable = false;
        list.placeholders << Placeholder(literal, firstIndex + int(i));
        list.values << literal.value;
    }
    return list;
}

QStringList ColumnNames(const QString &columns)
{
    QStringList names;
    for (const QStringView item : SplitSqlList(columns))
        names << item.toString();
    return names;
}

bool AllNames(const QStringList &names)
{
    for (const QString &name : names) {
        if (!IsSqlName(name))
            return false;
    }
    return true;
}

// Named parameters for what the engine adds to a list that runs as text: the text may hold "?".
QStringList ExtraNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral(":extra%1").arg(i);
    return names;
}

void BindExtras(db::Statement &statement, const QVariantList &extraValues)
{
    const QStringList names = ExtraNames(int(extraValues.size()));
    for (qsizetype i = 0; i < extraValues.size(); ++i)
        statement.bind(names[i], extraValues[i]);
}

} // namespace

RowWriter::RowWriter(db::Connection &connection)
    : m_connection(connection)
{
}

void RowWriter::insert(const QString &table, const QString &columns, const QString &values,
                       const QStringList &extraColumns, const QVariantList &extraValues)
{
    const QStringList names = ColumnNames(columns);
    QList<SqlLiteral> literals;
    for (const QStringView item : SplitSqlList(values))
        literals << ReadSqlLiteral(item);
    const BoundList list = BindLiterals(table, names, literals, 1);
    const QString allColumns = (names + extraColumns).join(QLatin1Char(','));
    if (list.bindable && names.size() == literals.size() && AllNames(names)) {
        QStringList placeholders = list.placeholders;
        for (qsizetype i = 0; i < extraValues.size(); ++i)
            placeholders << QStringLiteral("?%1").arg(literals.size() + i + 1);
        db::Statement statement =
            m_connection.prepare(QStringLiteral("insert into %1(%2)values(%3)").arg(table, allColumns, placeholders.join(u',')));
        statement.bindAll(list.values + extraValues);
        statement.exec();
        return;
    }
    QStringList parts = values.isEmpty() ? QStringList() : QStringList{values};
    parts << ExtraNames(int(extraValues.size()));
    const QString columnText = (columns.isEmpty() ? extraColumns : QStringList{columns} + extraColumns).join(u',');
    db::Statement statement =
        m_connection.prepare(QStringLiteral("insert into %1(%2)values(%3)").arg(table, columnText, parts.join(u',')));
    BindExtras(statement, extraValues);
    statement.exec();
}

void RowWriter::update(const QString &table, const QString &setList, const QString &keyColumn, const QVariant &key)
{
    const QList<SqlAssignment> assignments = ReadSqlAssignments(setList);
    QStringList columns;
    QList<SqlLiteral> literals;
    bool named = true;
    for (const SqlAssignment &assignment : assignments) {
        named = named && !assignment.column.isEmpty();
        columns << assignment.column;
        literals << assignment.value;
    }
    const BoundList list = BindLiterals(table, columns, literals, 1);
    if (list.bindable && named && !assignments.isEmpty()) {
        QStringList pairs;
        for (qsizetype i = 0; i < columns.size(); ++i)
            pairs << columns[i] + QLatin1Char('=') + list.placeholders[i];
        db::Statement statement = m_connection.prepare(QStringLiteral("update %1 set %2 where %3=?%4")
                                                .arg(table, pairs.join(u','), keyColumn)
                                                .arg(columns.size() + 1));
        statement.bindAll(list.values + QVariantList{key});
        statement.exec();
        return;
    }
    db::Statement statement = m_connection.prepare(
        QStringLiteral("update %1 set %2 where %3=%4").arg(table, setList, keyColumn, ExtraNames(1).constFirst()));
    BindExtras(statement, {key});
    statement.exec();
}

void RowWriter::update(const QString &table, const QString &setList, const QString &condition)
{
    const QList<SqlAssignment> where = ReadSqlAssignments(condition);
    if (where.size() == 1 && !where[0].column.isEmpty()
        && (where[0].value.kind == SqlLiteral::Integer || where[0].value.kind == SqlLiteral::Text)) {
        update(table, setList, where[0].column, where[0].value.value);
        return;
    }
    for (const SqlAssignment &assignment : ReadSqlAssignments(setList)) {
        if (assignment.value.kind == SqlLiteral::NotFinite)
            RefuseNotFinite(table, assignment.column, assignment.value.value);
    }
    m_connection.exec(QStringLiteral("update %1 set %2 where %3").arg(table, setList, condition));
}
