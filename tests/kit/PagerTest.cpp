/*
 * Checks the pager in two layers. ButtonsAfterLoad is tried alone with a table of states, then a
 * live Pager is clicked while the test plays the loader: a click moves the page and emits
 * loadRequested, and showLoaded answers with the row and page counts and updates panels and
 * buttons.
 */
#include "core/kit/Pager.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using Buttons = Pager::Buttons;

// Spells the five states out, so a failed comparison can be read.
std::string describe(const Buttons &b)
{
    return std::string("first ") + (b.first ? "on" : "off") + ", prior " + (b.prior ? "on" : "off") + ", next "
           + (b.next ? "on" : "off") + ", last " + (b.last ? "on" : "off") + ", all " + (b.all ? "on" : "off");
}

constexpr Buttons AllOn{true, true, true, true, true};
constexpr Buttons AllOff{};

} // namespace

TEST(Pager, ButtonsAfterALoadFollowTheNavigationThePageAndThePageCount)
{
    // The states before the load are an input because some rules leave a button as it was. page is
    // the page asked for, pageAfter the one the function settles on.
    struct Case {
        const char *what;
        Buttons before;
        Pager::Navigation navigation;
        int page;
        int pageCount;
        Buttons after;
        int pageAfter;
    };
    // A list can shrink between two loads: asking for page 4 of 2 lands on page 2 with the last
    // page's buttons. If it emptied, Next gives page 0, whereas First stays on page 1. All ignores
    // the page count: even with 5 pages it gives page 1 and every button off.
    const Case cases[] = {
        {"first page of three", AllOff, Pager::First, 1, 3, {false, false, true, true, true}, 1},
        {"first page of one", AllOn, Pager::First, 1, 1, AllOff, 1},
        {"first page of nothing", AllOn, Pager::First, 1, 0, AllOff, 1},
        {"next to the middle page", {false, false, true, true, true}, Pager::Next, 2, 3, AllOn, 2},
        {"next to the last page", AllOn, Pager::Next, 3, 3, {true, true, false, false, true}, 3},
        {"next past a list that shrank", AllOn, Pager::Next, 4, 2, {true, true, false, false, true}, 2},
        {"next past a list that emptied", AllOn, Pager::Next, 2, 0, {false, false, false, false, true}, 0},
        {"prior to the middle page", {true, true, false, false, true}, Pager::Prior, 2, 3, AllOn, 2},
        {"prior to the first page", AllOn, Pager::Prior, 1, 3, {false, false, true, true, true}, 1},
        {"prior below the first page", AllOn, Pager::Prior, 0, 3, {false, false, true, true, true}, 1},
        {"last of three", {false, false, true, true, true}, Pager::Last, 3, 3, {true, true, false, false, true}, 3},
        {"last of one", AllOn, Pager::Last, 1, 1, AllOff, 1},
        {"every row", AllOn, Pager::All, 1, 1, AllOff, 1},
        {"every row of many pages", AllOn, Pager::All, 1, 5, AllOff, 1},
    };
    for (const Case &c : cases) {
        // A copy, because the function writes the corrected page back through its argument.
        int page = c.page;
        const Buttons after = Pager::ButtonsAfterLoad(c.before, c.navigation, page, c.pageCount);
        EXPECT_EQ(after, c.after) << c.what << ": " << describe(after);
        EXPECT_EQ(page, c.pageAfter) << c.what;
    }
}

TEST(Pager, ButtonsMoveThePageAndAskForALoadAndThePanelsShowTheResult)
{
    QWidget window;
    Pager pager(&window);
    // Nothing here loads rows; the spy counts the requests.
    QSignalSpy loads(&pager, &Pager::loadRequested);
    auto panels = [&] {
        return QStringList{pager.StatusPanels[0]->text(), pager.StatusPanels[1]->text(), pager.StatusPanels[2]->text()};
    };

    // 95 rows, 30 a page.
    pager.restart();
    pager.showLoaded(95, 4);
    EXPECT_EQ(panels(), (QStringList{QStringLiteral("总记录：95"), QStringLiteral("总页数：4"), QStringLiteral("当前页：1")}));
    EXPECT_FALSE(pager.SpBtFirst->isEnabled());
    EXPECT_TRUE(pager.SpBtNext->isEnabled());

    pager.SpBtNext->click();
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(pager.page(), 2);
    // The page mode is 1 while paging and 0 once every row is asked for.
    EXPECT_EQ(pager.pageMode(), 1);
    pager.showLoaded(95, 4);

    pager.SpBtLast->click();
    EXPECT_EQ(pager.page(), 4);
    EXPECT_EQ(pager.navigation(), Pager::Last);
    pager.showLoaded(95, 4);
    EXPECT_EQ(panels()[2], QStringLiteral("当前页：4"));
    EXPECT_FALSE(pager.SpBtNext->isEnabled());
    EXPECT_TRUE(pager.SpBtPrior->isEnabled());

    pager.SpBtPrior->click();
    EXPECT_EQ(pager.page(), 3);
    pager.showLoaded(95, 4);

    pager.SpBtAll->click();
    // The page is back at 1 as soon as the button is clicked, before the load is answered.
    EXPECT_EQ(pager.page(), 1);
    EXPECT_EQ(pager.pageMode(), 0);
    pager.showLoaded(95, 1);
    EXPECT_EQ(panels(), (QStringList{QStringLiteral("总记录：95"), QStringLiteral("总页数：1"), QStringLiteral("当前页：1")}));
    for (QToolButton *button : {pager.SpBtFirst, pager.SpBtPrior, pager.SpBtNext, pager.SpBtLast, pager.SpBtAll})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    // One request for each of the four clicks; restart and showLoaded add none.
    EXPECT_EQ(loads.count(), 4);
}

TEST(Pager, KeepsItsButtonStatesWhileTheWindowIsDisabledForALoad)
{
    QWidget window;
    Pager pager(&window);
    pager.showLoaded(95, 4);
    pager.SpBtNext->click();
    // A disabled parent makes isEnabled() false for its child buttons. Were the earlier states
    // read from there during a load, 全部 would stay off afterwards, as the rule for page 2 of 4
    // does not set it.
    window.setEnabled(false);
    pager.showLoaded(95, 4);
    window.setEnabled(true);
    EXPECT_TRUE(pager.SpBtFirst->isEnabled());
    EXPECT_TRUE(pager.SpBtAll->isEnabled()) << "a rule that does not name a button leaves it as it was";
}
