/*
 * Prepares the data and the session for tests of the slip query window and drives that window as a
 * user would. The constructor fills the tables with slips whose dates, states and payees are
 * chosen for filtering and searching, and openWindow must run before the helpers that touch the
 * window. Loading happens in workers, so helpers that start a query wait for workersDone before
 * they return, and the destructor waits once more before it deletes the window.
 */
#include "SaleQueryFixture.h"

#include "core/grid/GridConfig.h"
#include "core/kit/Pager.h"
#include "core/shell/ModuleRegistry.h"
#include "core/session/Globals.h"
#include "core/work/Clt_ShowBillInfo.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Worker.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

SaleQueryFixture::SaleQueryFixture()
{
    CreateSharedWaitWindow();
    // The line grid's layout ships with the slip windows; tests stand on their own copy of it when
    // the grid file has none.
    if (LoadDefaultGridConfig(QStringLiteral("单据查询明细1"), 1).isEmpty()) {
        // Rows are added only if the layout is empty, so a shipped layout is never mixed with
        // these.
        addDefaultRow(QStringLiteral("单据查询明细1"), QStringLiteral("name"), QStringLiteral("项目名称"), 160, 1, true);
        addDefaultRow(QStringLiteral("单据查询明细1"), QStringLiteral("amt"), QStringLiteral("金额"), 100, 2, true, 4);
    }
    setAdministrator(true);

    db::Connection connection(DataConnDefName);
    // One transaction spans the whole fill, so that each insert does not have to be committed on
    // its own.
    connection.exec(QStringLiteral("begin"));
    const QDate today = Today();
    for (int id = 1; id <= SlipCount; ++id) {
        // The special payees come in pairs for searches with wildcards: if % were not taken
        // literally, 50% would find 500公司 as well, and A_B would find AxB公司. The apostrophe in
        // slip 11 tests quoting.
        QString payee = QStringLiteral("收款单位%1").arg(id);
        if (id == 7)
            payee = QStringLiteral("50%公司");
        else if (id == 8)
            payee = QStringLiteral("500公司");
        else if (id == 9)
            payee = QStringLiteral("A_B公司");
        else if (id == 10)
            payee = QStringLiteral("AxB公司");
        else if (id == 11)
            payee = QStringLiteral("O'Brien");
        // Slips 1 to 40 are dated today and each later one a day further back: 41 is yesterday, 50
        // is ten days ago.
        const QDate date = id <= 40 ? today : today.addDays(40 - id);
        // Slip 7 gets the code FK-0007 and a total of 70, which its two lines of 35 add up to.
        // Slips above 290 have billstate 2, the others 0.
        connection.exec(QStringLiteral("insert into ss_sale(saleid,billcode,billdate,billtype,billstate,kh_name,"
                                       "op_name,totalqty,totalamt,printqty) values(?1,?2,?3,0,?4,?5,'张三',2,?6,0)"),
                        {id, QStringLiteral("FK-%1").arg(id, 4, 10, QChar(u'0')), date.toString(QStringLiteral("yyyy-MM-dd")),
                         id > 290 ? 2 : 0, payee, id * 10.0});
        for (int line = 1; line <= 2; ++line)
            connection.exec(QStringLiteral("insert into ss_saledetail(saledetailid,saleid,tablecode,name,qty,price,amt)"
                                           " values(?1,?2,?3,?4,1,?5,?5)"),
                            {id * 10 + line, id, QStringLiteral("XM%1").arg(line), QStringLiteral("项目%1-%2").arg(id).arg(line),
                             id * 5.0});
    }
    connection.exec(QStringLiteral("commit"));
}

SaleQueryFixture::~SaleQueryFixture()
{
    // Workers must be finished before the window goes, and afterwards no wait may still be counted
    // as open.
    EXPECT_TRUE(workersDone());
    delete window.data();
    EXPECT_EQ(SharedWaitCount(), 0);
}

void SaleQueryFixture::setAdministrator(bool administrator, const QString &rights)
{
    // Starts from a fresh SessionInfo on each call, so no field is carried over from an earlier
    // call.
    SessionInfo session;
    session.OperatorName = QStringLiteral("李四");
    session.OperatorRole = administrator ? QStringLiteral("管理员权限") : QStringLiteral("其他权限");
    session.OperatorRights = rights;
    session.OperatorStaffId = FirstStaffId;
    PublishSession(session);
}

void SaleQueryFixture::openWindow()
{
    // The form is created by its class name, so it has to be registered first. The cast gives null
    // for another type, which the assertion catches; an ASSERT leaves only this helper, not the
    // calling test.
    RegisterSaleQuery();
    window = qobject_cast<TFrm_SS_SaleQuery1 *>(CreateRegisteredForm(QStringLiteral("TFrm_SS_SaleQuery1"), nullptr));
    ASSERT_TRUE(window);
    window->resize(1100, 700);
    window->show();
    ASSERT_TRUE(workersDone());
}

QList<qint64> SaleQueryFixture::shownIds() const
{
    QList<qint64> ids;
    // Goes through the rows as displayed and maps each to its row in the table, so the ids follow
    // the grid's current order.
    for (int row = 0; row < window->cxGrid1->viewRowCount(); ++row)
        ids.append(window->FDM_Master1.value(window->cxGrid1->sourceRowOfViewRow(row), QStringLiteral("saleid")).toLongLong());
    return ids;
}

void SaleQueryFixture::tick(const QList<qint64> &ids)
{
    for (qint64 id : ids) {
        // Ticks are set by table row, not by displayed row, so the result of find can be used as
        // it is.
        const int row = window->FDM_Master1.find(QStringLiteral("saleid"), id);
        ASSERT_GE(row, 0) << id;
        window->cxGrid1->setRowTicked(row, true);
    }
}

void SaleQueryFixture::clickDateNode(const QString &caption)
{
    // The caption must occur exactly once in the whole tree, or the click would be ambiguous.
    const QList<QTreeWidgetItem *> found = window->TreeView1->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << caption.toStdString();
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the tree itself.
    const QRect rect = window->TreeView1->visualItemRect(found.first());
    QTest::mouseClick(window->TreeView1->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_TRUE(workersDone());
}

void SaleQueryFixture::search(const QString &mode, const QString &text)
{
    // An unknown mode gives index -1, which clears the selection.
    window->ComboBox1->setCurrentIndex(window->ComboBox1->findText(mode));
    window->Edit1->setText(text);
    QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
}

QStringList SaleQueryFixture::failuresShownBy(const std::function<void()> &action)
{
    QStringList shown;
    QTimer closer;
    // A modal list can keep action() from returning, so the timer is started beforehand and fires
    // inside the dialog's own event loop, where it copies the lines and closes the list. If
    // several lists appear, the last one is returned; if none does, the result is empty.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *list = qobject_cast<TFrm_Clt_ShowBillInfo *>(QApplication::activeModalWidget())) {
            shown = list->Memo1->toPlainText().split(u'\n', Qt::SkipEmptyParts);
            list->close();
        }
    });
    closer.start(20);
    action();
    EXPECT_TRUE(workersDone());
    // Leaves time for a list that opens only after the workers have ended; the timer still runs
    // and closes it.
    QTest::qWait(100);
    return shown;
}

