/*
 * Stores and reads table cells column by column, with the row count kept beside the columns in
 * data that copies share. Writes first let prepareFor settle how the column holds the incoming
 * value, which may convert the whole column; the value then goes into the matching array. In a
 * typed column the null flags and the value array stay equally long, so one row index fits both.
 * Row loading pushes a value to each column and then calls endRow, which is what makes the row
 * count. Number reading and totals work straight on the typed arrays where they can.
 */
#include "platform/db/ColumnStore.h"

#include "platform/sys/VariantValues.h"

#include <algorithm>
#include <cassert>

namespace db {

// Only exact types get an array of their own. A bool or an unsigned number goes to Variants,
// because an Integers column can give back nothing but int or qlonglong.
ColumnStore::Kind ColumnStore::kindOf(const QVariant &value)
{
    // A variant with a type but no value (QVariant(QMetaType)) is kept as it is, not taken for NULL.
    if (value.data_ptr().is_null)
        return value.isValid() ? Kind::Variants : Kind::Empty;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return Kind::Integers;
    case QMetaType::Double:
        return Kind::Floats;
    case QMetaType::QString:
        return Kind::Texts;
    default:
        return Kind::Variants;
    }
}

QVariant ColumnStore::Column::at(size_t row) const
{
    // These two kinds are answered before the flags are looked at: a Variants column has no flags,
    // and an Empty one has no values.
    switch (kind) {
    case Kind::Variants:
        return variants[row];
    case Kind::Empty:
        return QVariant();
    default:
        break;
    }
    if (nulls[row])
        return QVariant();
    switch (kind) {
    case Kind::Integers:
        // The stored width is always 64 bits, so the remembered type decides what comes back: an
        // int 5 reads as an int again, not as a qlonglong.
        return integerType == QMetaType::Int ? QVariant(int(integers[row])) : QVariant(qlonglong(integers[row]));
    case Kind::Floats:
        return floats[row];
    default:
        return texts[row];
    }
}

// A NULL fits every kind and never converts a column. The result Empty means "store a NULL" even
// when the column itself is Integers, Floats or Texts, and the callers rely on that to tell a NULL
// from a value.
ColumnStore::Kind ColumnStore::Column::prepareFor(Kind wanted, int typeId)
{
    if (kind == Kind::Variants)
        return Kind::Variants;
    if (wanted == Kind::Empty || wanted == kind) {
        // int and qlonglong count as different types here. A qlonglong given to a column of ints
        // converts it, and the kind returned below is then already Variants.
        if (wanted == Kind::Integers && typeId != integerType)
            becomeVariants();
        return wanted == Kind::Empty ? Kind::Empty : kind;
    }
    // The first real value after NULLs only. With three NULL rows before it, the new array starts
    // with three placeholders, so the value pushed next lands at index 3, beside its flag. The
    // room reserved for the flags is carried over to the new array.
    if (kind == Kind::Empty && wanted != Kind::Variants) {
        const size_t rows = nulls.size();
        kind = wanted;
        if (wanted == Kind::Integers) {
            integerType = typeId;
            integers.reserve(nulls.capacity());
            integers.resize(rows);
        } else if (wanted == Kind::Floats) {
            floats.reserve(nulls.capacity());
            floats.resize(rows);
        } else {
            texts.reserve(nulls.capacity());
            texts.resize(rows);
        }
        return kind;
    }
    becomeVariants();
    return Kind::Variants;
}

void ColumnStore::Column::becomeVariants()
{
    // A converted column has no flags left, so a second run would build an empty list and lose
    // every value.
    if (kind == Kind::Variants)
        return;
    std::vector<QVariant> all;
    all.reserve(std::max(nulls.size(), nulls.capacity()));
    // The values must be read while kind still names the old array; at() would otherwise look in
    // variants, which is not filled yet.
    for (size_t row = 0; row < nulls.size(); ++row)
        all.push_back(at(row));
    kind = Kind::Variants;
    variants = std::move(all);
    nulls = {};
    integers = {};
    floats = {};
    texts = {};
}

// Appends one cell without touching the row count, which the caller raises once all columns have
// theirs. A NULL in a typed column still appends a placeholder (0 or an empty text), so that later
// rows keep the same index in both arrays.
void ColumnStore::Column::push(const QVariant &value)
{
    const Kind as = prepareFor(kindOf(value), value.typeId());
    if (as == Kind::Variants) {
        variants.push_back(value);
        return;
    }
    const bool null = as == Kind::Empty;
    nulls.push_back(null);
    switch (kind) {
    case Kind::Integers:
        integers.push_back(null ? 0 : value.toLongLong());
        break;
    case Kind::Floats:
        // The cast relies on kindOf having matched the exact type, so the variant really holds a
        // double here; the same goes for the text below.
        floats.push_back(null ? 0 : *static_cast<const double *>(value.constData()));
        break;
    case Kind::Texts:
        texts.push_back(null ? QString() : *static_cast<const QString *>(value.constData()));
        break;
    default:
        break;
    }
}

// The row must exist already. Overwriting with NULL also replaces the old value with a
// placeholder, which lets go of a long text. The column keeps its kind even when its last real
// value goes this way.
void ColumnStore::Column::set(size_t row, const QVariant &value)
{
    const Kind as = prepareFor(kindOf(value), value.typeId());
    if (as == Kind::Variants) {
        variants[row] = value;
        return;
    }
    const bool null = as == Kind::Empty;
    nulls[row] = null;
    switch (kind) {
    case Kind::Integers:
        integers[row] = null ? 0 : value.toLongLong();
        break;
    case Kind::Floats:
        floats[row] = null ? 0 : *static_cast<const double *>(value.constData());
        break;
    case Kind::Texts:
        texts[row] = null ? QString() : *static_cast<const QString *>(value.constData());
        break;
    default:
        break;
    }
}

void ColumnStore::Column::erase(size_t row)
{
    switch (kind) {
    case Kind::Variants:
        variants.erase(variants.begin() + qsizetype(row));
        // Returns here because the flags of a Variants column are empty and there is nothing to
        // erase from them.
        return;
    case Kind::Integers:
        integers.erase(integers.begin() + qsizetype(row));
        break;
    case Kind::Floats:
        floats.erase(floats.begin() + qsizetype(row));
        break;
    case Kind::Texts:
        texts.erase(texts.begin() + qsizetype(row));
        break;
    case Kind::Empty:
        break;
    }
    nulls.erase(nulls.begin() + qsizetype(row));
}

ColumnStore::ColumnStore(int columnCount)
    : d(new Data)
{
    d->columns.resize(size_t(columnCount));
}

void ColumnStore::Column::reserve(size_t rows)
{
    switch (kind) {
    case Kind::Variants:
        variants.reserve(rows);
        return;
    case Kind::Integers:
        integers.reserve(rows);
        break;
    case Kind::Floats:
        floats.reserve(rows);
        break;
    case Kind::Texts:
        texts.reserve(rows);
        break;
    // An Empty column has no array to grow yet; the room made in its flags is what prepareFor
    // later hands to the array it picks.
    case Kind::Empty:
        break;
    }
    nulls.reserve(rows);
}

void ColumnStore::addColumn()
{
    Column column;
    // The new column needs a flag for each existing row, or its indexes would not line up with the
    // other columns.
    column.nulls.assign(size_t(d->rowCount), true);
    d->columns.push_back(std::move(column));
}

void ColumnStore::removeAllRows()
{
    // Fresh columns also drop any reserved room, so reserve() has to come after this call.
    for (Column &column : d->columns)
        column = Column();
    d->rowCount = 0;
}

void ColumnStore::reserve(int rows)
{
    for (Column &column : d->columns)
        column.reserve(size_t(rows));
}

// Neither index is checked, so both must be in range. Reading through the const object does not
// separate shared copies, while the writing methods do so on first use.
QVariant ColumnStore::value(int row, int column) const
{
    return d->columns[size_t(column)].at(size_t(row));
}

void ColumnStore::setValue(int row, int column, const QVariant &value)
{
    d->columns[size_t(column)].set(size_t(row), value);
}

QVariantList ColumnStore::rowValues(int row) const
{
    QVariantList values;
    values.reserve(columnCount());
    for (const Column &column : d->columns)
        values.append(column.at(size_t(row)));
    return values;
}

void ColumnStore::appendRow(const QVariantList &values)
{
    // Runs over the columns, not the values: with three columns, two values leave the third NULL,
    // and a fourth value is ignored.
    for (int column = 0; column < columnCount(); ++column)
        d->columns[size_t(column)].push(column < values.size() ? values.at(column) : QVariant());
    ++d->rowCount;
}

// Replaces the whole row; columns beyond the end of values become NULL rather than keeping what
// they had.
void ColumnStore::setRow(int row, const QVariantList &values)
{
    for (int column = 0; column < columnCount(); ++column)
        d->columns[size_t(column)].set(size_t(row), column < values.size() ? values.at(column) : QVariant());
}

void ColumnStore::removeRow(int row)
{
    for (Column &column : d->columns)
        column.erase(size_t(row));
    --d->rowCount;
}

void ColumnStore::pushNull(int column)
{
    Column &target = d->columns[size_t(column)];
    if (target.kind == Kind::Variants)
        target.variants.emplace_back();
    else
        target.push(QVariant());
}

void ColumnStore::pushInteger(int column, qint64 value)
{
    Column &target = d->columns[size_t(column)];
    // Asks for qlonglong, so a column that already holds ints turns into variants here.
    if (target.prepareFor(Kind::Integers, QMetaType::LongLong) == Kind::Variants) {
        target.variants.emplace_back(qlonglong(value));
        return;
    }
    target.nulls.push_back(false);
    target.integers.push_back(value);
}

void ColumnStore::pushFloat(int column, double value)
{
    Column &target = d->columns[size_t(column)];
    if (target.prepareFor(Kind::Floats, QMetaType::Double) == Kind::Variants) {
        target.variants.emplace_back(value);
        return;
    }
    target.nulls.push_back(false);
    target.floats.push_back(value);
}

void ColumnStore::pushText(int column, QString &&value)
{
    Column &target = d->columns[size_t(column)];
    if (target.prepareFor(Kind::Texts, QMetaType::QString) == Kind::Variants) {
        target.variants.emplace_back(std::move(value));
        return;
    }
    target.nulls.push_back(false);
    target.texts.push_back(std::move(value));
}

void ColumnStore::pushValue(int column, const QVariant &value)
{
    d->columns[size_t(column)].push(value);
}

void ColumnStore::endRow()
{
    // Until this runs, the pushed values lie beyond the row count and the totals leave them out.
    ++d->rowCount;
#ifndef NDEBUG
    for (const Column &column : d->columns)
        assert(column.size() == size_t(d->rowCount) && "every column takes one value per row");
#endif
}

bool ColumnStore::readNumber(int row, int column, double &number) const
{
    const Column &cells = d->columns[size_t(column)];
    switch (cells.kind) {
    case Kind::Empty:
        return false;
    case Kind::Variants:
        return ReadNumber(cells.variants[size_t(row)], number);
    default:
        break;
    }
    if (cells.nulls[size_t(row)])
        return false;
    switch (cells.kind) {
    case Kind::Integers:
        // A double holds whole numbers exactly up to 2^53; beyond that they are rounded, so
        // 9007199254740993 reads as 9007199254740992.
        number = double(cells.integers[size_t(row)]);
        return true;
    case Kind::Floats:
        number = cells.floats[size_t(row)];
        return true;
    default:
        return ReadNumber(cells.texts[size_t(row)], number);
    }
}

template<typename Take>
void ColumnStore::visitNumbers(int column, const std::vector<int> *rows, Take &&take) const
{
    const Column &cells = d->columns[size_t(column)];
    // A row listed twice is visited twice, and so counts twice in a total.
    const auto visit = [&](auto &&one) {
        if (rows) {
            for (int row : *rows) {
                if (row >= 0 && row < d->rowCount)
                    one(size_t(row));
            }
        } else {
            for (size_t row = 0; row < size_t(d->rowCount); ++row)
                one(row);
        }
    };
    switch (cells.kind) {
    case Kind::Empty:
        return;
    case Kind::Integers:
        visit([&](size_t row) {
            if (!cells.nulls[row])
                take(double(cells.integers[row]));
        });
        return;
    case Kind::Floats:
        if (!rows) {
            // Every row of a footer's column: the flags walked bit by bit beside the values.
            auto null = cells.nulls.cbegin();
            const double *value = cells.floats.data();
            for (size_t row = 0; row < size_t(d->rowCount); ++row, ++null, ++value) {
                if (!*null)
                    take(*value);
            }
            return;
        }
        visit([&](size_t row) {
            if (!cells.nulls[row])
                take(cells.floats[row]);
        });
        return;
    // Texts and variants may or may not read as a number, so each cell is asked through
    // readNumber.
    default:
        visit([&](size_t row) {
            double number = 0;
            if (readNumber(int(row), column, number))
                take(number);
        });
        return;
    }
}

void ColumnStore::collectNumbers(int column, const std::vector<int> *rows, std::vector<double> &numbers) const
{
    // Reserves for the most that can come; NULLs and unreadable values leave some of it unused.
    numbers.reserve(numbers.size() + (rows ? rows->size() : size_t(d->rowCount)));
    visitNumbers(column, rows, [&](double number) { numbers.push_back(number); });
}

// Cells that give no number add nothing to the count either: 3, NULL and 5 give a count of 2 and a
// sum of 8.
NumberTotals ColumnStore::totalNumbers(int column, const std::vector<int> *rows, bool extremes) const
{
    // Added up in a variable of its own, which can stay in registers; the one returned could be the
    // caller's memory, read and written back for every value.
    NumberTotals running;
    if (extremes)
        visitNumbers(column, rows, [&running](double number) { running.addWithExtremes(number); });
    else
        visitNumbers(column, rows, [&running](double number) { running.add(number); });
    // Returning the plain name would allow the compiler to build running in the caller's memory
    // after all; the explicit copy rules that out.
    return NumberTotals(running);
}

} // namespace db
