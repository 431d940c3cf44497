/*
 * Sets up the shared statistics window for slip lines and supplies the two things it asks for: the
 * statement to load and the way to group the result. The index of the chosen kind links the
 * caption in DetailKinds to the field in GroupFields.
 */
#include "slips/SS_SaleDetail1.h"

#include "core/shell/ModuleRegistry.h"

#include <QCheckBox>

namespace {

// The position is the kind number, so this list and GroupFields must keep the same order and
// length. Kind 2, for example, is 收款单位统计 here and kh_name there.
const QStringList DetailKinds = {
    QStringLiteral("项目编号统计"), QStringLiteral("项目名称统计"), QStringLiteral("收款单位统计"),
    QStringLiteral("主管统计"),     QStringLiteral("会计统计"),     QStringLiteral("付款人统计"),
    QStringLiteral("业务员统计"),   QStringLiteral("业务部门统计"), QStringLiteral("付款方式统计"),
};

SaleStatsWindow::Setup DetailSetup()
{
    SaleStatsWindow::Setup setup;
    setup.caption = QStringLiteral("单据明细统计");
    setup.gridName = QStringLiteral("单据明细统计");
    setup.kinds = DetailKinds;
    setup.switchCaption = QStringLiteral("分组小计");
    setup.switchOn = true;
    setup.exportRight = QStringLiteral("0101306");
    setup.lineRemarkCaption = QStringLiteral("项目说明：");
    setup.highlightNumbers = true;
    setup.groupCommands = true;
    return setup;
}

} // namespace

TFrm_SS_SaleDetail1::TFrm_SS_SaleDetail1(QWidget *parent)
    : SaleStatsWindow(DetailSetup(), parent)
{
    setObjectName(QStringLiteral("TFrm_SS_SaleDetail1"));
}

const QStringList &TFrm_SS_SaleDetail1::GroupFields()
{
    static const QStringList fields = {
        QStringLiteral("tablecode"), QStringLiteral("name"),     QStringLiteral("kh_name"),
        QStringLiteral("zg_name"),   QStringLiteral("kj_name"),  QStringLiteral("skr_name"),
        QStringLiteral("ywy_name"),  QStringLiteral("department_name"), QStringLiteral("skfs_name"),
    };
    return fields;
}

SaleStatsWindow::StatsStatement TFrm_SS_SaleDetail1::DetailStatement(const StatsCondition &condition, int kind)
{
    // The SQL text and its parameters come from the same condition and must stay together, as the
    // values are bound to that text. A kind outside the list gives an empty caption instead of
    // failing.
    return {StatsLineSource(condition), QStringLiteral("a.*,b.*"), QStringLiteral("b.billcode,a.tablecode asc"),
            condition.sql, DetailKinds.value(kind), condition.params};
}

SaleStatsWindow::StatsStatement TFrm_SS_SaleDetail1::Statement(const StatsCondition &condition) const
{
    return DetailStatement(condition, StatsKind());
}

GridBuildOptions TFrm_SS_SaleDetail1::ColumnOptions() const
{
    GridBuildOptions options;
    // The tick and the kind are read at each call, so the options follow the controls as they
    // stand then, not as they stood at the last load.
    options.grouping = CheckBox23->isChecked();
    options.groupField = GroupFields().value(StatsKind());
    options.countRow = 0;
    return options;
}

void RegisterSaleDetail()
{
    RegisterFormFactory(QStringLiteral("TFrm_SS_SaleDetail1"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_SS_SaleDetail1(owner); });
}
