#pragma once

#include "slips/SaleStatsCondition.h"

#include <QDate>

// The ticked bill-date range and bill-state filters of the statistics windows, as the tests set them.
inline StatsFilter Dates(const QDate &from, const QDate &to)
{
    StatsFilter filter{StatsFilter::DateRange, QStringLiteral("b.billdate"), true};
    filter.from = from;
    filter.to = to;
    return filter;
}

inline StatsFilter State(int state)
{
    StatsFilter filter{StatsFilter::BillState, QStringLiteral("b.billstate"), true};
    filter.state = state;
    return filter;
}
