/*
 * Checks the link that fills an initials box from a name box by way of GetNameCode. An empty
 * initials box is filled when either box is left, and text already in it is never replaced in
 * these tests. Where focus does not matter the tests emit the line edit's signals themselves; the
 * paste test uses a shown, active window and real focus changes.
 */
#include "core/kit/InitialsFollowName.h"
#include "core/data/NameCode.h"
#include "tests/support/WaitTimes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

TEST(InitialsFollowName, AnEmptyInitialsBoxFollowsTheNameAndTypedInitialsStay)
{
    QWidget editor;
    auto *name = new QLineEdit(&editor);
    auto *initials = new QLineEdit(&editor);
    InitialsFollowName(name, initials);

    // The window is not shown, so leaving a box is played by emitting its signal.
    emit initials->editingFinished();
    EXPECT_TRUE(initials->text().isEmpty()) << "no name, no initials";

    name->setText(QStringLiteral("上海分公司"));
    emit name->editingFinished();
    EXPECT_EQ(initials->text(), GetNameCode(QStringLiteral("上海分公司")));
    EXPECT_FALSE(initials->text().isEmpty());

    // setText emits neither editingFinished nor textEdited, so the link first acts at the emit
    // below and finds the box filled.
    initials->setText(QStringLiteral("SHFGS1"));
    name->setText(QStringLiteral("北京分公司"));
    emit name->editingFinished();
    EXPECT_EQ(initials->text(), QStringLiteral("SHFGS1")) << "typed initials are the operator's";

    // Emptying the box hands it back to the link: the code is that of the name now present, 北京分公司,
    // not of the earlier one.
    initials->clear();
    emit initials->editingFinished();
    EXPECT_EQ(initials->text(), GetNameCode(QStringLiteral("北京分公司")));
}

// A name that was pasted, or dropped into the box while the operator is elsewhere, is followed as a
// typed one is.
TEST(InitialsFollowName, APastedOrDroppedNameIsFollowed)
{
    QWidget editor;
    auto *name = new QLineEdit(&editor);
    auto *initials = new QLineEdit(&editor);
    auto *other = new QLineEdit(&editor);
    InitialsFollowName(name, initials);
    editor.show();
    editor.activateWindow();
    // Focus moves between widgets just in an active window; without it, leaving the name box would
    // not emit editingFinished.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, kSettleMs));

    QGuiApplication::clipboard()->setText(QStringLiteral("上海分公司"));
    name->setFocus();
    QTest::keySequence(name, QKeySequence::Paste);
    ASSERT_EQ(name->text(), QStringLiteral("上海分公司"));
    // Moving the focus away is what finishes the pasted name.
    other->setFocus();
    EXPECT_EQ(initials->text(), GetNameCode(QStringLiteral("上海分公司")));

    name->clear();
    initials->clear();
    other->setFocus();
    name->setText(QStringLiteral("北京分公司"));
    // A drop changes the text without the box being entered or left, so textEdited is the one
    // signal to follow. setText does not send it, hence the emit.
    emit name->textEdited(name->text());
    EXPECT_EQ(initials->text(), GetNameCode(QStringLiteral("北京分公司"))) << "dropped while the operator is elsewhere";
}

// The payee editor's rule: its name is tidied as the operator leaves the box, and the initials come
// from the tidied name without its surrounding spaces; leaving the initials box tidies nothing.
TEST(InitialsFollowName, ANameRuleTidiesTheLeftNameAndTrimsItForTheInitials)
{
    QWidget editor;
    auto *name = new QLineEdit(&editor);
    auto *initials = new QLineEdit(&editor);
    InitialsFollowName(name, initials, {.tidyOnLeaving = [](const QString &text) { return text.toUpper(); }, .trimmed = true});

    name->setText(QStringLiteral("  "));
    emit name->editingFinished();
    EXPECT_TRUE(initials->text().isEmpty()) << "blanks make no initials";

    name->setText(QStringLiteral(" abc上海 "));
    // The rule is not applied here, so the code comes from "abc上海": trimmed, but still in lower
    // case.
    emit initials->editingFinished();
    EXPECT_EQ(name->text(), QStringLiteral(" abc上海 ")) << "only leaving the name tidies it";
    EXPECT_EQ(initials->text(), GetNameCode(QStringLiteral("abc上海")));

    // Needed because initials left from the step above would be kept.
    initials->clear();
    emit name->editingFinished();
    // Trimming affects just what goes to GetNameCode; the name box keeps its spaces. In the code
    // Latin letters stay and 上海 gives SH, hence ABCSH.
    EXPECT_EQ(name->text(), QStringLiteral(" ABC上海 "));
    EXPECT_EQ(initials->text(), GetNameCode(QStringLiteral("ABC上海")));
    EXPECT_EQ(initials->text(), QStringLiteral("ABCSH"));
}
