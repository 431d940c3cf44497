#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Rights of the logged-in operator. A right code is seven digits: "01", the module number in three
// digits and the operation's column in two ("0101207" is 单据查询 / 打印). An administrator holds
// every right.

// True when the operator is an administrator or holds code. The empty code is no right at all and
// passes only for an administrator.
bool HasRight(const QString &code);
// True when the operator's role is the administrator role.
bool IsAdministrator();

// The code of module number module (1..21) and operation column operation (2..9).
QString RightCode(int module, int operation);
// The 21 module names in number order (module 1 at index 0).
const QStringList &RightModuleNames();
// The operation names of the columns 2..9 in order ("浏览" at index 0).
const QStringList &RightOperationNames();

// Where the refusal tells the operator to grant the right.
inline const QString RefusalPathStaff = QStringLiteral("员工目录->员工资料->");
inline const QString RefusalPathBaseData = QStringLiteral("基础数据->员工资料->");

// "操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在" + path + module + "中添加【" + operation + "】权限！"
QString RightRefusalText(const QString &path, const QString &module, const QString &operation);
// RightRefusalText of module under path for whichever operation it is given: the refusal a list's
// record commands take.
std::function<QString(const QString &operation)> ModuleRefusal(const QString &path, const QString &module);
// The refusal of commands for administrators only.
QString AdministratorRequiredText();
// The refusal of the staff list's password reset.
QString PasswordResetRefusalText();

// HasRight(code), else shows refusal in the notice box and returns false.
bool CheckRight(const QString &code, const QString &refusal);
// IsAdministrator(), else shows AdministratorRequiredText() and returns false.
bool CheckAdministrator();
// Enables control by HasRight(code), silently (the editors' save buttons).
void EnableByRight(QWidget *control, const QString &code);
