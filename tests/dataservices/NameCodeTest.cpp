#include "core/data/NameCode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct NameCodeCase {
    const char *name;
    const char *code;
};

class GetNameCodeTest : public ::testing::TestWithParam<NameCodeCase> {};

TEST_P(GetNameCodeTest, GivesThePinyinInitials)
{
    EXPECT_EQ(GetNameCode(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().code))
        << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, GetNameCodeTest,
    ::testing::Values(
        NameCodeCase{"", ""}, NameCodeCase{"ABC中国", "ABCZG"}, NameCodeCase{"abc 12", "abc 12"},
        NameCodeCase{"北京科技有限公司", "BJKJYXGS"},
        // level-1 boundaries: the first and last character of each range
        NameCodeCase{"啊", "A"}, NameCodeCase{"澳", "A"}, NameCodeCase{"芭", "B"}, NameCodeCase{"怖", "B"},
        NameCodeCase{"擦", "C"}, NameCodeCase{"错", "C"}, NameCodeCase{"搭", "D"}, NameCodeCase{"迅", "X"},
        NameCodeCase{"压", "Y"}, NameCodeCase{"孕", "Y"}, NameCodeCase{"匝", "Z"}, NameCodeCase{"座", "Z"},
        // level 2: first, last, quoted entries ("[" copied as it is) and generated ones
        NameCodeCase{"亍", "C"}, NameCodeCase{"丌", "J"}, NameCodeCase{"齄", "Z"}, NameCodeCase{"鑫", "X"},
        NameCodeCase{"淼", "M"}, NameCodeCase{"昊", "H"}, NameCodeCase{"丨", "["},
        // full-width punctuation and symbols (rows 1 to 15) are copied
        NameCodeCase{"、·Ａ（）", "、·Ａ（）"},
        // characters of the GBK extension are copied whole
        NameCodeCase{"赟", "赟"}, NameCodeCase{"丂", "丂"}, NameCodeCase{"犇", "犇"},
        // an extension character whose second byte lies in the GB2312 range must not pair with the
        // first byte of the next character
        NameCodeCase{"仭啊", "仭A"}, NameCodeCase{"仭中国", "仭ZG"},
        // characters GBK cannot hold arrive as the replacement character
        NameCodeCase{"㐀中", "?Z"}, NameCodeCase{"€", "€"}, NameCodeCase{"😀A", "?A"}, NameCodeCase{"㐀", "?"}));

TEST(NameCodeLevel2Table, HoldsOneInitialPerCharacterWithTheQuotedEnds)
{
    ASSERT_EQ(std::strlen(NameCodeLevel2Table), 3008u);
    EXPECT_EQ(std::strncmp(NameCodeLevel2Table, "CJWGNSPGCGNE[Y[BTYYZDXYKYGT[JNN", 31), 0);
    EXPECT_EQ(std::strcmp(NameCodeLevel2Table + 3008 - 20, "LDCYXYQDLQCAFYWYXQHZ"), 0);
    for (int i = 0; i < 3008; ++i) {
        const char c = NameCodeLevel2Table[i];
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || c == '[') << i;
    }
}

} // namespace
