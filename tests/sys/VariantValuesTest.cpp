/*
 * Checks how QVariant values are classed as numbers and read as flags, with one table of cases for
 * each question. The stored type decides the first: the text 12 is not numeric, and neither is a
 * bool.
 */
#include "platform/sys/VariantValues.h"

#include <QDate>
#include <gtest/gtest.h>

TEST(VariantValues, NumbersOfEveryWidthAreNumericTextsAndTruthValuesAreNot)
{
    const struct {
        QVariant value;
        bool numeric;
    } cases[] = {
        {QVariant(int(-3)), true},
        {QVariant(uint(3)), true},
        {QVariant(qlonglong(1) << 40), true},
        {QVariant(qulonglong(7)), true},
        {QVariant(short(2)), true},
        {QVariant(2.5), true},
        {QVariant(2.5f), true},
        {QVariant(QStringLiteral("12")), false},
        {QVariant(true), false},
        {QVariant(QDate(2023, 7, 27)), false},
        {QVariant(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsNumericValue(c.value), c.numeric) << c.value.typeName();
}

TEST(VariantValues, StoredFlagsReadAsTrueOnlyForNonZeroNumbersTrueOneAndTrueText)
{
    // Numbers count as set when they are not zero, so -1 and 0.5 do. Text counts only as 1 or
    // true, with case and outer spaces ignored, so the text 2 is unset. The last case is an
    // integer type without a value, which reads as unset.
    const struct {
        QVariant value;
        bool set;
    } cases[] = {
        {QVariant(1), true},
        {QVariant(qlonglong(-1)), true},
        {QVariant(0.5), true},
        {QVariant(true), true},
        {QVariant(QStringLiteral("1")), true},
        {QVariant(QStringLiteral(" TRUE ")), true},
        {QVariant(0), false},
        {QVariant(false), false},
        {QVariant(QStringLiteral("0")), false},
        {QVariant(QStringLiteral("2")), false},
        {QVariant(QStringLiteral("yes")), false},
        {QVariant(QString()), false},
        {QVariant(QMetaType(QMetaType::Int)), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsFlagSet(c.value), c.set) << c.value.toString().toStdString();
}
