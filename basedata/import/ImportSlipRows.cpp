/*
 * Collects consecutive sheet rows into payment slips and saves each slip as one request. The count
 * of rows still to come, m_remaining, drives everything: at 0 the next row that is not blank opens
 * a slip and gives its header, every row of the slip may add lines, and the row that brings the
 * count back to 0 closes it. A failure found on the way is only noted, so the remaining rows are
 * still consumed and the following slip starts at the right place. Closing checks the payee, the
 * lines and the noted failure before it saves.
 */
#include "basedata/import/ImportSlipRows.h"

#include "core/common/DateHelpers.h"
#include "core/common/TextHelpers.h"
#include "core/data/AmountText.h"
#include "core/data/CodeText.h"
#include "core/data/DataHelpers.h"
#include "core/data/SaveEngine.h"
#include "core/data/SlipLineAmounts.h"
#include "core/session/Globals.h"
#include "platform/sheet/WorkbookReader.h"
#include "platform/sys/DateTexts.h"
#include "platform/sys/FloatFormat.h"

namespace {

// Header keys (editor rows 3 to 16) and the ss_sale column each fills; "单据编号" fills none.
const QList<std::pair<QString, QString>> HeaderColumns = {
    {QStringLiteral("单据编号"), QString()},        {QStringLiteral("开单日期"), QStringLiteral("billdate")},
    {QStringLiteral("开单人"), QStringLiteral("op_name")},      {QStringLiteral("*收款单位"), QStringLiteral("kh_name")},
    {QStringLiteral("开户银行"), QStringLiteral("bank_name")},  {QStringLiteral("开户账号"), QStringLiteral("bank_no")},
    {QStringLiteral("税号"), QStringLiteral("tax_no")},         {QStringLiteral("主管"), QStringLiteral("zg_name")},
    {QStringLiteral("会计"), QStringLiteral("kj_name")},        {QStringLiteral("付款人"), QStringLiteral("skr_name")},
    {QStringLiteral("业务员"), QStringLiteral("ywy_name")},     {QStringLiteral("业务部门"), QStringLiteral("department_name")},
    {QStringLiteral("付款方式"), QStringLiteral("skfs_name")},  {QStringLiteral("备注"), QStringLiteral("m_remark")}};

// Must match the item-column keys of the mapping letter by letter, star included, because they are
// looked up by text.
const QStringList ItemColumnKeys = {QStringLiteral("*项目1"), QStringLiteral("项目2"), QStringLiteral("项目3"),
                                    QStringLiteral("项目4"),  QStringLiteral("项目5"), QStringLiteral("项目6"),
                                    QStringLiteral("项目7"),  QStringLiteral("项目8")};

// Editor rows 1 and 2, read by position.
constexpr int LineCountRow = 0;
// Both positions rely on every slip key list starting with the line count and the mode.
constexpr int ModeRow = 1;

} // namespace

SlipRowImporter::SlipRowImporter(const ImportMapping &mapping)
    : m_mapping(mapping)
{
    // Only the column layout of this table is used later: each slip copies it for its own lines,
    // so the database is asked once per import and not once per slip.
    LoadTableData(m_structure, 0, QStringLiteral("ss_saledetail a"), QStringLiteral("*"),
                  QStringLiteral("saledetailid asc"), 1, QStringLiteral("saleid=0"));
}

void SlipRowImporter::setFailure(const QString &failure)
{
    // The first failure stays, since later ones are often its consequence and the result line has
    // room for one.
    if (m_failure.isEmpty())
        m_failure = failure;
}

// Adds the sheet row, because a slip spans several rows and its number alone would not lead to the
// cell.
void SlipRowImporter::refuse(const QString &refusal)
{
    setFailure(QStringLiteral("行(%1)").arg(m_rowNumber) + refusal);
}

// A key the layout lacks and a refused cell both give an empty text. The refusal is noted for the
// slip instead of ending it, so callers need not check.
QString SlipRowImporter::text(const SheetRow &row, const QString &key)
{
    const int keyRow = int(m_mapping.keys.indexOf(key));
    QString value;
    QString refusal;
    if (keyRow >= 0 && TextField(m_mapping, row, keyRow, &value, &refusal) == Taken::Refused)
        refuse(refusal);
    return value;
}

double SlipRowImporter::number(const SheetRow &row, int keyRow, double fallback)
{
    double value = fallback;
    QString refusal;
    // A key that is not in the mapping is treated like an empty cell and gives the fallback.
    switch (keyRow < 0 ? Taken::Empty : NumberField(m_mapping, row, keyRow, &value, &refusal)) {
    case Taken::Value:
        return value;
    case Taken::Refused:
        refuse(refusal);
        break;
    default:
        break;
    }
    return fallback;
}

void SlipRowImporter::startSlip(const SheetRow &row)
{
    m_failure.clear();
    m_fields.clear();
    m_values.clear();
    m_billCode.clear();
    m_payee.clear();
    // Gives the new slip an empty line table, so no line of the slip before can get into it.
    m_lines.copyStructure(m_structure);
    // Runs on each post, which is why addLine sets quantity and price first and never writes the
    // amount itself.
    m_lines.beforePost = [](db::MemTable &line) { ComputeLineAmount(line); };
    QString refusal;
    // A count that is no whole number above 0 would let the slip swallow the rest of the sheet.
    if (WholeNumberField(m_mapping, row, LineCountRow, &m_remaining, &refusal) != Taken::Value || m_remaining <= 0) {
        // With a count of 0, -3 or "abc" the slip is cut to this one row and marked as failed. The
        // next row is then read as a header again.
        m_failure = QStringLiteral("明细行数错误！");
        m_remaining = 1;
    }
    int mode = 0;
    // An empty cell leaves mode at 0, and any whole number other than 0 counts as 1.
    if (WholeNumberField(m_mapping, row, ModeRow, &mode, &refusal) == Taken::Refused)
        refuse(refusal);
    m_mode = mode != 0 ? 1 : 0;
    // Failed slips are counted too, so the number in a result line is the slip's place in the
    // sheet.
    ++m_slipNumber;
}

void SlipRowImporter::readHeader(const SheetRow &row)
{
    const QString operatorName = CurrentSession().OperatorName;
    for (const auto &[key, column] : HeaderColumns) {
        const int keyRow = int(m_mapping.keys.indexOf(key));
        // An unmapped key leaves its column out of the insert, and the defaults below are not
        // applied to it either.
        if (keyRow < 0 || m_mapping.columns.value(keyRow, -1) < 0)
            continue;
        if (column == QLatin1String("billdate")) {
            // A row that ends early yields a default cell here. The const reference keeps that
            // temporary alive for the block.
            const sheet::SheetCell &cell = row.value(m_mapping.columns.at(keyRow));
            QString date;
            if (cell.kind == sheet::SheetCell::Kind::Date) {
                // Taken from the stored date, so the cell's display format has no influence on it.
                date = cell.dateTime().date().toString(DateFormat);
            } else if (cell.kind == sheet::SheetCell::Kind::Time) {
                // A time of day names no day: the slip is dated today.
                date = TodayText();
            } else {
                const QString value = text(row, key);
                // An empty cell means today, while a text that gives no date is a failure. The
                // empty date still joins the values, but the noted failure keeps the slip from
                // being saved.
                date = value.isEmpty() ? TodayText() : VariantToDateText(0, value);
                if (date.isEmpty())
                    setFailure(QStringLiteral("开单日期错误！"));
            }
            m_fields << column;
            m_values << SqlTextLiteral(date);
            continue;
        }
        QString value = text(row, key);
        if (column.isEmpty()) {  // the bill number
            // The number stays out of the column lists and travels in the save request under a key
            // of its own, where it is also checked for duplicates.
            m_billCode = PlainCode(value);
            continue;
        }
        // The operator at work stands in for the one who opened the slip and for the payer, but
        // only when their columns are mapped and the cell is empty.
        if ((column == QLatin1String("op_name") || column == QLatin1String("skr_name")) && value.isEmpty()) {
            value = operatorName;
        } else if (column == QLatin1String("kh_name")) {
            if (CurrentSettings().UpperCasePayeeNameFlag)
                value = UpperCaseAscii(value);
            // Remembered as it will be stored. endSlip refuses the slip when it is empty, which
            // also covers an unmapped payee column.
            m_payee = value;
        }
        m_fields << column;
        m_values << SqlTextLiteral(value);
    }
}

void SlipRowImporter::addLine(Line line)
{
    // Without a code the item is looked up by its name alone.
    const bool byName = line.code.isEmpty();
    db::MemTable found;
    // With a code and a name either may match, and the lowest goodsid comes first. If item 5 has
    // the name and item 9 the code, the line gets item 5.
    LoadTableData(found, 0, QStringLiteral("aa_goods a"), QStringLiteral("a.tablecode,a.name,a.goodsmodal,a.unit_name"),
                  QStringLiteral("a.goodsid asc"), 1,
                  byName ? QStringLiteral("a.name=?") : QStringLiteral("(a.tablecode=? or a.name=?)"),
                  byName ? QVariantList{line.name} : QVariantList{line.code, line.name});
    // A stored item overrides the code, name, specification and unit of the sheet; quantity,
    // price, remark and custom texts stay as given. A line with an unknown code and no name keeps
    // its code.
    if (found.rowCount() > 0) {
        line.code = found.value(0, 0).toString();
        line.name = found.value(0, 1).toString();
        line.spec = found.value(0, 2).toString();
        line.unit = found.value(0, 3).toString();
    } else if (!line.name.isEmpty()) {
        // A new item takes the next code of its numbering rule when the save adds it.
        line.code.clear();
    }
    m_lines.append();
    m_lines.setFieldValue(QStringLiteral("tablecode"), line.code);
    m_lines.setFieldValue(QStringLiteral("name"), line.name);
    m_lines.setFieldValue(QStringLiteral("goodsmodal"), line.spec);
    m_lines.setFieldValue(QStringLiteral("unit_name"), line.unit);
    m_lines.setFieldValue(QStringLiteral("qty"), line.qty);
    m_lines.setFieldValue(QStringLiteral("price"), line.price);
    m_lines.setFieldValue(QStringLiteral("d_remark"), line.remark);
    m_lines.setFieldValue(QStringLiteral("d_skfs_name"), line.payWay);
    for (int i = 0; i < 6; ++i)
        m_lines.setFieldValue(QStringLiteral("suserdef%1").arg(i + 1), line.custom.at(i));
    // Post fires beforePost, so every field the amount depends on must be set by now.
    m_lines.post();
}

void SlipRowImporter::importRow(const SheetRow &row, int rowNumber, QList<ImportResultLine> &results)
{
    m_rowNumber = rowNumber;
    // Must be read before startSlip changes the count. Within a slip a blank row is not skipped:
    // it uses up one of the announced rows.
    const bool headerRow = m_remaining == 0;
    if (headerRow) {
        // An empty row between slips belongs to none.
        if (IsBlankRow(row))
            return;
        startSlip(row);
        readHeader(row);
    }
    const QString defaultPayWay = CurrentBillDefaults().DefaultPayMethod;
    const auto keyRow = [&](const QString &key) { return int(m_mapping.keys.indexOf(key)); };
    const auto mapped = [&](const QString &key) { return m_mapping.columnOf(key) >= 0; };
    if (m_mapping.kind == ImportSlipLines) {
        Line line;
        line.code = text(row, QStringLiteral("*项目编号"));
        line.name = text(row, QStringLiteral("*项目名称"));
        line.spec = text(row, QStringLiteral("规格"));
        line.unit = text(row, QStringLiteral("单位"));
        // The fallbacks 1 and 0 also serve as marks for the amount rule below, which looks for
        // exactly these values.
        line.qty = number(row, keyRow(QStringLiteral("数量")), 1);
        line.price = number(row, keyRow(QStringLiteral("单价")), 0);
        const double amount = number(row, keyRow(QStringLiteral("金额")), 0);
        line.remark = text(row, QStringLiteral("说明"));
        // The default payment method applies only when the column is unmapped; a mapped but empty
        // cell leaves it empty.
        line.payWay = mapped(QStringLiteral("明细付款方式")) ? text(row, QStringLiteral("明细付款方式")) : defaultPayWay;
        for (int i = 0; i < 6; ++i)
            line.custom[i] = text(row, QStringLiteral("自定义%1").arg(i + 1));
        // A row with neither code nor name adds no line, yet it still counts towards the slip's
        // rows.
        if (!line.code.isEmpty() || !line.name.isEmpty()) {
            // A sheet may give just the amount. With 500 there and quantity and price empty, the
            // line becomes 1 at a price of 500. Once a price is given, the sheet's amount is not
            // used.
            if (amount != 0 && line.qty == 1 && line.price == 0)
                line.price = amount;
            addLine(line);
        }
    } else {
        const QString remark = text(row, QStringLiteral("说明"));
        for (const QString &key : ItemColumnKeys) {
            const int column = m_mapping.columnOf(key);
            if (column < 0)
                continue;
            // The item is named by the heading of its column: a heading "Rent" over a cell of 300
            // gives a line named Rent with the price 300.
            const QString name = TrimBlanks(m_mapping.columnNames.value(column));
            const double amount = number(row, keyRow(key), 0);
            // An empty cell reads as 0, so a slip gets lines only for the items it uses.
            if (name.isEmpty() || amount == 0)
                continue;
            Line line;
            line.name = name;
            line.price = amount;
            line.remark = remark;
            line.payWay = defaultPayWay;
            addLine(line);
        }
    }
    // The header row is itself the first line row: a count of 3 covers it and the two rows below.
    if (--m_remaining == 0)
        endSlip(results);
}

// A count still open means that the sheet ended inside a slip. Its rows were only held in memory,
// so it is reported as failed and nothing of it is stored.
void SlipRowImporter::finish(QList<ImportResultLine> &results)
{
    if (m_remaining == 0)
        return;
    m_remaining = 0;
    results << ImportResultLine{true, QStringLiteral("导入失败！第(%1)笔付款单！明细行数超出了工作表的行数！").arg(m_slipNumber)};
}

// Builds the request from the header columns read earlier, the totals of the lines and the lines
// themselves. Returns the reason when a check or the save refuses, and an empty text when the slip
// is stored.
QString SlipRowImporter::saveSlip()
{
    double totalQty = 0;
    double totalAmt = 0;
    SumSlipLines(m_lines, totalQty, totalAmt);
    // Tested on the total only, so single negative lines pass as long as the sum is not below 0.
    if (!CurrentSettings().AllowNegativeAmount && totalAmt < 0)
        return QStringLiteral("总金额不能为负数！");
    // The import stores no slip the slip windows would refuse to save.
    const QString capitals = AmountToCapitals(totalAmt);
    const QString refusal = SlipTotalRefusal(totalAmt, capitals);
    if (!refusal.isEmpty())
        return refusal;
    // Copies are extended, so the lists read from the header stay as they were. Each column added
    // below needs its value at the same position.
    QStringList fields = m_fields;
    QStringList values = m_values;
    fields << QStringLiteral("billsource") << QStringLiteral("billtype") << QStringLiteral("totalqty")
           << QStringLiteral("totalamt") << QStringLiteral("cnamt");
    values << QStringLiteral("0") << QString::number(m_mode) << PlainNumberText(totalQty) << PlainNumberText(totalAmt)
           << SqlTextLiteral(capitals);
    const QStringList &digits = SlipDigitColumns();
    // Spreads the total over one column per digit position, with p choosing both the column and
    // the digit, so the order of SlipDigitColumns decides what lands where.
    for (int p = 0; p < digits.size(); ++p) {
        fields << digits.at(p);
        values << SqlTextLiteral(AmountDigitAtWide(p, totalAmt));
    }
    SaveRequest request;
    AddJsonPair(request, QStringLiteral("modalflag"), QStringLiteral("1"));
    AddJsonPair(request, QStringLiteral("billflag"), QStringLiteral("0"));
    AddJsonPair(request, QStringLiteral("updateflag"), QStringLiteral("1"));
    AddJsonPair(request, QStringLiteral("m_tbname"), QStringLiteral("ss_sale"));
    AddJsonPair(request, QStringLiteral("m_fldname"), fields.join(QLatin1Char(',')));
    AddJsonPair(request, QStringLiteral("m_content"), values.join(QLatin1Char(',')));
    AddJsonPair(request, QStringLiteral("m_pkname"), QStringLiteral("saleid"));
    AddJsonPair(request, QStringLiteral("m_pkid"), QStringLiteral("0"));
    AddJsonPair(request, QStringLiteral("m_billcodde"), EscapeSqlText(m_billCode));
    AddJsonPair(request, QStringLiteral("m_billid"), m_mode == 0 ? QStringLiteral("4") : QStringLiteral("5"));
    AddJsonPair(request, QStringLiteral("d_tbcnt"), QStringLiteral("1"));
    // A number from the sheet that is stored already, or given twice in the sheet, is refused.
    AddJsonPair(request, QStringLiteral("m_checkfld"),
                m_billCode.isEmpty() ? QString() : SameCodeCondition(QStringLiteral("billcode"), m_billCode));
    // Adds the lines as detail table 0, the single one announced by d_tbcnt, so header and lines
    // go out in the same request.
    BuildDetailChangeSet(m_lines, request, 0, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
    // The engine's message is handed up unchanged; endSlip takes an empty one as success.
    return SaveBillData(request).value(QStringLiteral("msg")).toString();
}

void SlipRowImporter::endSlip(QList<ImportResultLine> &results)
{
    QString failure;
    // A missing payee and missing lines are named ahead of any failure noted while reading, so a
    // slip with a wrong row count and no payee reports the payee. The save runs only when all
    // three checks pass.
    if (m_payee.isEmpty())
        failure = QStringLiteral("收款单位为空！");
    else if (m_lines.rowCount() == 0)
        failure = QStringLiteral("付款明细为空！");
    else if (!m_failure.isEmpty())
        failure = m_failure;
    else
        failure = saveSlip();
    const QString place = QStringLiteral("第(%1)笔付款单！").arg(m_slipNumber);
    if (failure.isEmpty())
        results << ImportResultLine{false, QStringLiteral("导入成功！") + place};
    else
        results << ImportResultLine{true, QStringLiteral("导入失败！") + place + failure};
}
