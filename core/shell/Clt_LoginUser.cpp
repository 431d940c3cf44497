#include "core/shell/Clt_LoginUser.h"

#include "core/common/ErrorLog.h"
#include "core/start/Globals.h"
#include "platform/db/Connection.h"

TFrm_Clt_LoginUser::TFrm_Clt_LoginUser(QObject *owner)
    : QObject(owner)
{
    LoginOkFlag = false;
}

int TFrm_Clt_LoginUser::ShowModal()
{
    try {
        db::Connection connection(DataConnDefName);
        db::Statement query = connection.prepare(QStringLiteral(
            "select staffid,name,department_name,idlemin,printpreview,defaultprint from aa_staff "
            "where gly_flag=1 and loginflag=1 and useflag=0 order by staffid limit 1"));
        if (!query.next())
            return 0;
        SessionInfo session;
        session.OperatorStaffId = query.value(0).toInt();
        session.OperatorName = query.value(1).toString();
        session.OperatorRole = QStringLiteral("管理员权限");
        session.OperatorDepartment = query.value(2).toString();
        session.IdleLockMinutes = query.value(3).toInt();
        session.PrintPreviewFlag = query.value(4).toInt() != 0;
        session.PrintAfterSaveFlag = query.value(5).toInt() != 0;
        PublishSession(session);
        LoginOkFlag = true;
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10000"), QString::fromUtf8(e.what()));
    }
    LoginFirstShow = false;
    return LoginOkFlag ? 1 : 0;
}
