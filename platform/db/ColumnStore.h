#pragma once

#include <QSharedData>
#include <QString>
#include <QVariant>
#include <vector>

// The values of a table's rows, kept column by column. Whole numbers, floating-point numbers and
// texts each sit in an array of their own type, so a large load fills plain arrays and a footer sums
// a column of doubles instead of boxing every value in a QVariant and scattering rows over the heap.
// A column keeps one kind while every value it is given has that kind's exact type (or is NULL); the
// first value of another type turns it into a column of variants. Every value therefore reads back
// exactly as it was stored, type included. Copies share the values until one of them changes, so a
// worker's loaded table is handed to a window without copying a value.
namespace db {

// How many numbers, their total in the order given and, when asked for, the least and greatest of
// them (as std::min_element and std::max_element would find them); 0 for each while there are none.
struct NumberTotals {
    int count = 0;
    double sum = 0;
    double least = 0;
    double greatest = 0;

    void add(double number)
    {
        sum += number;
        ++count;
    }
    void addWithExtremes(double number)
    {
        least = count == 0 || number < least ? number : least;
        greatest = count == 0 || greatest < number ? number : greatest;
        add(number);
    }
};

class ColumnStore
{
public:
    // columnCount columns, no rows.
    explicit ColumnStore(int columnCount = 0);
    int rowCount() const { return d->rowCount; }
    int columnCount() const { return int(d->columns.size()); }

    // A column that is NULL in every row.
    void addColumn();
    // No rows; the columns stay, each ready for values of any kind again.
    void removeAllRows();
    // Room for this many rows in every column, for a load whose size is known.
    void reserve(int rows);

    QVariant value(int row, int column) const;
    void setValue(int row, int column, const QVariant &value);
    QVariantList rowValues(int row) const;
    // Missing values at the end are NULL.
    void appendRow(const QVariantList &values);
    void setRow(int row, const QVariantList &values);
    void removeRow(int row);

    // Row by row loading without a variant per value: give every column exactly one value, in any
    // order, then call endRow().
    void pushNull(int column);
    void pushInteger(int column, qint64 value);
    void pushFloat(int column, double value);
    void pushText(int column, QString &&value);
    void pushValue(int column, const QVariant &value);
    void endRow();

    // The number the value of one cell reads as (see ReadNumber); false when it reads as none.
    // Columns of numbers are read in place.
    bool readNumber(int row, int column, double &number) const;
    // Appends the numbers of one column in the order of rows (every row when rows is null; rows out
    // of range are skipped), leaving out values that read as none.
    void collectNumbers(int column, const std::vector<int> *rows, std::vector<double> &numbers) const;
    // The totals of those same numbers, without gathering them: a footer of a large list sums every
    // row on each load. The least and greatest are found only when extremes is set.
    NumberTotals totalNumbers(int column, const std::vector<int> *rows, bool extremes) const;

private:
    enum class Kind : quint8 { Empty, Integers, Floats, Texts, Variants };

    struct Column {
        Kind kind = Kind::Empty;
        // The type of every value of an Integers column: int or qlonglong.
        int integerType = QMetaType::LongLong;
        // One per row while the column is not Variants: true where the value is NULL. An Empty
        // column has only these.
        std::vector<bool> nulls;
        std::vector<qint64> integers;
        std::vector<double> floats;
        std::vector<QString> texts;
        std::vector<QVariant> variants;

        void reserve(size_t rows);
        size_t size() const { return kind == Kind::Variants ? variants.size() : nulls.size(); }
        QVariant at(size_t row) const;
        // Makes the column able to hold a value of this kind: an Empty one takes the kind, one of
        // another kind becomes Variants. Returns the kind the value goes in as.
        Kind prepareFor(Kind wanted, int typeId);
        void becomeVariants();
        void push(const QVariant &value);
        void set(size_t row, const QVariant &value);
        void erase(size_t row);
    };

    static Kind kindOf(const QVariant &value);
    // Hands take every number of the column that collectNumbers gives, in the same order.
    template<typename Take>
    void visitNumbers(int column, const std::vector<int> *rows, Take &&take) const;

    struct Data : QSharedData {
        std::vector<Column> columns;
        int rowCount = 0;
    };
    QSharedDataPointer<Data> d;
};

} // namespace db
