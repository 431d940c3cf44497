/*
 * Gives each test a program folder holding six slips and opens the registered window on it. The
 * constructor registers the forms before openForm asks for one by class name, and writes the slips
 * before the window's first run reads them. The destructor waits for the workers, then deletes the
 * window.
 */
#include "StatsFixture.h"

#include "tests/support/DataFileAccess.h"

#include "core/shell/ModuleRegistry.h"
#include "core/work/WaitLoading1.h"
#include "platform/grid/DataGrid.h"
#include "slips/SS_SaleDetail1.h"
#include "slips/SS_SaleTotal1.h"

StatsFixture::StatsFixture()
{
    CreateSharedWaitWindow();
    folder.setOperator(QStringLiteral("李四"), true);
    RegisterSaleDetail();
    RegisterSaleTotal();
    addSlip(1, QStringLiteral("2026-03-02"), QStringLiteral("甲公司"), 0, {},
            {{QStringLiteral("XM1"), QStringLiteral("项目1"), 2, 20}, {QStringLiteral("XM2"), QStringLiteral("项目2"), 1, 5}},
            QStringLiteral("王主管"));
    addSlip(2, QStringLiteral("2026-03-15"), QStringLiteral("乙公司"), 0, {},
            {{QStringLiteral("XM1"), QStringLiteral("项目1"), 3, 30}});
    // Its bill date lies in the opening range, so only its state excludes it there.
    addSlip(3, QStringLiteral("2026-03-10"), QStringLiteral("甲公司"), 2, QStringLiteral("2026-03-31 23:10:00"),
            {{QStringLiteral("XM3"), QStringLiteral("项目3"), 1, 7}});
    addSlip(4, QStringLiteral("2026-02-10"), QStringLiteral("乙公司"), 0, {},
            {{QStringLiteral("XM1"), QStringLiteral("项目1"), 4, 40}});
    addSlip(5, QStringLiteral("2026-01-05"), QStringLiteral("丙公司"), 0, {},
            {{QStringLiteral("XM2"), QStringLiteral("项目2"), 1, 9}, {QStringLiteral("XM3"), QStringLiteral("项目3"), 2, 8}});
    addSlip(6, QStringLiteral("2026-03-25"), QStringLiteral("甲公司"), 0, {},
            {{QStringLiteral("XM1"), QStringLiteral("项目1"), 1, 1}});
}

StatsFixture::~StatsFixture()
{
    // Workers must finish before their window is deleted. EXPECT is used because ASSERT returns
    // from the function, which a destructor does not allow.
    EXPECT_TRUE(workersDone());
    delete window;
    EXPECT_EQ(SharedWaitCount(), 0);
}

void StatsFixture::addSlip(int id, const QString &date, const QString &payee, int state, const QString &voidStamp,
                           const QList<Line> &lines, const QString &supervisor)
{
    // The header totals are summed from the lines so that both agree.
    double qty = 0;
    double amt = 0;
    for (const Line &line : lines) {
        qty += line.qty;
        amt += line.amt;
    }
    // Empty supervisor and void stamp are stored as NULL. Id 1 becomes FK-0001.
    exec(QStringLiteral("insert into ss_sale(saleid,billcode,billdate,billtype,billstate,kh_name,zg_name,op_name,"
                        "totalqty,totalamt,zfdate) values(?,?,?,0,?,?,?,'张三',?,?,?)"),
         {id, QStringLiteral("FK-%1").arg(id, 4, 10, QChar(u'0')), date, state, payee,
          supervisor.isEmpty() ? QVariant() : supervisor, qty, amt, voidStamp.isEmpty() ? QVariant() : voidStamp});
    // Slip 1 gets line ids 11 and 12; ids stay unique up to ten lines a slip. The quantity must
    // not be zero, as the price is divided by it.
    int n = 0;
    for (const Line &line : lines)
        exec(QStringLiteral("insert into ss_saledetail(saledetailid,saleid,tablecode,name,qty,price,amt)"
                            " values(?,?,?,?,?,?,?)"),
             {id * 10 + ++n, id, line.code, line.name, line.qty, line.amt / line.qty, line.amt});
}

QWidget *StatsFixture::openForm(const QString &className)
{
    // The destructor deletes the one window remembered here, so open one per test.
    window = CreateRegisteredForm(className, nullptr);
    if (!window)
        return nullptr;
    window->resize(1200, 700);
    window->show();
    EXPECT_TRUE(workersDone());
    return window;
}

// Returns one text per group footer, skipping other rows.
QStringList StatsFixture::groupFooterTexts(grid::DataGrid *grid, const QString &field)
{
    QStringList texts;
    const int column = grid->columnOfField(field);
    for (const grid::OutputRow &row : grid->outputRows()) {
        if (row.kind == grid::OutputRow::GroupFooter)
            texts << grid->outputText(row, column);
    }
    return texts;
}
