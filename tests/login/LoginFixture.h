#pragma once

#include "platform/ui/DialogScript.h"
#include "tests/dataservices/DataTestSupport.h"

// A program folder with the shipped administrator (staffid 1, no password) and helpers to add
// staff and read back what the login stored.
class LoginFixture : public DataFileTest
{
protected:
    // A staff member who may log in; password null means none set.
    void addStaff(int staffId, const QString &name, const QVariant &password, bool administrator = false,
                  int loginflag = 1, int useflag = 0)
    {
        exec(QStringLiteral("insert into aa_staff(staffid,tablecode,name,namecode,department_name,loginpwd,gly_flag,"
                            "loginflag,useflag,idlemin,printpreview,defaultprint) values(?1,?2,?3,'',?4,?5,?6,?7,?8,5,1,0)"),
             {staffId, QStringLiteral("YG%1").arg(staffId), name, QStringLiteral("财务部"), password, administrator ? 1 : 0,
              loginflag, useflag});
    }

    QVariant storedPassword(int staffId)
    {
        return scalar(QStringLiteral("select loginpwd from aa_staff where staffid=?1"), {staffId});
    }

    DialogScript script;
};
