#include "slips/SaleStatsCondition.h"

#include "core/common/TextHelpers.h"
#include "platform/sys/DateTexts.h"

namespace {

// Dates and stamps are ISO texts, so text order is time order; the day after the last day bounds
// the range from above, whatever time of day a stamp holds.
void AddDateRange(StatsCondition &condition, const QString &column, const QDate &from, const QDate &to)
{
    condition.sql += QStringLiteral(" and ") + column + QStringLiteral(">=? and ") + column + QStringLiteral("<?");
    condition.params << from.toString(DateFormat) << to.addDays(1).toString(DateFormat);
}

} // namespace

StatsCondition BuildStatsCondition(const QList<StatsFilter> &filters)
{
    StatsCondition condition;
    for (const StatsFilter &filter : filters) {
        if (!filter.ticked)
            continue;
        const int before = condition.params.size();
        switch (filter.kind) {
        case StatsFilter::DateRange:
            AddDateRange(condition, filter.column, filter.from, filter.to);
            break;
        case StatsFilter::Contains:
            if (filter.text.isEmpty())
                break;
            condition.sql += QStringLiteral(" and ") + filter.column + QStringLiteral(" like ? escape '\\'");
            condition.params << LikeContainsPattern(filter.text);
            break;
        case StatsFilter::Equals:
            if (filter.text.isEmpty())
                break;
            condition.sql += QStringLiteral(" and ") + filter.column + QStringLiteral("=?");
            condition.params << filter.text;
            break;
        case StatsFilter::BillState:
            if (filter.state == 0)
                break;
            condition.sql += QStringLiteral(" and ") + filter.column + QStringLiteral("=?");
            condition.params << (filter.state == 1 ? 0 : 2);
            break;
        }
        if (condition.params.size() > before && filter.column.startsWith(QStringLiteral("b.")))
            condition.onHeader = true;
        if (condition.params.size() > before && filter.column.startsWith(QStringLiteral("a.")))
            condition.onLines = true;
    }
    return condition;
}

StatsCondition OpeningStatsCondition(const QDate &today)
{
    StatsFilter dates{StatsFilter::DateRange, QStringLiteral("b.billdate"), true};
    dates.from = QDate(today.year(), today.month(), 1);
    dates.to = today;
    StatsFilter state{StatsFilter::BillState, QStringLiteral("b.billstate"), true};
    state.state = 1;
    return BuildStatsCondition({dates, state});
}

QString StatsLineSource(const StatsCondition &condition)
{
    return condition.onHeader ? QStringLiteral("ss_saledetail a join ss_sale b on a.saleid=b.saleid")
                              : QStringLiteral("ss_saledetail a left join ss_sale b on a.saleid=b.saleid");
}

QString StatsSlipSumSource(const StatsCondition &condition)
{
    return condition.onHeader ? QStringLiteral("ss_salesum a join ss_sale b on a.saleid=b.saleid")
                              : QStringLiteral("ss_salesum a left join ss_sale b on a.saleid=b.saleid");
}
