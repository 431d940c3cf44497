/*
 * Checks that a plain-text edit box marks the web addresses in its text as links, both when the
 * text is set at once and when it is typed, and that the text itself is left as it was.
 */
#include "platform/ui/WebAddresses.h"
#include "tests/support/ShownLinks.h"
#include "tests/support/TypeText.h"

#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

TEST(WebAddresses, AnEditableBoxShowsItsAddressesAsLinksWhileItsTextStaysPlain)
{
    const struct {
        QString text;
        QStringList links;
    } cases[] = {
        {QStringLiteral("见 www.example.com 谢谢"), {QStringLiteral("www.example.com")}},
        {QStringLiteral("官网：https://pay.example.cn/a?b=1，欢迎"), {QStringLiteral("https://pay.example.cn/a?b=1")}},
        {QStringLiteral("http://a.cn\n旧址 www.b.cn。"), {QStringLiteral("http://a.cn"), QStringLiteral("www.b.cn")}},
        {QStringLiteral("没有网址 example.com"), {}},
    };
    QTextEdit box;
    box.setAcceptRichText(false);
    HighlightWebAddresses(&box);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        box.setPlainText(c.text);
        EXPECT_EQ(ShownLinks(&box), c.links);
        EXPECT_EQ(box.toPlainText(), c.text);
    }

    // Typed: the address becomes a link as it is written, and what follows it is no part of it.
    box.clear();
    box.show();
    TypeText(&box, QStringLiteral("www.pay.cn 好"));
    EXPECT_EQ(ShownLinks(&box), QStringList{QStringLiteral("www.pay.cn")});
}

} // namespace
