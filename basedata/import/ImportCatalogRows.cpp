/*
 * Turns one sheet row into one insert into the item or the payee table. The cells are read key by
 * key in mapping order, and each adds a column name and an SQL literal to two lists that must stay
 * in step. The code is held back until after the loop, because an empty one changes how the insert
 * is made. Any refusal ends the row before anything is stored, and importRow wraps the outcome in
 * a result line with the sheet's row number.
 */
#include "basedata/import/ImportCatalogRows.h"

#include "core/common/DateHelpers.h"
#include "core/common/TextHelpers.h"
#include "core/data/CodeText.h"
#include "core/data/DataHelpers.h"
#include "core/data/NameCode.h"
#include "core/session/Globals.h"
#include "platform/db/MemTable.h"
#include "platform/sys/FloatFormat.h"

namespace {

// What differs between the two catalogs, so that importCatalogRow can run the same steps for both.
struct CatalogKind {
    QString table;
    QString keyColumn;
    int codeRule;
    QString label;
    QString categoryTable;
    QString categoryKey;
    bool upperCaseName;
};

// Every kind but ImportItems gets the payee settings, so this is meant for the two catalog kinds
// only.
CatalogKind KindOf(int kind)
{
    if (kind == ImportItems)
        return {QStringLiteral("aa_goods"), QStringLiteral("goodsid"), 1, QStringLiteral("项目编号"),
                QStringLiteral("aa_goodstype"), QStringLiteral("goodstypeid"), false};
    return {QStringLiteral("aa_company"), QStringLiteral("companyid"), 2, QStringLiteral("单位编号"),
            QStringLiteral("aa_companytype"), QStringLiteral("companytypeid"), true};
}

} // namespace

CatalogRowImporter::CatalogRowImporter(const ImportMapping &mapping)
    : m_mapping(mapping)
{
}

void CatalogRowImporter::importRow(const SheetRow &row, int rowNumber, QList<ImportResultLine> &results)
{
    // A row the sheet leaves empty is no catalog row: it would only add a nameless one.
    if (IsBlankRow(row))
        return;
    const QString failure = importCatalogRow(row);
    const QString place = QStringLiteral("行(%1)").arg(rowNumber);
    if (failure.isEmpty())
        results << ImportResultLine{false, QStringLiteral("导入成功！") + place};
    else
        results << ImportResultLine{true, QStringLiteral("导入失败！") + place + failure};
}

QString CatalogRowImporter::importCatalogRow(const SheetRow &row)
{
    const CatalogKind kind = KindOf(m_mapping.kind);
    QStringList fields;
    QStringList values;
    QString code;
    for (int keyRow = 0; keyRow < m_mapping.keys.size(); ++keyRow) {
        // A key without a sheet column leaves its table column out of the insert altogether,
        // unlike an empty cell, which is written as an empty text, or as 0 for price and category.
        if (m_mapping.columns.value(keyRow, -1) < 0)
            continue;
        const QString field = m_mapping.fieldNames.value(keyRow);
        QString refusal;
        if (field == QLatin1String("price")) {
            double price = 0;
            // An empty cell is not refused: NumberField then leaves price at its 0, and 0 is
            // stored.
            if (NumberField(m_mapping, row, keyRow, &price, &refusal) == Taken::Refused)
                return refusal;
            fields << field;
            values << PlainNumberText(price);
            continue;
        }
        QString value;
        if (TextField(m_mapping, row, keyRow, &value, &refusal) == Taken::Refused)
            return refusal;
        if (field == QLatin1String("tablecode")) {
            // Kept aside rather than added to the lists, since only the code left after the loop
            // decides between a given and a made one.
            code = PlainCode(value);
        } else if (field == QLatin1String("name")) {
            // Upper-casing comes before the name code is derived, so both columns are built from
            // the same spelling.
            if (kind.upperCaseName)
                value = UpperCaseAscii(value);
            fields << field << QStringLiteral("namecode");
            values << SqlTextLiteral(value) << SqlTextLiteral(GetNameCode(value));
        } else if (field == kind.categoryKey) {
            // The sheet gives the category by name while the row stores its id. A name that is not
            // found stores 0 and does not refuse the row.
            db::MemTable categories;
            LoadTableData(categories, 0, kind.categoryTable, kind.categoryKey, QStringLiteral("name asc"), 1,
                          QStringLiteral("name=?"), {value});
            fields << field;
            values << QString::number(categories.rowCount() > 0 ? categories.value(0, 0).toLongLong() : 0);
        } else {
            fields << field;
            values << SqlTextLiteral(value);
        }
    }
    fields << QStringLiteral("startdate") << QStringLiteral("updatetime") << QStringLiteral("updateop");
    values << SqlTextLiteral(TodayText()) << SqlTextLiteral(NowText()) << SqlTextLiteral(CurrentSession().OperatorName);
    // A row without a code, an empty cell or no code column at all, gets the rule's next code, and
    // that code is the one checked: a stored code that is empty in plain form is no reason to refuse.
    const bool makeCode = code.isEmpty();
    // The column goes last on purpose: when a code is to be made, fields is one entry longer than
    // values, and the 1 passed to InsertRecord asks it to supply the missing code.
    fields << QStringLiteral("tablecode");
    if (!makeCode)
        values << SqlTextLiteral(code);
    return InsertRecord(0, nullptr, kind.table, fields.join(QLatin1Char(',')), values.join(QLatin1Char(',')),
                        NewCodeCondition(kind.keyColumn, code), kind.label, kind.keyColumn, makeCode ? 1 : 0,
                        kind.codeRule, QString(), QString());
}
