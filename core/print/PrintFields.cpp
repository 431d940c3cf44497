/*
 * Keeps the column-to-alias pairs of a slip's header and lines in two fixed lists and derives
 * everything else from them. The select lists that load the data and the plain alias lists come
 * from the same pairs, so a field added to a list reaches both. The digit boxes are a shared block
 * appended to both lists, and their aliases are also offered in reverse order for filling by
 * place. The lists are built on first use and then handed out by reference.
 */
#include "core/print/PrintFields.h"

#include <algorithm>

namespace {
// Takes the literals as UTF-8, which the Chinese aliases need, and keeps the order of the pairs.
QList<PrintField> Fields(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    QList<PrintField> fields;
    for (const auto &[column, alias] : pairs)
        fields.append({QString::fromUtf8(column), QString::fromUtf8(alias)});
    return fields;
}

// Header and lines end alike: one field per digit box of a pre-printed form, 千亿 down to 分.
QList<PrintField> DigitBoxFields()
{
    // The order matters: DigitBoxAliasesFromLowest reverses this list to turn a position into a
    // decimal place, so a box inserted out of sequence would shift the places of its neighbours.
    return Fields({
        {"qy1", "千亿"},
        {"by1", "百亿"},
        {"sy1", "十亿"},
        {"yy1", "亿"},
        {"qw1", "千万"},
        {"bw1", "百万"},
        {"sw1", "十万"},
        {"w1", "万"},
        {"q1", "千"},
        {"b1", "百"},
        {"s1", "十"},
        {"y1", "元"},
        {"j1", "角"},
        {"f1", "分"},
    });
}

// Two digit boxes give "qy1 as 千亿,by1 as 百亿". Nothing is quoted, so a column may be an expression
// such as strftime, while an alias has to be usable as a bare SQL name.
QString SelectList(const QList<PrintField> &fields)
{
    QStringList entries;
    for (const PrintField &field : fields)
        entries << field.column + QStringLiteral(" as ") + field.alias;
    return entries.join(QLatin1Char(','));
}
} // namespace

const QList<PrintField> &PrintMasterFieldList()
{
    // 年, 月 and 日 are texts with leading zeros, as a form's date boxes print them.
    static const QList<PrintField> fields = Fields({
        {"billdate", "付款日期"},
        {"billcode", "单据编号"},
        {"op_name", "开单人"},
        {"kh_name", "收款单位"},
        {"bank_name", "开户银行"},
        {"bank_no", "开户账号"},
        {"tax_no", "税号"},
        {"zg_name", "主管"},
        {"kj_name", "会计"},
        {"skr_name", "付款人"},
        {"ywy_name", "业务员"},
        {"department_name", "业务部门"},
        {"skfs_name", "付款方式"},
        {"m_remark", "备注"},
        {"totalamt", "总金额"},
        {"totalqty", "总数量"},
        {"cnamt", "大写人民币"},
        {"zf_name", "作废人"},
        {"zfdate", "作废时间"},
        {"strftime('%Y',billdate)", "年"},
        {"strftime('%m',billdate)", "月"},
        {"strftime('%d',billdate)", "日"},
        {"printqty", "打印次数"},
    }) + DigitBoxFields();
    // The reference stays valid until the program ends, because the list is a function static. It
    // holds 23 header fields followed by the 14 digit boxes.
    return fields;
}

const QList<PrintField> &PrintDetailFieldList()
{
    static const QList<PrintField> fields = Fields({
        {"tablecode", "编号"},
        {"name", "名称"},
        {"goodsmodal", "规格"},
        {"unit_name", "单位"},
        {"qty", "数量"},
        {"price", "单价"},
        {"amt", "金额"},
        {"d_remark", "说明"},
        {"d_skfs_name", "明细付款方式"},
        {"suserdef1", "自定义1"},
        {"suserdef2", "自定义2"},
        {"suserdef3", "自定义3"},
        {"suserdef4", "自定义4"},
        {"suserdef5", "自定义5"},
        {"suserdef6", "自定义6"},
    }) + DigitBoxFields();
    return fields;
}

QString PrintMasterFields()
{
    return SelectList(PrintMasterFieldList());
}

QString PrintDetailFields()
{
    return SelectList(PrintDetailFieldList());
}

const QStringList &DigitBoxAliasesFromLowest()
{
    static const QStringList aliases = [] {
        // The source list runs from 千亿 to 分, so after the reversal index 0 is 分, index 2 is 元 and
        // index 13 is 千亿.
        QStringList names = PrintFieldAliases(DigitBoxFields());
        std::reverse(names.begin(), names.end());
        return names;
    }();
    return aliases;
}

QStringList PrintFieldAliases(const QList<PrintField> &fields)
{
    QStringList aliases;
    for (const PrintField &field : fields)
        aliases << field.alias;
    return aliases;
}
