#pragma once

#include "slips/SaleStatsWindow.h"

// "单据汇总统计": the quantities and amounts of the slip lines of the last run's conditions added up
// per value of the chosen dimension, and per month as well while "按年月分组小计" is ticked (then
// grouped by month with subtotals). It only reads.
class TFrm_SS_SaleTotal1 : public SaleStatsWindow
{
    Q_OBJECT
public:
    explicit TFrm_SS_SaleTotal1(QWidget *parent = nullptr);

    // The expression each statistics kind adds up by.
    static const QStringList &Dimensions();
    // The load of kind under condition, per month as well with byMonth.
    static StatsStatement SummaryStatement(const StatsCondition &condition, int kind, bool byMonth);

protected:
    StatsStatement Statement(const StatsCondition &condition) const override;
    GridBuildOptions ColumnOptions() const override;
};

// Makes "TFrm_SS_SaleTotal1" known to the module registry, which the ribbon opens it through.
void RegisterSaleTotal();
