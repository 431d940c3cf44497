#include "core/kit/InitialsFollowName.h"
#include "core/data/NameCode.h"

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

    emit initials->editingFinished();
    EXPECT_TRUE(initials->text().isEmpty()) << "no name, no initials";

    name->setText(QStringLiteral("上海分公司"));
    emit name->editingFinished();
    EXPECT_EQ(initials->text(), GetNameCode(QStringLiteral("上海分公司")));
    EXPECT_FALSE(initials->text().isEmpty());

    initials->setText(QStringLiteral("SHFGS1"));
    name->setText(QStringLiteral("北京分公司"));
    emit name->editingFinished();
    EXPECT_EQ(initials->text(), QStringLiteral("SHFGS1")) << "typed initials are the operator's";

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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));

    QGuiApplication::clipboard()->setText(QStringLiteral("上海分公司"));
    name->setFocus();
    QTest::keySequence(name, QKeySequence::Paste);
    ASSERT_EQ(name->text(), QStringLiteral("上海分公司"));
    other->setFocus();
    EXPECT_EQ(initials->text(), GetNameCode(QStringLiteral("上海分公司")));

    name->clear();
    initials->clear();
    other->setFocus();
    name->setText(QStringLiteral("北京分公司"));
    emit name->textEdited(name->text());
    EXPECT_EQ(initials->text(), GetNameCode(QStringLiteral("北京分公司"))) << "dropped while the operator is elsewhere";
}
