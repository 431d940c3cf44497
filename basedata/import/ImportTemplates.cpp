/*
 * Builds each template in memory as two parallel lists, column names and example values, and turns
 * them into the header row and the example row of one sheet. The names come from ImportKeys, so a
 * key added there shows up in its template as well. Each workbook is written before the next kind
 * is built, so a failure ends the run and leaves the earlier ones on the disk.
 */
#include "basedata/import/ImportTemplates.h"

#include "basedata/import/ImportMapping.h"
#include "platform/sheet/Workbook.h"

#include <QDir>

namespace {

// An example value for each key, so that the template shows what a row looks like.
QString Example(const QString &key)
{
    static const QHash<QString, QString> examples = {
        {QStringLiteral("*项目编号"), QStringLiteral("XM001")},
        {QStringLiteral("*项目名称"), QStringLiteral("办公用品")},
        {QStringLiteral("*单位编号"), QStringLiteral("DW001")},
        {QStringLiteral("*单位名称"), QStringLiteral("示例单位有限公司")},
        {QStringLiteral("*收款单位"), QStringLiteral("示例单位有限公司")},
        {QStringLiteral("*明细行数"), QStringLiteral("1")},
        {QStringLiteral("*付款单模式(0-有明细模式 1-无明细模式)"), QStringLiteral("0")},
        {QStringLiteral("开单日期"), QStringLiteral("2023-07-27")},
        {QStringLiteral("单位"), QStringLiteral("批")},
        {QStringLiteral("数量"), QStringLiteral("1")},
        {QStringLiteral("单价"), QStringLiteral("100")},
        {QStringLiteral("金额"), QStringLiteral("100")},
        {QStringLiteral("付款方式"), QStringLiteral("转账")},
    };
    // A key without an entry yields an empty text, and its cell in the example row stays blank.
    return examples.value(key);
}

sheet::Cell TextCell(const QString &text, bool bold = false)
{
    sheet::Cell cell;
    cell.value = text;
    cell.bold = bold;
    return cell;
}

} // namespace

QString WriteImportTemplates(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("无法创建文件夹“%1”").arg(folder);
    for (const int kind : {ImportItems, ImportPayees, ImportSlipLines, ImportSlipColumns}) {
        QStringList names = ImportKeys(kind);
        QStringList examples;
        for (const QString &key : std::as_const(names))
            examples << Example(key);
        if (kind == ImportSlipColumns) {
            // The item columns are named after payment items and hold the amount paid for each.
            const qsizetype first = names.indexOf(QStringLiteral("*项目1"));
            const QStringList items = {QStringLiteral("办公费"), QStringLiteral("差旅费"), QStringLiteral("招待费")};
            // Both lists lose the same eight places and gain the same three, so that a name and
            // its example keep the same index. This needs "*项目1" among the keys with seven more
            // behind it.
            names.remove(first, 8);
            examples.remove(first, 8);
            for (qsizetype i = 0; i < items.size(); ++i) {
                names.insert(first + i, items.at(i));
                examples.insert(first + i, i == 0 ? QStringLiteral("100") : QString());
            }
        }
        sheet::Sheet table;
        table.name = QStringLiteral("Sheet1");
        QList<sheet::Cell> header;
        QList<sheet::Cell> example;
        for (qsizetype i = 0; i < names.size(); ++i) {
            header << TextCell(names.at(i), true);
            example << TextCell(examples.at(i));
            // Two units per character, since Chinese characters are about twice as wide as digits,
            // plus two spare: six characters give 14, three give 8 and are raised to 12.
            table.columnWidths << qMax<double>(12, names.at(i).size() * 2 + 2);
        }
        table.rows = {header, example};
        const QString failure = sheet::WriteXls(QDir(folder).filePath(ImportTemplateName(kind)), {table});
        if (!failure.isEmpty())
            return failure;
    }
    return QString();
}
