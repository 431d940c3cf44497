/*
 * Turns the ticked conditions of a statistics window into one SQL condition with bound values, and
 * works out which months of it can be read from sums kept per month. BuildStatsCondition appends
 * text and parameters in step and records what the pieces test; the two source functions and
 * SplitByMonths read only those records, never the SQL. A new kind of filter therefore has to keep
 * the flags right as well as the text.
 */
#include "slips/SaleStatsCondition.h"

#include "core/common/TextHelpers.h"
#include "platform/sys/DateTexts.h"

namespace {

// Dates and stamps are ISO texts, so text order is time order; the day after the last day bounds
// the range from above, whatever time of day a stamp holds.
void AddDateRange(StatsCondition &condition, const QString &column, const QDate &from, const QDate &to)
{
    // The two values follow the order of the question marks: 1 May to 17 May binds the first of
    // May and the eighteenth.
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
        // Each piece that adds text also binds at least one value, so an unchanged count means
        // that the filter added nothing and must leave the flags alone.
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
            // Choice 1 is stored as bill state 0 and choice 2 as bill state 2.
            condition.params << (filter.state == 1 ? 0 : 2);
            break;
        }
        if (condition.params.size() == before)
            continue;
        // What the sums kept per month can answer: one valid range of bill dates, one bill state.
        if (filter.kind == StatsFilter::DateRange && filter.column == QLatin1String("b.billdate")
            && condition.billDateFrom.isNull() && filter.from.isValid() && filter.to.isValid()) {
            // Only the first valid range is taken; a second one, or a range with an invalid day,
            // falls through to the last branch and rules the monthly sums out.
            condition.billDateFrom = filter.from;
            condition.billDateTo = filter.to;
        } else if (filter.kind == StatsFilter::BillState && filter.column == QLatin1String("b.billstate")
                   && condition.billState < 0) {
            condition.billState = condition.params.last().toInt();
        } else {
            condition.onBillDateAndStateOnly = false;
        }
        if (filter.column.startsWith(QStringLiteral("b.")))
            condition.onHeader = true;
        if (filter.column.startsWith(QStringLiteral("a.")))
            condition.onLines = true;
    }
    return condition;
}

StatsCondition OpeningStatsCondition(const QDate &today)
{
    // Opened on 17 May this selects 1 May up to and including 17 May with bill state 0.
    StatsFilter dates{StatsFilter::DateRange, QStringLiteral("b.billdate"), true};
    dates.from = QDate(today.year(), today.month(), 1);
    dates.to = today;
    StatsFilter state{StatsFilter::BillState, QStringLiteral("b.billstate"), true};
    state.state = 1;
    return BuildStatsCondition({dates, state});
}

// Both sources keep the aliases a and b, so the SQL of the condition fits either.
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

StatsMonthSplit SplitByMonths(const StatsCondition &condition)
{
    StatsMonthSplit split;
    if (!condition.onBillDateAndStateOnly)
        return split;
    if (condition.billDateFrom.isNull()) {
        split.usesKeptRows = split.allMonths = true;
        return split;
    }
    const QDate from = condition.billDateFrom;
    const QDate to = condition.billDateTo;
    // A reversed range matches no slip, and the plain statement returns nothing by itself.
    if (to < from)
        return split;
    // Only the first and the last month can be partly covered, so the months read from kept rows
    // form one span.
    for (QDate month(from.year(), from.month(), 1); month <= to; month = month.addMonths(1)) {
        const QDate last = month.addMonths(1).addDays(-1);
        const QDate inFrom = qMax(from, month);
        const QDate inTo = qMin(to, last);
        const qint64 inside = inFrom.daysTo(inTo) + 1;
        const qint64 outside = month.daysInMonth() - inside;
        // The smaller part of a month is read from slips, and a tie goes to the added side. For 10
        // January to 5 March, January has 22 days inside and 9 outside, so it is kept less 1 to 9
        // January; March has 5 inside and 26 outside, so 1 to 5 March is added.
        if (outside > 0 && outside >= inside) {
            // Two partly covered neighbours become one range: 25 January to 3 February is a single
            // entry.
            if (!split.added.isEmpty() && split.added.last().to.addDays(1) == inFrom)
                split.added.last().to = inTo;
            else
                split.added.append({inFrom, inTo});
            continue;
        }
        if (split.firstMonth.isNull())
            split.firstMonth = month;
        // Exclusive end, moved on with each kept month.
        split.endMonth = month.addMonths(1);
        if (inFrom > month)
            split.taken.append({month, inFrom.addDays(-1)});
        if (inTo < last)
            split.taken.append({inTo.addDays(1), last});
    }
    split.usesKeptRows = !split.firstMonth.isNull();
    return split;
}
