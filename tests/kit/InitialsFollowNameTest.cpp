#include "core/kit/InitialsFollowName.h"
#include "core/data/NameCode.h"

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
