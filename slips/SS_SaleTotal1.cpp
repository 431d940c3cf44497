#include "slips/SS_SaleTotal1.h"

#include "core/shell/ModuleRegistry.h"
#include "platform/grid/GridTypes.h"
#include "platform/sys/DateTexts.h"

#include <QCheckBox>

namespace {

const QStringList TotalKinds = {
    QStringLiteral("项目编号统计"), QStringLiteral("项目名称统计"), QStringLiteral("收款单位统计"),
    QStringLiteral("主管统计"),     QStringLiteral("会计统计"),     QStringLiteral("付款人统计"),
    QStringLiteral("业务员统计"),   QStringLiteral("业务部门统计"), QStringLiteral("付款方式统计"),
    QStringLiteral("年月统计"),
};

// Dates are ISO texts: the month is their first seven characters.
const QString MonthOfBill = QStringLiteral("substr(b.billdate,1,7)");

const QString MonthSwitchCaption = QStringLiteral("按年月分组小计");

// The month of a kept row: its bill day is the month itself, or the whole bill date that names none.
const QString MonthOfKeptRow = QStringLiteral("substr(g.billday,1,7)");

// The totals of kind per dimension value (and month with byMonth) of the slips that split selects
// under the bill state billState (-1: any): the kept rows of the split's months, plus the sums of
// the slips of its added ranges, minus those of its taken ranges. slips counts what each part
// brings, so that a value whose every slip was taken away again gives no row, as it would from the
// lines. The values to bind are appended to params.
QString MonthSumSource(const StatsMonthSplit &split, int billState, int kind, bool byMonth, QVariantList &params)
{
    const QString dimension = TFrm_SS_SaleTotal1::Dimensions().value(kind);
    const QString keptDimension = dimension == MonthOfBill ? MonthOfKeptRow : QStringLiteral("g.") + dimension.mid(2);
    QString kept = QStringLiteral("select ") + (byMonth ? MonthOfKeptRow + QStringLiteral(" as by_date,") : QString())
                   + keptDimension
                   + QStringLiteral(" as by_name,g.slips as slips,g.qty as qty,g.amt as amt from ss_salemonthsum g where ");
    if (split.allMonths) {
        kept += QStringLiteral("1=1");
    } else {
        kept += QStringLiteral("(g.regular=1 and g.billday>=? and g.billday<? or g.regular=0 and g.billday>=? and g.billday<?)");
        params << split.firstMonth.toString(QStringLiteral("yyyy-MM")) << split.endMonth.toString(QStringLiteral("yyyy-MM"))
               << split.firstMonth.toString(DateFormat) << split.endMonth.toString(DateFormat);
    }
    if (billState >= 0) {
        kept += QStringLiteral(" and g.billstate=?");
        params << billState;
    }
    QStringList parts{kept};
    const auto slipSums = [&](const StatsMonthSplit::Days &days, bool add) {
        const QString sign = add ? QString() : QStringLiteral("-");
        QString part = QStringLiteral("select ") + (byMonth ? MonthOfBill + QStringLiteral(" as by_date,") : QString())
                       + dimension + QStringLiteral(" as by_name,") + sign + QStringLiteral("1 as slips,") + sign
                       + QStringLiteral("a.qty as qty,") + sign
                       + QStringLiteral("a.amt as amt from ss_salesum a join ss_sale b on a.saleid=b.saleid "
                                        "where b.billdate>=? and b.billdate<?");
        params << days.from.toString(DateFormat) << days.to.addDays(1).toString(DateFormat);
        if (billState >= 0) {
            part += QStringLiteral(" and b.billstate=?");
            params << billState;
        }
        parts << part;
    };
    for (const StatsMonthSplit::Days &days : split.added)
        slipSums(days, true);
    for (const StatsMonthSplit::Days &days : split.taken)
        slipSums(days, false);
    const QString group = byMonth ? QStringLiteral("u.by_date,u.by_name") : QStringLiteral("u.by_name");
    return QStringLiteral("(select ") + (byMonth ? QStringLiteral("u.by_date as by_date,") : QString())
           + QStringLiteral("u.by_name as by_name,sum(u.qty) as qty,sum(u.amt) as amt from (") + parts.join(QStringLiteral(" union all "))
           + QStringLiteral(") u group by ") + group + QStringLiteral(" having sum(u.slips)>0) x");
}

SaleStatsWindow::Setup TotalSetup()
{
    SaleStatsWindow::Setup setup;
    setup.caption = QStringLiteral("单据汇总统计");
    setup.gridName = QStringLiteral("单据统计汇总0");
    setup.kinds = TotalKinds;
    setup.switchCaption = MonthSwitchCaption;
    setup.switchOn = false;
    setup.exportRight = QStringLiteral("0101406");
    setup.lineRemarkCaption = QStringLiteral("付款说明：");
    return setup;
}

} // namespace

TFrm_SS_SaleTotal1::TFrm_SS_SaleTotal1(QWidget *parent)
    : SaleStatsWindow(TotalSetup(), parent)
{
    setObjectName(QStringLiteral("TFrm_SS_SaleTotal1"));
}

const QStringList &TFrm_SS_SaleTotal1::Dimensions()
{
    static const QStringList dimensions = {
        QStringLiteral("a.tablecode"),    QStringLiteral("a.name"),     QStringLiteral("b.kh_name"),
        QStringLiteral("b.zg_name"),      QStringLiteral("b.kj_name"),  QStringLiteral("b.skr_name"),
        QStringLiteral("b.ywy_name"),     QStringLiteral("b.department_name"), QStringLiteral("b.skfs_name"),
        MonthOfBill,
    };
    return dimensions;
}

SaleStatsWindow::StatsStatement TFrm_SS_SaleTotal1::Statement(const StatsCondition &condition) const
{
    return SummaryStatement(condition, StatsKind(), CheckBox23->isChecked());
}

SaleStatsWindow::StatsStatement TFrm_SS_SaleTotal1::SummaryStatement(const StatsCondition &condition, int kind,
                                                                     bool byMonth)
{
    const QString dimension = Dimensions().value(kind);
    const bool onHeader = !dimension.startsWith(QStringLiteral("a."));
    const StatsMonthSplit split = onHeader ? SplitByMonths(condition) : StatsMonthSplit();
    StatsStatement statement;
    if (split.usesKeptRows) {
        statement.from = MonthSumSource(split, condition.billState, kind, byMonth, statement.params);
    } else {
        const QString select = byMonth ? MonthOfBill + QStringLiteral(" as by_date,") : QString();
        const QString group = byMonth ? MonthOfBill + u',' : QString();
        // The dimension is grouped as an expression ("+b.kh_name"): grouped as a bare column, SQLite
        // (without statistics on the file) walks the whole table along that column's index to spare
        // itself the sort, instead of taking the slips of the chosen dates from the date index.
        // By a header column, under a condition that tests no line, the sums kept per slip stand in
        // for the lines: one row per slip is read and sorted into its group instead of one per line.
        const bool perSlip = onHeader && !condition.onLines;
        statement.from = QStringLiteral("(select ") + select + dimension
                         + QStringLiteral(" as by_name,sum(a.qty) as qty,sum(a.amt) as amt from ")
                         + (perSlip ? StatsSlipSumSource(condition) : StatsLineSource(condition))
                         + QStringLiteral(" where ") + condition.sql + QStringLiteral(" group by ") + group + u'+'
                         + dimension + QStringLiteral(") x");
        statement.params = condition.params;
    }
    // Named again: the data files' SQLite calls a bare "x.by_name" by its qualified name.
    statement.fields = QStringLiteral("ifnull(x.qty,0) as by_totalqty,ifnull(x.amt,0) as by_totalamt,")
                       + (byMonth ? QStringLiteral("x.by_date as by_date,x.by_name as by_name") : QStringLiteral("x.by_name as by_name"));
    statement.order = byMonth ? QStringLiteral("by_date desc,by_name asc") : QStringLiteral("by_name asc");
    statement.message = TotalKinds.value(kind);
    if (byMonth)
        statement.message += QStringLiteral("【") + MonthSwitchCaption + QStringLiteral("】");
    return statement;
}

GridBuildOptions TFrm_SS_SaleTotal1::ColumnOptions() const
{
    const bool byMonth = CheckBox23->isChecked();
    GridBuildOptions options;
    options.grouping = byMonth;
    options.groupField = QStringLiteral("by_date");
    // The month leads the layout: while it is hidden the next column counts the rows.
    options.countRow = byMonth ? 0 : 1;
    options.customizeColumn = [byMonth](grid::GridColumn &column, const db::MemTable &) {
        if (column.field == QLatin1String("by_date") && !byMonth)
            column.visible = false;
    };
    return options;
}

void RegisterSaleTotal()
{
    RegisterFormFactory(QStringLiteral("TFrm_SS_SaleTotal1"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_SS_SaleTotal1(owner); });
}
