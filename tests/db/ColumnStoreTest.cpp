/*
 * Checks that a column store gives back a value with the type and nullness it was stored with,
 * whatever mix of kinds its column has already taken. The tests fill a store through whole rows of
 * variants, or through typed pushes closed by endRow, then read cells back and compare them with
 * SameVariant, which is stricter than QVariant's own equality. The later tests turn to
 * collectNumbers, which flattens a column into doubles, first on the store itself and then on a
 * MemTable whose edit has not been posted yet.
 */
#include "platform/db/ColumnStore.h"
#include "platform/db/MemTable.h"

#include <QDate>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

// Equal in type and value; a NaN equals a NaN.
::testing::AssertionResult SameVariant(const QVariant &actual, const QVariant &expected)
{
    // QVariant's == converts between numeric types, so an int 7 would equal a qlonglong 7.
    // Comparing the meta types first turns such a change of type into a failure.
    const bool sameType = actual.metaType() == expected.metaType() && actual.isNull() == expected.isNull();
    // A NaN is unequal to itself, so == would reject one that came back intact. Testing the type
    // of actual is enough, because sameType already demands the same of expected.
    const bool bothNaN = actual.typeId() == QMetaType::Double && std::isnan(actual.toDouble())
        && std::isnan(expected.toDouble());
    if (sameType && (bothNaN || actual == expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.typeName() << " " << actual.toString().toStdString()
                                         << (actual.isNull() ? " (null)" : "") << ", expected "
                                         << expected.typeName() << " " << expected.toString().toStdString()
                                         << (expected.isNull() ? " (null)" : "");
}

// Values whose type a column of one kind must not lose.
QVariantList AwkwardValues()
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through double would
    // show as ...992. 5e-324 is the smallest positive double, and the byte array holds a NUL and a
    // byte that is not valid UTF-8.
    return {QVariant(),
            QVariant(QMetaType::fromType<QString>()),
            QVariant(QMetaType::fromType<qlonglong>()),
            QVariant(QString()),
            QVariant(QStringLiteral("")),
            QVariant(QStringLiteral("付款 ' ?")),
            QVariant(int(7)),
            QVariant(qlonglong(9007199254740993LL)),
            QVariant(std::numeric_limits<qlonglong>::min()),
            QVariant(0.30000000000000004),
            QVariant(5e-324),
            QVariant(-0.0),
            QVariant(std::numeric_limits<double>::quiet_NaN()),
            QVariant(true),
            QVariant(QDate(2024, 2, 29)),
            QVariant(QByteArray("\x00\xff", 2)),
            QVariant(uint(3))};
}

} // namespace

// Each value pushed after a run of values of every kind (and after NULLs only) reads back as it was
// stored, whatever the column had become by then.
TEST(ColumnStore, EveryValueReadsBackWithItsTypeWhateverCameBefore)
{
    const QVariantList values = AwkwardValues();
    // Ordered pairs, a value with itself included: 17 x 17 = 289 stores, so both "a then b" and "b
    // then a" are covered.
    for (const QVariant &first : values) {
        for (const QVariant &second : values) {
            SCOPED_TRACE(QStringLiteral("%1 then %2").arg(QString::fromLatin1(first.typeName()),
                                                           QString::fromLatin1(second.typeName())).toStdString());
            db::ColumnStore store;
            store.addColumn();
            store.appendRow({QVariant()});
            store.appendRow({first});
            store.appendRow({second});
            // A row shorter than the column count still counts as a row, and its absent cell reads
            // as an untyped null.
            store.appendRow({});
            ASSERT_EQ(store.rowCount(), 4);
            EXPECT_TRUE(SameVariant(store.value(0, 0), QVariant()));
            EXPECT_TRUE(SameVariant(store.value(1, 0), first));
            EXPECT_TRUE(SameVariant(store.value(2, 0), second));
            EXPECT_TRUE(SameVariant(store.value(3, 0), QVariant()));

            // Overwriting in place keeps the same promise.
            store.setValue(3, 0, first);
            store.setValue(1, 0, second);
            EXPECT_TRUE(SameVariant(store.value(1, 0), second));
            EXPECT_TRUE(SameVariant(store.value(3, 0), first));
            // The cells now hold null, second, second, first. Removing row 0 moves the rest up by
            // one, so first is found at row 2.
            store.removeRow(0);
            EXPECT_TRUE(SameVariant(store.value(0, 0), second));
            EXPECT_TRUE(SameVariant(store.value(2, 0), first));
        }
    }
}

TEST(ColumnStore, TypedPushesMixWithVariantsAndColumnsAddedLaterAreNull)
{
    db::ColumnStore store;
    store.addColumn();
    store.addColumn();
    store.pushInteger(0, 5);
    store.pushText(1, QStringLiteral("甲"));
    store.endRow();
    store.pushFloat(0, 2.5);  // a whole number column that meets a fraction keeps both
    store.pushNull(1);
    store.endRow();
    // Two rows are already closed here, so they must read as null in the new column, and the row
    // ended next is the first with a value in it.
    store.addColumn();
    store.pushValue(0, QDate(2024, 1, 1));
    store.pushText(1, QStringLiteral("乙"));
    store.pushInteger(2, 1);
    store.endRow();

    EXPECT_TRUE(SameVariant(store.value(0, 0), qlonglong(5)));
    EXPECT_TRUE(SameVariant(store.value(1, 0), 2.5));
    EXPECT_TRUE(SameVariant(store.value(2, 0), QDate(2024, 1, 1)));
    EXPECT_EQ(store.rowValues(1), (QVariantList{2.5, QVariant(), QVariant()}));
    EXPECT_TRUE(SameVariant(store.value(2, 2), qlonglong(1)));
    EXPECT_TRUE(SameVariant(store.value(0, 2), QVariant()));

    // Dropping the rows keeps the three columns, and column 0, which held numbers and a date, must
    // then accept text.
    store.removeAllRows();
    EXPECT_EQ(store.rowCount(), 0);
    EXPECT_EQ(store.columnCount(), 3);
    store.appendRow({QStringLiteral("x"), 1, 2.0});
    EXPECT_EQ(store.rowValues(0), (QVariantList{QStringLiteral("x"), 1, 2.0}));
}

TEST(ColumnStore, NumbersAreCollectedInRowOrderFromEveryKindOfColumn)
{
    db::ColumnStore store;
    for (int column = 0; column < 4; ++column)
        store.addColumn();
    // integers, doubles, texts, mixed
    store.appendRow({qlonglong(1), 0.5, QStringLiteral(" 7.5 "), QStringLiteral("3")});
    // Text that is no number, a bool and nulls add nothing to the result, and neither does the
    // date two rows below. Column 3 therefore yields just 3 and 6.
    store.appendRow({QVariant(), QVariant(), QStringLiteral("abc"), QVariant(true)});
    store.appendRow({qlonglong(-4), 1e300, QStringLiteral("2"), int(6)});
    store.appendRow({qlonglong(10), -0.25, QVariant(), QDate(2024, 1, 1)});

    const struct {
        int column;
        // Rows are read in the order given, a repeated row counts again and one out of range is
        // skipped: {3, 0, 99, -1, 3} on column 0 gives 10, 1, 10.
        std::vector<int> rows;
        // Passes a null pointer for the whole column, which is different from passing an empty
        // list of rows.
        bool allRows;
        std::vector<double> expected;
    } cases[] = {
        {0, {}, true, {1, -4, 10}},
        {1, {}, true, {0.5, 1e300, -0.25}},
        {2, {}, true, {7.5, 2}},
        {3, {}, true, {3, 6}},
        {0, {3, 0, 99, -1, 3}, false, {10, 1, 10}},
        {2, {2, 1, 0}, false, {2, 7.5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        std::vector<double> numbers;
        store.collectNumbers(c.column, c.allRows ? nullptr : &c.rows, numbers);
        EXPECT_EQ(numbers, c.expected);
    }
}

// A pending edit is what the table shows, so it is what footers add up.
TEST(MemTableNumbers, APendingRowCountsWithItsEditedValues)
{
    db::MemTable table;
    table.addField(QStringLiteral("amt"), db::FieldType::Float);
    table.loadRows({{1.5}, {2.5}});
    table.setCurrentRow(1);
    // The edit puts text into a Float field. It is added up as 10 both before and after post, yet
    // the stored value stays a QString, as the last check shows.
    table.setFieldValue(QStringLiteral("amt"), QStringLiteral("10"));
    std::vector<double> numbers;
    table.collectNumbers(0, nullptr, numbers);
    EXPECT_EQ(numbers, (std::vector<double>{1.5, 10}));
    table.post();
    numbers.clear();
    table.collectNumbers(0, nullptr, numbers);
    EXPECT_EQ(numbers, (std::vector<double>{1.5, 10}));
    EXPECT_TRUE(SameVariant(table.value(1, 0), QStringLiteral("10")));
}
