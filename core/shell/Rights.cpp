/*
 * Answers whether the logged-in operator may do something and builds the texts that refuse it. The
 * checks read the current session at each call and keep no result. CheckRight and
 * CheckAdministrator add a notice box to the plain tests, while EnableByRight only switches a
 * control.
 */
#include "core/shell/Rights.h"

#include "core/session/Globals.h"
#include "platform/ui/MessageBoxes.h"

#include <QWidget>

bool IsAdministrator()
{
    return CurrentSession().isAdministrator();
}

bool HasRight(const QString &code)
{
    // One copy serves both tests, so the role and the rights come from the same session state.
    const SessionInfo session = CurrentSession();
    if (session.isAdministrator())
        return true;
    // Every code has seven digits and "-" is no digit, so a substring can only match a whole code.
    // QString::contains finds the empty text in any text; it must grant nothing.
    return !code.isEmpty() && session.OperatorRights.contains(code);
}

QString RightCode(int module, int operation)
{
    // Module 12 and operation 7 give "01" + "012" + "07" = "0101207". The widths are minimums: a
    // module above 999 or an operation above 99 would make the code longer than seven digits.
    return QStringLiteral("01%1%2").arg(module, 3, 10, QLatin1Char('0')).arg(operation, 2, 10, QLatin1Char('0'));
}

const QStringList &RightModuleNames()
{
    // The position is the module number less one, so inserting or reordering names would shift
    // them against the stored codes.
    static const QStringList names = {
        QStringLiteral("系统字典"),     QStringLiteral("部门目录"),     QStringLiteral("员工目录"),
        QStringLiteral("收款单位分类"), QStringLiteral("收款单位目录"), QStringLiteral("导入收款单位"),
        QStringLiteral("付款项目分类"), QStringLiteral("付款项目目录"), QStringLiteral("导入付款项目"),
        QStringLiteral("付款开单"),     QStringLiteral("导入付款单"),   QStringLiteral("单据查询"),
        QStringLiteral("单据明细统计"), QStringLiteral("单据汇总统计"), QStringLiteral("打印配置"),
        QStringLiteral("备份数据"),     QStringLiteral("恢复数据"),     QStringLiteral("压缩数据"),
        QStringLiteral("表格列配置"),   QStringLiteral("权限设置"),     QStringLiteral("付款模板"),
    };
    return names;
}

const QStringList &RightOperationNames()
{
    // Index 0 belongs to column 2, so column 7 is index 5, "打印".
    static const QStringList names = {
        QStringLiteral("浏览"), QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除"),
        QStringLiteral("导出"), QStringLiteral("打印"), QStringLiteral("作废"), QStringLiteral("反作废"),
    };
    return names;
}

QString RightRefusalText(const QString &path, const QString &module, const QString &operation)
{
    return QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在") + path + module
           + QStringLiteral("中添加【") + operation + QStringLiteral("】权限！");
}

std::function<QString(const QString &operation)> ModuleRefusal(const QString &path, const QString &module)
{
    // Captured by value, so the function stays valid after the caller's strings are gone.
    return [path, module](const QString &operation) { return RightRefusalText(path, module, operation); };
}

QString AdministratorRequiredText()
{
    return QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工目录->员工资料中勾选管理员标志！");
}

QString PasswordResetRefusalText()
{
    return QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：增加管理员权限！");
}

bool CheckRight(const QString &code, const QString &refusal)
{
    if (HasRight(code))
        return true;
    ShowInfoBox(refusal);
    return false;
}

bool CheckAdministrator()
{
    if (IsAdministrator())
        return true;
    ShowInfoBox(AdministratorRequiredText());
    return false;
}

void EnableByRight(QWidget *control, const QString &code)
{
    // Evaluated once: a later change of the session does not reach the control until this is
    // called again.
    control->setEnabled(HasRight(code));
}
