/*
 * Connects a report to the program: it registers the amount functions a template may call and
 * copies memory tables into the report's data sets. One table drives the registration, and each
 * registered callback carries its function's name into a single dispatcher, which picks the
 * conversion. Data is copied rather than linked, so a table changed later reaches the report only
 * through another SetPrintDataSets call.
 */
#include "core/print/ReportModule.h"
#include "core/data/AmountText.h"

namespace {

struct FunctionEntry {
    const char *declaration;
    const char *category;
    const char *description;
};

// A new function needs an entry here and a branch in frxReport1UserFunction; with the entry alone,
// its calls would return an invalid value.
const FunctionEntry kFunctions[] = {
    {"function AmtToCN(dAmt: Double): String;", "小写金额转大写", "小写金额转大写的函数"},
    {"function NumToCN(sTmp: String): String;", "数字转大写", "数字转大写的函数"},
    {"function AmtToNum(iFlag: Integer,dMoney: Double): String;", "金额转数字", "金额转数字的函数"},
};

// An argument that was not passed becomes an invalid QVariant, which converts to 0 or an empty
// string, so a short call does not index past the list.
QVariant Param(const QVariantList &params, int index)
{
    return index < params.size() ? params.at(index) : QVariant();
}

} // namespace

QVariant frxReport1UserFunction(const QString &name, const QVariantList &params)
{
    const QString upper = name.toUpper();
    if (upper == u"AMTTOCN")
        return AmountToCapitals(Param(params, 0).toDouble());
    if (upper == u"NUMTOCN")
        return DigitToCapital(Param(params, 0).toString());
    // The arguments follow the declaration: the place first, then the amount.
    if (upper == u"AMTTONUM")
        return AmountDigitAt(Param(params, 0).toInt(), Param(params, 1).toDouble());
    return QVariant();
}

void RegisterReportFunctions(report::Report &report)
{
    for (const FunctionEntry &entry : kFunctions) {
        const QString declaration = QString::fromUtf8(entry.declaration);
        // "function Name(" names the function the callback answers for.
        const QString name = declaration.section(QLatin1Char(' '), 1).section(QLatin1Char('('), 0, 0);
        // The lambda captures the name by value because it outlives this loop pass. For the first
        // entry, the two section calls cut "AmtToCN(dAmt: Double): String;" and then "AmtToCN".
        report.registerFunction(declaration, QString::fromUtf8(entry.category), QString::fromUtf8(entry.description),
                                [name](const QVariantList &args) { return frxReport1UserFunction(name, args); });
    }
}

report::DataSet ReportDataSetOf(const QString &name, const db::MemTable &table)
{
    report::DataSet dataSet;
    dataSet.name = name;
    // Field names are taken from the table's definition and not from a row, so an empty table
    // still defines its columns.
    for (const db::Field &field : table.fields())
        dataSet.fields.append(field.name);
    dataSet.rows.reserve(table.rowCount());
    for (int row = 0; row < table.rowCount(); ++row)
        dataSet.rows.append(table.rowValues(row));
    return dataSet;
}

void SetPrintDataSets(report::Report &report, const db::MemTable &header, const db::MemTable &lines)
{
    report.setDataSet(ReportDataSetOf(QStringLiteral("frxDBDataset1"), header));
    report.setDataSet(ReportDataSetOf(QStringLiteral("frxDBDataset2"), lines));
}
