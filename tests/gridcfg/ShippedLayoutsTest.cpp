#include "core/session/Globals.h"
#include "core/grid/GridConfig.h"
#include "platform/db/Connection.h"
#include "tests/support/TempProgramFolder.h"

#include <QSet>
#include <gtest/gtest.h>

// Every default layout shipped in the grid file (resources/gridcfg/*.sql) must make a usable grid:
// each row names its field and caption, has a width and a position, the shown positions are unique,
// the editor kind is a known one, and an operator can save the set as an own layout.
TEST(ShippedLayouts, EveryGridsDefaultRowsAreUsable)
{
    TempProgramFolder folder;
    SessionInfo session;
    session.OperatorStaffId = 7;
    PublishSession(session);

    QStringList gridNames;
    {
        db::Connection connection(GridCfgConnDefName);
        db::Statement names = connection.prepare(QStringLiteral("select distinct gridname from xt_gridcfg"));
        while (names.next())
            gridNames << names.value(0).toString();
    }
    for (const QString &gridName : gridNames) {
        SCOPED_TRACE(gridName.toStdString());
        const db::MemTable rows = LoadDefaultGridConfig(gridName, 0);
        ASSERT_GT(rows.rowCount(), 0);
        QSet<int> shownPositions;
        for (int row = 0; row < rows.rowCount(); ++row) {
            auto value = [&](const char *field) { return rows.value(row, QLatin1String(field)); };
            EXPECT_FALSE(value("s_truecolname").toString().isEmpty());
            EXPECT_FALSE(value("d_colcaption").toString().isEmpty());
            EXPECT_FALSE(value("m_colcaption").toString().isEmpty());
            EXPECT_GT(value("m_colwidth").toInt(), 0);
            EXPECT_FALSE(value("m_colno").isNull());
            const int kind = value("d_colproperties").toInt();
            EXPECT_TRUE(kind >= 0 && kind <= 9) << kind;
            if (value("m_showflag").toInt() == 1) {
                const int position = value("m_colno").toInt();
                EXPECT_FALSE(shownPositions.contains(position)) << value("s_truecolname").toString().toStdString();
                shownPositions.insert(position);
            }
        }
        ASSERT_EQ(SaveGridConfig(rows, gridName, 7), QString());
        const GridLayout own = LoadGridConfig(gridName, 0);
        EXPECT_EQ(own.kindText, GridCfgOwnKindText);
        EXPECT_EQ(own.rows.rowCount(), rows.rowCount());
    }
}
