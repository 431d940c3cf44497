/*
 * Writes rows from SQL text lists, by binding their literals to a reusable statement where it can
 * and by running the text itself where it cannot. Both the insert and the keyed update read the
 * list into m_literals, describe it as a Shape, ask held for a statement and compile one through
 * hold on a miss. Binding then follows the order of the placeholders: the literals first, the
 * engine's own values after them. The update with a free condition passes to the keyed one when
 * the condition is a single column compared with an integer or a text. m_literals is scratch space
 * that each insert and keyed update empties first, so nothing in it outlasts a call.
 */
#include "core/data/RowWriter.h"

#include "core/common/TextHelpers.h"
#include "core/data/HeldStatements.h"
#include "platform/db/Connection.h"


namespace {

// The placeholder of one literal. A number SQLite reads as floating point is bound as its text and
// converted by SQLite's own reading, so the double is the one the literal gives, bit for bit; a
// minus sign is applied after the reading, as the literal's minus is (so -0.0 stays negative).
QString Placeholder(SqlLiteral::Kind kind, int index)
{
    // The index counts from 1, as SQLite numbers its parameters. A real at index 3 gives "cast(?3
    // as real)", a negative one "cast(?3 as real)*-1", anything else "?3".
    switch (kind) {
    case SqlLiteral::Real:
        return QStringLiteral("cast(?%1 as real)").arg(index);
    case SqlLiteral::NegativeReal:
        return QStringLiteral("cast(?%1 as real)*-1").arg(index);
    default:
        return QStringLiteral("?%1").arg(index);
    }
}

// What of a literal shapes its statement: the reals are bound through a cast, every other literal
// as it is.
char ShapeMark(SqlLiteral::Kind kind)
{
    // The values 5,1.5,-2.5 give the marks ".rn". Integers, texts and nulls share one mark because
    // their placeholders are the same, so a row with null where the last one had a text still
    // finds the held statement.
    switch (kind) {
    case SqlLiteral::Real:
        return 'r';
    case SqlLiteral::NegativeReal:
        return 'n';
    default:
        return '.';
    }
}

// Never returns, so callers need no way out after it. They call it while reading the list, before
// the row's statement runs.
[[noreturn]] void RefuseNotFinite(const QString &table, const QString &column, QStringView text)
{
    throw db::Error(
        QStringLiteral("The value of %1.%2 is no finite number: %3").arg(table, column, text.toString()));
}

// Uses the same splitter as the value list, so name i and literal i belong together. The views are
// copied into strings that do not depend on the source text.
QStringList ColumnNames(const QString &columns)
{
    QStringList names;
    for (const QStringView item : SplitSqlList(columns))
        names << item.toString();
    return names;
}

// An empty list passes; insert compares the number of names with the number of literals
// separately.
bool AllNames(const QStringList &names)
{
    for (const QString &name : names) {
        if (!IsSqlName(name))
            return false;
    }
    return true;
}

// Literal i goes to parameter i + 1, the number Placeholder gave it. Expressions and numbers that
// are not finite do not get here: the callers bind only lists without them.
void BindLiterals(db::Statement &statement, const QList<SqlLiteral> &literals)
{
    for (qsizetype i = 0; i < literals.size(); ++i) {
        const SqlLiteral &literal = literals[i];
        const int index = int(i) + 1;
        switch (literal.kind) {
        case SqlLiteral::Null:
            statement.bind(index, QVariant());
            break;
        case SqlLiteral::Integer:
            statement.bindInteger(index, literal.integer);
            break;
        case SqlLiteral::Text:
            // Only a text with a quote inside needs a copy with its doubled quotes undone.
            if (literal.text.contains(u'\''))
                statement.bindText(index, literal.unquoted());
            else
                statement.bindText(index, literal.text);
            break;
        default:
            statement.bindText(index, literal.text);  // the digits of a real, read by the cast
            break;
        }
    }
}

// first is the number after the last literal: with three literals, two extra values go to ?4 and
// ?5.
void BindExtras(db::Statement &statement, int first, const QVariantList &extraValues)
{
    for (qsizetype i = 0; i < extraValues.size(); ++i)
        statement.bind(first + int(i), extraValues[i]);
}

// Named parameters for what the engine adds to a list that runs as text: the text may hold "?".
QStringList ExtraNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral(":extra%1").arg(i);
    return names;
}

// Takes the names from ExtraNames, as the statement text does, so the two cannot drift apart.
void BindNamedExtras(db::Statement &statement, const QVariantList &extraValues)
{
    const QStringList names = ExtraNames(int(extraValues.size()));
    for (qsizetype i = 0; i < extraValues.size(); ++i)
        statement.bind(names[i], extraValues[i]);
}

} // namespace

RowWriter::RowWriter(HeldStatements &statements)
    : m_statements(statements)
{
}

// Compares whole shapes one after another. The reset has to come before the new values, since
// SQLite refuses to bind to a statement that has been stepped and not reset.
db::Statement *RowWriter::held(const Shape &shape)
{
    for (const auto &[known, statement] : m_shapes) {
        if (known == shape) {
            statement->reset();
            return statement;
        }
    }
    return nullptr;
}

// Adds an entry without looking for an equal one, so it is called only after held found nothing.
// The entry keeps a plain pointer: the statement belongs to m_statements and has to stay at its
// address while this writer is used.
db::Statement &RowWriter::hold(const Shape &shape, const QString &sql)
{
    db::Statement &statement = m_statements.statement(sql);
    m_shapes.emplace_back(shape, &statement);
    return statement;
}

void RowWriter::insert(const QString &table, const QString &columns, const QString &values,
                       const QStringList &extraColumns, const QVariantList &extraValues)
{
    m_literals.resize(0);
    Shape shape{table, columns, extraColumns, {}, false};
    bool bindable = true;
    for (const QStringView item : SplitSqlList(values)) {
        const SqlLiteral literal = ReadSqlLiteral(item);
        // The literals read so far give the position of the bad one. For columns "qty,price" and
        // values "2,nan" one literal is already stored, so names[1], "price", is reported; without
        // a name at that position it would be "#2".
        if (literal.kind == SqlLiteral::NotFinite) {
            const QStringList names = ColumnNames(columns);
            const qsizetype i = m_literals.size();
            RefuseNotFinite(table, i < names.size() ? names[i] : QStringLiteral("#%1").arg(i + 1), literal.text);
        }
        // One expression makes the whole row run as text, but the loop goes on, so a nan behind
        // the expression is still refused.
        bindable = bindable && literal.kind != SqlLiteral::Expression;
        m_literals << literal;
        shape.marks += ShapeMark(literal.kind);
    }
    db::Statement *statement = bindable ? held(shape) : nullptr;
    if (bindable && !statement) {
        // A shape is checked once per save, when its statement is compiled.
        const QStringList names = ColumnNames(columns);
        // A list whose names and values differ in number, or with a column that is no plain name,
        // gets no held statement and goes on to the text form below.
        if (names.size() == m_literals.size() && AllNames(names)) {
            QStringList placeholders;
            for (qsizetype i = 0; i < m_literals.size(); ++i)
                placeholders << Placeholder(m_literals[i].kind, int(i) + 1);
            // The extra values are numbered on from the literals. The values 5,1.5 with two extras
            // give "?1,cast(?2 as real),?3,?4".
            for (qsizetype i = 0; i < extraValues.size(); ++i)
                placeholders << QStringLiteral("?%1").arg(m_literals.size() + i + 1);
            statement = &hold(shape, QStringLiteral("insert into %1(%2)values(%3)")
                                         .arg(table, (names + extraColumns).join(u','), placeholders.join(u',')));
        }
    }
    if (statement) {
        BindLiterals(*statement, m_literals);
        BindExtras(*statement, int(m_literals.size()) + 1, extraValues);
        statement->exec();
        return;
    }
    // An empty value or column list must add no part of its own, or the joined text would begin
    // with a comma.
    QStringList parts = values.isEmpty() ? QStringList() : QStringList{values};
    parts << ExtraNames(int(extraValues.size()));
    const QString columnText = (columns.isEmpty() ? extraColumns : QStringList{columns} + extraColumns).join(u',');
    db::Statement text = m_statements.connection().prepare(
        QStringLiteral("insert into %1(%2)values(%3)").arg(table, columnText, parts.join(u',')));
    BindNamedExtras(text, extraValues);
    text.exec();
}

void RowWriter::update(const QString &table, const QString &setList, const QString &keyColumn, const QVariant &key)
{
    const QList<SqlAssignment> assignments = ReadSqlAssignments(setList);
    m_literals.resize(0);
    // An update leaves the shape's column text empty and lists its set columns and key column
    // instead. The last member, true, keeps it from ever matching an insert's shape.
    Shape shape{table, {}, {}, {}, true};
    bool bindable = !assignments.isEmpty();
    for (const SqlAssignment &assignment : assignments) {
        if (assignment.value.kind == SqlLiteral::NotFinite)
            RefuseNotFinite(table, assignment.column, assignment.value.text);
        bindable = bindable && !assignment.column.isEmpty() && assignment.value.kind != SqlLiteral::Expression;
        m_literals << assignment.value;
        shape.extraColumns << assignment.column;
        shape.marks += ShapeMark(assignment.value.kind);
    }
    shape.extraColumns << keyColumn;
    if (bindable) {
        db::Statement *statement = held(shape);
        if (!statement) {
            QStringList pairs;
            for (qsizetype i = 0; i < assignments.size(); ++i)
                pairs << assignments[i].column + u'=' + Placeholder(m_literals[i].kind, int(i) + 1);
            // The key is the parameter after the last assignment. "qty=5,price=1.5" with key
            // column k becomes "set qty=?1,price=cast(?2 as real) where k=?3".
            statement = &hold(shape, QStringLiteral("update %1 set %2 where %3=?%4")
                                         .arg(table, pairs.join(u','), keyColumn)
                                         .arg(assignments.size() + 1));
        }
        BindLiterals(*statement, m_literals);
        BindExtras(*statement, int(m_literals.size()) + 1, {key});
        statement->exec();
        return;
    }
    // All four texts go in through one arg call, which does not look for place marks inside the
    // texts it inserts; a "%1" within a text value of setList therefore stays as it is.
    db::Statement text = m_statements.connection().prepare(
        QStringLiteral("update %1 set %2 where %3=%4").arg(table, setList, keyColumn, ExtraNames(1).constFirst()));
    BindNamedExtras(text, {key});
    text.exec();
}

void RowWriter::update(const QString &table, const QString &setList, const QString &condition)
{
    const QList<SqlAssignment> where = ReadSqlAssignments(condition);
    // "saledetailid=12" is taken apart into a column and the key 12. The key then is a parameter,
    // so lines that differ only in key and values share one statement.
    if (where.size() == 1 && !where[0].column.isEmpty()
        && (where[0].value.kind == SqlLiteral::Integer || where[0].value.kind == SqlLiteral::Text)) {
        update(table, setList, where[0].column, where[0].value.value());
        return;
    }
    // This path does not go through the keyed update, so it has to look for numbers that are not
    // finite itself before the text runs.
    for (const SqlAssignment &assignment : ReadSqlAssignments(setList)) {
        if (assignment.value.kind == SqlLiteral::NotFinite)
            RefuseNotFinite(table, assignment.column, assignment.value.text);
    }
    m_statements.connection().exec(QStringLiteral("update %1 set %2 where %3").arg(table, setList, condition));
}
