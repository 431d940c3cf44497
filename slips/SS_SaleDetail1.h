#pragma once

#include "slips/SaleStatsWindow.h"

// "单据明细统计": every slip line with its slip header for the conditions of the last run, grouped
// by the chosen kind's field with subtotals ("小计") per group and totals ("合计") in the footer
// while "分组小计" is ticked, else a flat list with the totals. It only reads.
class TFrm_SS_SaleDetail1 : public SaleStatsWindow
{
    Q_OBJECT
public:
    explicit TFrm_SS_SaleDetail1(QWidget *parent = nullptr);

    // The field the lines are grouped by for each statistics kind.
    static const QStringList &GroupFields();
    // The load of kind under condition.
    static StatsStatement DetailStatement(const StatsCondition &condition, int kind);

protected:
    StatsStatement Statement(const StatsCondition &condition) const override;
    GridBuildOptions ColumnOptions() const override;
};

// Makes "TFrm_SS_SaleDetail1" known to the module registry, which the ribbon opens it through.
void RegisterSaleDetail();
