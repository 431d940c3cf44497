/*
 * Prepares the common ground of the kit tests: the shared wait window, a two-column grid layout
 * and a known set of departments. On destruction it checks that no worker and no wait has been
 * left behind.
 */
#pragma once

#include "tests/gridcfg/GridCfgFixture.h"
#include "tests/support/DataFileAccess.h"

#include "platform/db/Connection.h"
#include "platform/ui/Worker.h"
#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"

#include <QTest>

// A program folder whose data file holds departments 1 to 95 ("部门1" ...) and whose grid file holds
// a layout of two columns for them.
class KitFixture : public GridCfgFixture
{
protected:
    static inline const QString DepartmentGrid = QStringLiteral("部门测试");

    KitFixture()
    {
        CreateSharedWaitWindow();
        addDefaultRow(DepartmentGrid, QStringLiteral("departmentid"), QStringLiteral("编号"), 60, 1, true);
        addDefaultRow(DepartmentGrid, QStringLiteral("name"), QStringLiteral("部门名称"), 120, 2, true);
        // Existing departments are removed first, so the keys 1 to 95 are free and the totals are
        // exact.
        db::Connection connection(DataConnDefName);
        connection.exec(QStringLiteral("delete from aa_department"));
        for (int id = 1; id <= 95; ++id)
            connection.exec(QStringLiteral("insert into aa_department(departmentid,name,useflag) values(?1,?2,0)"),
                            {id, QStringLiteral("部门%1").arg(id)});
        // Records 95 as the highest key in use, in step with the rows inserted above.
        connection.exec(QStringLiteral("delete from xt_tablekey where tablename='aa_department'"));
        connection.exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey) values('aa_department',95)"));
    }

    ~KitFixture() override
    {
        // Workers are awaited first, since one still running could hold a wait that the next check
        // would count.
        EXPECT_TRUE(workersDone());
        EXPECT_EQ(SharedWaitCount(), 0);
    }

};
