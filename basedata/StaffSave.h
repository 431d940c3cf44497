#pragma once

#include "core/data/SaveEngine.h"

#include <QString>
#include <QStringList>

namespace db {
class MemTable;
}

// The writes of staff: a staff member with the rights rows in one save request, and the delete of
// staff members with their rights. Both keep the program usable: at least one administrator who
// is in service and may log in stays, and the operator at work neither locks nor demotes himself.

// The columns of aa_staff the windows read: everything but the password digest, which no window
// shows or hands on.
extern const QString StaffFields;

// What the staff editor's boxes hold. Dates are "yyyy-MM-dd" or empty.
struct StaffInput {
    QString name;
    QString namecode;
    QString tablecode;
    QString phone;
    QString birthday;
    QString sex;
    QString place;
    QString education;
    QString professional;
    QString school;
    QString job;
    QString department_name;
    QString entrydate;
    QString leavedate;
    QString idcard;
    QString zip;
    QString adr;
    QString wxcode;
    QString e_mail;
    QString qq;
    QString remark;
    bool useflag = false;    // 离职
    bool loginflag = true;   // 登陆
    bool zg_flag = false;    // 主管
    bool kj_flag = false;    // 会计
    bool sk_flag = true;     // 付款人
    bool ywy_flag = false;   // 业务员
    bool gly_flag = false;   // 管理员
};

// The operator who saves or deletes, as the session knows him.
struct StaffGrantor {
    int staffId = 0;
    QString name;
    bool administrator = false;
    QString rights;
};

// The operator at work.
StaffGrantor CurrentGrantor();

inline const QString LastAdministratorText
    = QStringLiteral("操作被阻止！\r\n原因：系统至少要保留一个在职并允许登陆的管理员！");
inline const QString OwnAdministratorText = QStringLiteral("操作被阻止！\r\n原因：不能取消自己的管理员标志！");
inline const QString OwnLoginText = QStringLiteral("操作被阻止！\r\n原因：不能将自己设为离职或取消自己的登陆标志！");
inline const QString GrantAdministratorText = QStringLiteral("操作被阻止！\r\n原因：只有管理员才能授予管理员标志！");
inline const QString GrantRightText = QStringLiteral("操作被阻止！\r\n原因：不能授予自己没有的权限！");
inline const QString DeleteSelfText = QStringLiteral("不能删除当前登陆的操作员！");
inline const QString DeleteLastAdministratorText = QStringLiteral("不能删除最后一个在职并允许登陆的管理员！");

// The save request of the staff editor: an insert (saveMode 0 or 1) with the filled boxes, or an
// update (saveMode 2) of staffId with the boxes that differ from loaded (the row as read) and the
// change stamp; rights' change log is detail table 0 (xt_authoritydetail). operatorName and now
// ("yyyy-MM-dd hh:mm:ss") make the stamp. Every text is escaped. A typed code is taken in plain form
// (PlainCode); one that differs from another staff member's only by what PlainCode drops or
// replaces or by letter case is refused like that one ("员工编号重复！").
SaveRequest BuildStaffSaveRequest(int saveMode, int staffId, const StaffInput &input, const db::MemTable &loaded,
                                  const db::MemTable &rights, const QString &operatorName, const QString &now);

// Why grantor may not save what the request would grant: the administrator flag set by one who is
// no administrator (administratorBefore the flag as stored, false for a new staff member), or a
// right code added that grantor does not hold himself. The empty text when he may.
QString CheckStaffGrant(const StaffGrantor &grantor, bool administratorBefore, bool administratorAfter,
                        const db::MemTable &rights);

// The rows that must still hold after grantor changed staff member key (0: none changed, as for a
// delete): grantor, when it is he, still in service with his login, and an administrator still
// when he was one; at least one administrator in service who may log in. The empty text or why not.
QString CheckStaffAfterWrite(db::Connection &connection, const StaffGrantor &grantor, qint64 key);

// Runs request through the save engine with the checks above, then reads the stored row into row
// (StaffFields) and the staff key into staffId. The empty text on success, else the message.
QString SaveStaff(const SaveRequest &request, const StaffGrantor &grantor, db::MemTable &row, qint64 &staffId);

// Deletes staff member key with his rights rows in one transaction, unless he is grantor himself or
// the last administrator in service who may log in. The empty text, the reason, or "删除失败！".
QString DeleteStaff(qint64 key, const StaffGrantor &grantor);
