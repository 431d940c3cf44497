/*
 * Prepares the state the grid configuration tests start from: four default columns in the grid
 * file and an operator who is logged in with the right to configure. Default rows go to the grid
 * file through a writable connection, while an operator's own rows are read back from the data
 * file. Since googletest builds a new fixture for each test, layouts and logins have to be set up
 * again every time.
 */
#include "GridCfgFixture.h"

#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"

namespace {
// The program opens the grid file read-only; the tests write their layouts through a definition of
// their own.
const QString GridFileWriter = QStringLiteral("gridcfg-test-writer");
} // namespace

GridCfgFixture::GridCfgFixture()
{
    // The member folder is constructed before this body runs, so the definition can be made right
    // away. It has to precede the first addDefaultRow, which connects through it.
    db::DefineConnection(GridFileWriter, {GridFilePath(AppPath), DatabasePassword(), false});
    addDefaultRow(TestGrid, QStringLiteral("billcode"), QStringLiteral("单号"), 100, 1, true);
    // The last number is the kind stored in d_colproperties; the 6 makes billdate a date column
    // when the grid is built.
    addDefaultRow(TestGrid, QStringLiteral("billdate"), QStringLiteral("日期"), 90, 2, true, 6);
    addDefaultRow(TestGrid, QStringLiteral("remark"), QStringLiteral("备注"), 120, 3, false);
    addDefaultRow(TestGrid, QStringLiteral("totalamt"), QStringLiteral("金额"), 80, 4, true, 4);
    loginAs(FirstStaffId);
}

// Publishes a whole new session, so a second call switches the operator. The right hangs on
// "0101903" being in the list of rights.
void GridCfgFixture::loginAs(int staffId, bool mayConfigure)
{
    SessionInfo session;
    session.OperatorName = QStringLiteral("操作员%1").arg(staffId);
    session.OperatorRole = QStringLiteral("其他权限");
    session.OperatorRights = mayConfigure ? QStringLiteral("0101302-0101903") : QStringLiteral("0101302");
    session.OperatorStaffId = staffId;
    PublishSession(session);
}

void GridCfgFixture::addDefaultRow(const QString &gridName, const QString &field, const QString &caption, int width,
                                   int position, bool shown, int kind, const QString &usedCaption)
{
    db::Connection connection(GridFileWriter);
    // ?5, ?6 and ?7 are used twice, so the default (d_) and the used (m_) width, order and
    // visibility start out equal: billdate gets 90, 2 and 1 in both. The captions can differ,
    // through usedCaption.
    connection.exec(QStringLiteral("insert into xt_gridcfg (gridname,s_truecolname,s_bycolname,d_colcaption,"
                                   "m_colcaption,d_colwidth,m_colwidth,d_colno,m_colno,d_showflag,m_showflag,"
                                   "d_colproperties,d_coldisplayformat,b_colcaption)"
                                   "values(?1,?2,'',?3,?4,?5,?5,?6,?6,?7,?7,?8,'#.####',?3)"),
                    {gridName, field, caption, usedCaption.isEmpty() ? caption : usedCaption, width, position,
                     shown ? 1 : 0, kind});
}

int GridCfgFixture::ownRowCount(int staffId, const QString &gridName)
{
    db::Connection connection(DataConnDefName);
    return connection
        .scalar(QStringLiteral("select count(*) from aa_stafflvcfg where staffid=?1 and gridname=?2"),
                {staffId, gridName})
        .toInt();
}

QVariant GridCfgFixture::ownValue(int staffId, const QString &gridName, const QString &field, const QString &column)
{
    db::Connection connection(DataConnDefName);
    // A column name can't be bound as a parameter, so it is inserted into the text and must be a
    // real column of the table; the other three values are bound.
    return connection.scalar(QStringLiteral("select %1 from aa_stafflvcfg where staffid=?1 and gridname=?2 and "
                                            "s_truecolname=?3")
                                 .arg(column),
                             {staffId, gridName, field});
}
