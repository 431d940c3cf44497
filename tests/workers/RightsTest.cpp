/*
 * Checks how an operator's rights decide what is allowed: looking a code up in the session,
 * building codes, wording refusals, and the two effects of a missing right, a dialog or a disabled
 * button. The checks read the session published last, so a SessionScope has to be in place before
 * they are called. DialogScript collects the texts of the dialogs that come up, which lets a test
 * tell a refusal from silence.
 */
#include "core/session/Globals.h"
#include "core/shell/Rights.h"
#include "platform/ui/DialogScript.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const QString Administrator = QStringLiteral("管理员权限");
const QString Other = QStringLiteral("其他权限");

// Publishes a session for one test and puts the previous one back afterwards.
class SessionScope
{
public:
    // The current session is copied before the new one is published, so the destructor can bring
    // it back unchanged.
    SessionScope(const QString &role, const QString &rights)
        : m_saved(CurrentSession())
    {
        SessionInfo session;
        session.OperatorName = QStringLiteral("张三");
        session.OperatorRole = role;
        session.OperatorRights = rights;
        PublishSession(session);
    }
    ~SessionScope() { PublishSession(m_saved); }

private:
    SessionInfo m_saved;
};

} // namespace

TEST(Rights, HasRight)
{
    struct Case {
        QString role;
        QString rights;
        QString code;
        bool expected;
    };
    // The administrator role passes with no rights listed and even with an empty code. The other
    // role needs the code among those joined with '-'. An empty code is refused there, so a bare
    // substring search would not do: it finds an empty string in any text.
    const QList<Case> cases = {
        {Administrator, QString(), QStringLiteral("0101207"), true},
        {Administrator, QString(), QString(), true},
        {Other, QStringLiteral("0101202-0101207"), QStringLiteral("0101207"), true},
        {Other, QStringLiteral("0101202-0101207"), QStringLiteral("0101202"), true},
        {Other, QStringLiteral("0101202"), QStringLiteral("0101207"), false},
        {Other, QStringLiteral("0101202-0101207"), QString(), false},
        {Other, QString(), QString(), false},
        {Other, QString(), QStringLiteral("0101903"), false},
    };
    for (const Case &c : cases) {
        SessionScope session(c.role, c.rights);
        EXPECT_EQ(HasRight(c.code), c.expected)
            << c.role.toStdString() << " [" << c.rights.toStdString() << "] " << c.code.toStdString();
        EXPECT_EQ(IsAdministrator(), c.role == Administrator);
    }
}

TEST(Rights, CodesAreBuiltFromModuleAndOperation)
{
    // Both numbers are padded with zeros: module 12 and operation 7 end the code with 1207, module
    // 1 and operation 2 with 0102.
    EXPECT_EQ(RightCode(12, 7), QStringLiteral("0101207"));
    EXPECT_EQ(RightCode(1, 2), QStringLiteral("0100102"));
    EXPECT_EQ(RightCode(19, 3), QStringLiteral("0101903"));
    ASSERT_EQ(RightModuleNames().size(), 21);
    EXPECT_EQ(RightModuleNames().at(12 - 1), QStringLiteral("单据查询"));
    EXPECT_EQ(RightModuleNames().at(21 - 1), QStringLiteral("付款模板"));
    // Modules count from 1, so module 12 is at index 11. Operations count from 2: 7 is at index 5,
    // and the eight names cover 2 to 9.
    ASSERT_EQ(RightOperationNames().size(), 8);
    EXPECT_EQ(RightOperationNames().at(7 - 2), QStringLiteral("打印"));
    EXPECT_EQ(RightOperationNames().at(9 - 2), QStringLiteral("反作废"));
}

TEST(Rights, RefusalTexts)
{
    EXPECT_EQ(RightRefusalText(RefusalPathStaff, QStringLiteral("表格列配置"), QStringLiteral("新增")),
              QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->员工资料->"
                             "表格列配置中添加【新增】权限！"));
    EXPECT_EQ(RightRefusalText(RefusalPathBaseData, QStringLiteral("产品目录"), QStringLiteral("新增")),
              QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->"
                             "产品目录中添加【新增】权限！"));
    EXPECT_EQ(AdministratorRequiredText(),
              QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工目录->"
                             "员工资料中勾选管理员标志！"));
    EXPECT_EQ(PasswordResetRefusalText(),
              QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：增加管理员权限！"));
}

TEST(Rights, ARefusedActionShowsItsRefusalAndNothingElse)
{
    const QString refusal = RightRefusalText(RefusalPathStaff, QStringLiteral("数据压缩"), QStringLiteral("新增"));
    {
        // Each block has its own session and script, so the empty list in the second one is not
        // mixed with the two dialogs of the first.
        SessionScope session(Other, QStringLiteral("0101202"));
        DialogScript script;
        EXPECT_FALSE(CheckRight(QStringLiteral("0101803"), refusal));
        EXPECT_FALSE(CheckAdministrator());
        EXPECT_EQ(script.texts(), (QStringList{refusal, AdministratorRequiredText()}));
    }
    {
        SessionScope session(Other, QStringLiteral("0101202-0101803"));
        DialogScript script;
        EXPECT_TRUE(CheckRight(QStringLiteral("0101803"), refusal));
        EXPECT_TRUE(script.texts().isEmpty());
    }
}

TEST(Rights, SaveButtonsAreEnabledByRightSilently)
{
    SessionScope session(Other, QStringLiteral("0100803"));
    DialogScript script;
    // Both buttons start out enabled: the right that is held leaves saveNew so, the missing one
    // disables saveExit.
    QPushButton saveNew;
    QPushButton saveExit;
    EnableByRight(&saveNew, QStringLiteral("0100803"));
    EnableByRight(&saveExit, QStringLiteral("0100804"));
    EXPECT_TRUE(saveNew.isEnabled());
    EXPECT_FALSE(saveExit.isEnabled());
    EXPECT_TRUE(script.texts().isEmpty());
}
