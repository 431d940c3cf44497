/*
 * Holds the fixed key lists of the import kinds and matches them with the headings of a sheet. A
 * mapping is a set of parallel lists: position n of keys, fieldNames and columns speaks of the
 * same key, so none of them may be reordered or shortened alone. Headings are first read from the
 * sheet's top row, then AutoMatchedMapping looks for each key among them, and RequiredKeysMapped
 * tells whether the result covers the starred keys. The importers later read cells through these
 * positions.
 */
#include "basedata/import/ImportMapping.h"

#include "platform/sheet/WorkbookReader.h"

namespace {

// Position by position the partner of ItemFields: entry 3, "类别", fills goodstypeid. A key added
// here needs its column at the same place there. The star marks a key that must be mapped.
const QStringList ItemKeys = {
    QStringLiteral("*项目编号"), QStringLiteral("*项目名称"), QStringLiteral("规格"),    QStringLiteral("类别"),
    QStringLiteral("单位"),      QStringLiteral("单价"),      QStringLiteral("自定义1"), QStringLiteral("自定义2"),
    QStringLiteral("自定义3"),   QStringLiteral("自定义4"),   QStringLiteral("自定义5"), QStringLiteral("自定义6"),
    QStringLiteral("备注")};
const QStringList ItemFields = {
    QStringLiteral("tablecode"), QStringLiteral("name"),      QStringLiteral("goodsmodal"), QStringLiteral("goodstypeid"),
    QStringLiteral("unit_name"), QStringLiteral("price"),     QStringLiteral("suserdef1"),  QStringLiteral("suserdef2"),
    QStringLiteral("suserdef3"), QStringLiteral("suserdef4"), QStringLiteral("suserdef5"),  QStringLiteral("suserdef6"),
    QStringLiteral("remark")};
// Paired with PayeeFields in the same way, so both lists must keep the same length and order.
const QStringList PayeeKeys = {
    QStringLiteral("*单位编号"), QStringLiteral("*单位名称"), QStringLiteral("联系电话"), QStringLiteral("类别"),
    QStringLiteral("联系人"),    QStringLiteral("微信"),      QStringLiteral("邮编"),     QStringLiteral("地址"),
    QStringLiteral("开户银行"),  QStringLiteral("开户账号"),  QStringLiteral("税号"),     QStringLiteral("网址"),
    QStringLiteral("邮箱"),      QStringLiteral("QQ"),        QStringLiteral("备注")};
const QStringList PayeeFields = {
    QStringLiteral("tablecode"), QStringLiteral("name"),      QStringLiteral("phone"),  QStringLiteral("companytypeid"),
    QStringLiteral("linkman"),   QStringLiteral("wxcode"),    QStringLiteral("zip"),    QStringLiteral("adr"),
    QStringLiteral("bank_name"), QStringLiteral("bank_no"),   QStringLiteral("tax_no"), QStringLiteral("url"),
    QStringLiteral("e_mail"),    QStringLiteral("qq"),        QStringLiteral("remark")};
// The line count and the mode must stay first, because the slip importer reads these two by
// position; it finds the other keys by their text.
const QStringList SlipHeaderKeys = {
    QStringLiteral("*明细行数"), QStringLiteral("*付款单模式(0-有明细模式 1-无明细模式)"),
    QStringLiteral("单据编号"),  QStringLiteral("开单日期"), QStringLiteral("开单人"),   QStringLiteral("*收款单位"),
    QStringLiteral("开户银行"),  QStringLiteral("开户账号"), QStringLiteral("税号"),     QStringLiteral("主管"),
    QStringLiteral("会计"),      QStringLiteral("付款人"),   QStringLiteral("业务员"),   QStringLiteral("业务部门"),
    QStringLiteral("付款方式"),  QStringLiteral("备注")};
const QStringList SlipLineKeys = {
    QStringLiteral("*项目编号"), QStringLiteral("*项目名称"), QStringLiteral("规格"),     QStringLiteral("单位"),
    QStringLiteral("数量"),      QStringLiteral("单价"),      QStringLiteral("金额"),     QStringLiteral("说明"),
    QStringLiteral("明细付款方式"), QStringLiteral("自定义1"), QStringLiteral("自定义2"), QStringLiteral("自定义3"),
    QStringLiteral("自定义4"),   QStringLiteral("自定义5"),   QStringLiteral("自定义6")};
// Here a sheet column stands for a whole item: its heading gives the item's name and its cells the
// amounts. Only the first such column is required.
const QStringList SlipColumnKeys = {
    QStringLiteral("*项目1"), QStringLiteral("项目2"), QStringLiteral("项目3"), QStringLiteral("项目4"),
    QStringLiteral("项目5"),  QStringLiteral("项目6"), QStringLiteral("项目7"), QStringLiteral("项目8"),
    QStringLiteral("说明")};

} // namespace

int ImportMapping::columnOf(const QString &key) const
{
    // The comparison is exact, so a required key must be passed with its star. An unknown key and
    // a key without a column both give -1.
    const qsizetype row = keys.indexOf(key);
    return row < 0 ? -1 : columns.value(row, -1);
}

QStringList ImportKeys(int kind)
{
    switch (kind) {
    case ImportItems:
        return ItemKeys;
    case ImportPayees:
        return PayeeKeys;
    case ImportSlipLines:
        // The header keys lead in both slip layouts, which keeps their positions the same
        // whichever keys follow.
        return SlipHeaderKeys + SlipLineKeys;
    default:
        return SlipHeaderKeys + SlipColumnKeys;
    }
}

QStringList ImportFieldNames(int kind)
{
    switch (kind) {
    case ImportItems:
        return ItemFields;
    case ImportPayees:
        return PayeeFields;
    // Slips fill several tables and name their columns in the importer, so there is no list to
    // pair with their keys.
    default:
        return {};
    }
}

QString ImportTemplateName(int kind)
{
    switch (kind) {
    case ImportItems:
        return QStringLiteral("付款项目资料导入模板.xls");
    case ImportPayees:
        return QStringLiteral("收款单位资料导入模板.xls");
    case ImportSlipLines:
        return QStringLiteral("付款单资料导入模板1-1.xls");
    default:
        return QStringLiteral("付款单资料导入模板2-1.xls");
    }
}

QStringList SheetColumnNames(const sheet::SheetCells &sheet)
{
    QStringList names;
    for (int column = 0; column < sheet.columnCount; ++column) {
        const QString name = sheet.text(0, column).trimmed();
        // The number counts from 1: an unnamed third column, index 2, becomes "F3".
        names << (name.isEmpty() ? QStringLiteral("F%1").arg(column + 1) : name);
    }
    return names;
}

ImportMapping AutoMatchedMapping(int kind, const QStringList &columnNames)
{
    ImportMapping mapping;
    mapping.kind = kind;
    mapping.keys = ImportKeys(kind);
    mapping.fieldNames = ImportFieldNames(kind);
    mapping.columnNames = columnNames;
    for (const QString &key : std::as_const(mapping.keys)) {
        int found = -1;
        // The search ends at the first hit, so of two columns with the same heading the left one
        // is taken.
        for (int column = 0; column < columnNames.size() && found < 0; ++column) {
            const QString &name = columnNames.at(column);
            // The star may be missing from the heading but not be extra: "项目名称" matches the key
            // "*项目名称", while "*规格" does not match "规格".
            if (name == key || QLatin1Char('*') + name == key)
                found = column;
        }
        // Added even when nothing was found, since a skipped entry would shift the columns of all
        // later keys.
        mapping.columns << found;
    }
    return mapping;
}

bool RequiredKeysMapped(const ImportMapping &mapping)
{
    for (int row = 0; row < mapping.keys.size(); ++row) {
        // A columns list shorter than keys counts as unmapped here, not as an error.
        if (mapping.keys.at(row).contains(QLatin1Char('*')) && mapping.columns.value(row, -1) < 0)
            return false;
    }
    return true;
}
