/*
 * Describes how a numbering rule is edited, corrected and previewed. The post hook and the fill
 * after a load both turn a table row into a BillCodeRule with RuleOf and pass it to
 * BillCodeExample, so a preview comes about the same way in either case. The lists of date parts
 * and start numbers serve twice, as drop-down items and as the values the post hook accepts.
 */
#include "admin/Clt_SysCfgRules.h"

#include "core/data/BillCode.h"
#include "core/grid/FixedColumn.h"
#include "platform/db/MemTable.h"

namespace {

// The last entry is also what the post hook falls back to, so it has to stay in the list.
const QStringList DateParts = {QStringLiteral("年"),     QStringLiteral("年月"),   QStringLiteral("月年"),
                               QStringLiteral("年月日"), QStringLiteral("月日年"), QStringLiteral("自定义")};
// The empty first entry stands for no separator. Unlike the other two lists, this one isn't
// checked on posting, so a typed separator is kept.
const QStringList Separators = {QString(), QStringLiteral("-"), QStringLiteral(".")};
const QStringList StartNumbers = {QStringLiteral("01"),     QStringLiteral("001"),     QStringLiteral("0001"),
                                  QStringLiteral("00001"),  QStringLiteral("000001"),  QStringLiteral("0000001"),
                                  QStringLiteral("00000001")};

grid::GridColumn Choice(const char *field, const QString &caption, int width, const QStringList &items)
{
    grid::GridColumn column = FixedColumn(QLatin1String(field), caption, width, grid::EditorKind::ComboBox);
    column.comboItems = items;
    return column;
}

// The rule as the code generator reads it from a row of xt_billconfig.
BillCodeRule RuleOf(const db::MemTable &table, int row)
{
    BillCodeRule rule;
    rule.mark = table.value(row, QStringLiteral("billmark")).toString();
    rule.pattern = table.value(row, QStringLiteral("codetype")).toString();
    rule.separator = table.value(row, QStringLiteral("separator")).toString();
    rule.table = table.value(row, QStringLiteral("tablename")).toString();
    // Only the length of the start number counts here, not its value: "0001" gives a width of 4
    // and "01" a width of 2. Converting to UCS-4 counts whole characters, where a plain string
    // size would count some of them twice.
    rule.width = int(table.value(row, QStringLiteral("startno")).toString().toUcs4().size());
    rule.dateSeparator = table.value(row, QStringLiteral("dateseparator")).toBool();
    rule.todayOnly = table.value(row, QStringLiteral("notype")).toBool();
    rule.departmentLimit = table.value(row, QStringLiteral("departmentlimit")).toBool();
    return rule;
}

} // namespace

QList<grid::GridColumn> NumberingRuleColumns()
{
    using grid::EditorKind;
    return {
        FixedColumn(QStringLiteral("billtype"), QStringLiteral("单据类型"), 100, EditorKind::Text, true),
        FixedColumn(QStringLiteral("billmark"), QStringLiteral("单据单号"), 100),
        Choice("codetype", QStringLiteral("编号方式"), 120, DateParts),
        Choice("separator", QStringLiteral("分隔符"), 90, Separators),
        Choice("startno", QStringLiteral("起始编号"), 140, StartNumbers),
        FixedColumn(QStringLiteral("dateseparator"), QStringLiteral("日期包含分隔符"), 100, EditorKind::CheckBox),
        FixedColumn(QStringLiteral("notype"), QStringLiteral("当日日期连续流水"), 120, EditorKind::CheckBox),
        FixedColumn(QStringLiteral("departmentlimit"), QStringLiteral("按部门生成编号"), 100, EditorKind::CheckBox),
        FixedColumn(QStringLiteral("example"), QStringLiteral("示例"), 200, EditorKind::Text, true),
    };
}

void FDM_Master2BeforePost(db::MemTable &table)
{
    // Both corrections come before the example, which would otherwise be built from the rejected
    // text. A typed start number "1" isn't in the list, so it becomes "0001" and the example is
    // made with a width of 4.
    if (!DateParts.contains(table.fieldValue(QStringLiteral("codetype")).toString()))
        table.setFieldValue(QStringLiteral("codetype"), QStringLiteral("自定义"));
    if (!StartNumbers.contains(table.fieldValue(QStringLiteral("startno")).toString()))
        table.setFieldValue(QStringLiteral("startno"), QStringLiteral("0001"));
    // The row being posted shows its pending values.
    table.setFieldValue(QStringLiteral("example"), BillCodeExample(RuleOf(table, table.currentRow())));
}

void ShowRuleExamples(db::MemTable &table)
{
    // The previous logging state is remembered and put back, so a table that wasn't logging
    // changes doesn't start to do so here.
    const bool logging = table.logChanges();
    table.setLogChanges(false);
    for (int row = 0; row < table.rowCount(); ++row)
        table.setValue(row, QStringLiteral("example"), BillCodeExample(RuleOf(table, row)));
    table.setLogChanges(logging);
}
