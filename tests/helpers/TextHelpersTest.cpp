/*
 * Checks with sample strings that IsSqlName accepts plain ASCII identifiers and refuses empty,
 * digit-led, punctuated, spaced or non-ASCII ones.
 */
#include "core/common/TextHelpers.h"

#include <gtest/gtest.h>

TEST(TextHelpers, OnlyPlainAsciiNamesMayStandUnquotedInSql)
{
    for (const char *name : {"ss_sale", "saledetailid", "_x", "by_t_amt", "F1"})
        EXPECT_TRUE(IsSqlName(QString::fromUtf8(name))) << name;
    for (const char *name : {"", "1abc", "ss sale", "a;drop table x", "name'", "a.b", "收款单位", "a-b", "x\n"})
        EXPECT_FALSE(IsSqlName(QString::fromUtf8(name))) << name;
}
