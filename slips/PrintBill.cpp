#include "slips/PrintBill.h"

#include "core/common/ErrorLog.h"
#include "core/data/AmountText.h"
#include "core/data/BillState.h"
#include "core/data/DataHelpers.h"
#include "core/print/PrintFields.h"
#include "core/print/ReportModule.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/PrintReport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportTemplate.h"
#include "platform/ui/MessageBoxes.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <cmath>
#include <limits>

namespace {

QPrinter *g_printer = nullptr;

struct StyleRow {
    QString printFile;
    QString titleName;
    QString styleName;
    int kind = 0;  // the slip kind the style prints (pr_printcfg.flag)
};

// The template of a style, or an empty path when the style names no usable file. A file name that
// leads out of the Print folder is refused like a missing one.
QString TemplatePathOf(const QString &printFile)
{
    const QString path = StyleFilePath(printFile);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

bool LoadStyle(int styleId, StyleRow &style)
{
    db::MemTable table;
    const TableLoad load = LoadTableData(table, 0, QStringLiteral("pr_printcfg"),
                                         QStringLiteral("printcfgid,PrintFile,MydefineName,stylename,flag"),
                                         QStringLiteral("defaultstyle desc,curno asc"), 1,
                                         QStringLiteral("printcfgid=?"), {styleId});
    if (!load.ok || table.rowCount() == 0)
        return false;
    style.printFile = table.value(0, QStringLiteral("PrintFile")).toString();
    style.titleName = table.value(0, QStringLiteral("MydefineName")).toString();
    style.styleName = table.value(0, QStringLiteral("stylename")).toString();
    style.kind = table.value(0, QStringLiteral("flag")).toInt();
    return true;
}

// Loads the header and lines of billId (none below 1: empty tables that still carry every field).
bool LoadPrintTables(qint64 billId, db::MemTable &header, db::MemTable &lines)
{
    const qint64 id = billId < 1 ? 0 : billId;
    return LoadTableData(header, 0, QStringLiteral("ss_sale"), PrintMasterFields(), QStringLiteral("saleid asc"), 1,
                         QStringLiteral("saleid=?"), {id})
               .ok
           && LoadTableData(lines, 0, QStringLiteral("ss_saledetail"), PrintDetailFields(),
                            QStringLiteral("saledetailid asc"), 1, QStringLiteral("saleid=?"), {id})
                  .ok;
}

bool DrawsHeaderField(const report::ReportObject &object, const QString &alias)
{
    static const QString dataSet = QStringLiteral("frxDBDataset1");
    if (object.dataSetName.compare(dataSet, Qt::CaseInsensitive) == 0 && object.dataField == alias)
        return true;
    return object.text.contains(dataSet + QStringLiteral(".\"") + alias + QLatin1Char('"'), Qt::CaseInsensitive);
}

// The highest digit box of the slip's amount that the template draws (分 is place 0, 千亿 13), or -1
// when it draws none: an amount with digits above it would print its lower digits only.
int HighestDigitBox(const report::ReportTemplate &templ)
{
    const QStringList &places = DigitBoxAliasesFromLowest();
    int highest = -1;
    const auto look = [&](const QList<report::ReportObject> &objects) {
        for (const report::ReportObject &object : objects) {
            for (int place = places.size() - 1; place > highest; --place) {
                if (DrawsHeaderField(object, places.at(place))) {
                    highest = place;
                    break;
                }
            }
        }
    };
    for (const report::ReportPageSpec &page : templ.pages) {
        look(page.objects);
        for (const report::Band &band : page.bands)
            look(band.objects);
    }
    return highest;
}

// The highest place an amount fills: 元 (place 2) and one more per integer digit above it, counted
// on the amount as its boxes hold it: 9999999.995 is 10000000.00 there and reaches 千万. An amount too
// large to write fills more places than any form has.
int HighestPlaceOf(double amount)
{
    const QString text = AmountText(std::abs(amount));
    return text.isEmpty() ? std::numeric_limits<int>::max() : int(text.indexOf(QLatin1Char('.'))) + 1;
}

// The kind and amount of a stored slip as the print checks need them.
bool LoadSlipKindAndAmount(qint64 billId, int &kind, double &amount)
{
    db::MemTable slip;
    if (!LoadTableData(slip, 0, QStringLiteral("ss_sale"), QStringLiteral("billtype,totalamt"),
                       QStringLiteral("saleid asc"), 1, QStringLiteral("saleid=?"), {billId})
             .ok
        || slip.rowCount() == 0)
        return false;
    kind = slip.value(0, QStringLiteral("billtype")).toInt();
    amount = slip.value(0, QStringLiteral("totalamt")).toDouble();
    return true;
}

} // namespace

QString StyleEntryPath(const QString &printFile)
{
    const QString name = printFile.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == u".."
        || name == u".")
        return QString();
    return QDir(AppPath).filePath(QStringLiteral("Print/") + name);
}

QString StyleFilePath(const QString &printFile)
{
    // A link is no template of the folder, whoever put it there. This look only spares a message
    // later: the template is read and written through ReadTemplateData and SaveTemplateData, which
    // check what they opened, so a link put in its place after this look is refused there too.
    const QString path = StyleEntryPath(printFile);
    return path.isEmpty() || QFileInfo(path).isSymLink() ? QString() : path;
}

PreparedSlips PrepareSlipPrint(int styleId, const QList<qint64> &billIds)
{
    PreparedSlips job;
    // A failed job carries its message and nothing that could be output or recorded.
    const auto failed = [&job](const QString &failure) {
        job.failure = failure;
        job.pages = {};
        job.bills.clear();
        return job;
    };
    StyleRow style;
    if (!LoadStyle(styleId, style))
        return failed(MissingStyleFileText);
    job.styleName = style.styleName;
    const QString path = TemplatePathOf(style.printFile);
    if (path.isEmpty())
        return failed(MissingStyleFileText);
    report::Report report;
    RegisterReportFunctions(report);
    const QString loadFailure = report.load(path);
    if (!loadFailure.isEmpty()) {
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10000"), path + QStringLiteral(": ") + loadFailure);
        return failed(QStringLiteral("样式文件无法读取：") + loadFailure);
    }
    // The title is text, never an expression: a company named "[...]" prints as it is written.
    report.setLiteralText(QStringLiteral("Title"), CurrentCompany().CompanyName + style.titleName);

    const int highestBox = HighestDigitBox(report.reportTemplate());
    for (const qint64 billId : billIds) {
        db::MemTable header;
        db::MemTable lines;
        if (!LoadPrintTables(billId, header, lines))
            return failed(QStringLiteral("打印失败！"));
        if (billId >= 1 && header.rowCount() == 0)
            return failed(QStringLiteral("单据状态已改变或已删除！"));
        if (billId >= 1) {
            // A slip never goes out on a form it does not fit: the other kind's style drops its
            // lines, too few digit boxes drop the top of its amount.
            const QString billCode = header.value(0, QStringLiteral("单据编号")).toString();
            int kind = 0;
            double amount = 0;
            if (!LoadSlipKindAndAmount(billId, kind, amount))
                return failed(QStringLiteral("单据状态已改变或已删除！"));
            if (kind != style.kind)
                return failed(QStringLiteral("单据【%1】不能用其它单据类型的打印样式打印！").arg(billCode));
            if (highestBox >= 0 && HighestPlaceOf(amount) > highestBox)
                return failed(QStringLiteral("单据【%1】的金额超出打印样式的金额格数，无法打印！").arg(billCode));
        }
        SetPrintDataSets(report, header, lines);
        const QString prepareFailure = report.prepare(!job.bills.isEmpty());
        if (!prepareFailure.isEmpty()) {
            WriteErrorLog(0, -1, 0, QStringLiteral("A_10000"), path + QStringLiteral(": ") + prepareFailure);
            return failed(QStringLiteral("打印失败！"));
        }
        job.bills.append({billId, header.rowCount() > 0 ? header.value(0, QStringLiteral("单据编号")).toString()
                                                          : QString()});
    }
    job.pages = report.prepared();
    return job;
}

QString RecordSlipPrints(const PreparedSlips &job, bool exportMode)
{
    const QString content = (exportMode ? QStringLiteral("【导出打印图片】单据【") : QStringLiteral("【打印】单据【"))
                            + job.styleName + QStringLiteral("】");
    try {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        for (const PrintedBill &bill : job.bills) {
            if (bill.billId < 1)
                continue;
            WriteBillLog(connection, content, bill.billCode, bill.billId, 0);
            connection.exec(QStringLiteral("update ss_sale set printqty=ifnull(printqty,0)+1 where saleid=?1"),
                            {bill.billId});
        }
        transaction.commit();
        return QString();
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10000"), QString::fromUtf8(e.what()));
        return QStringLiteral("保存失败！");
    }
}

void RaiseListPrintCount(db::MemTable *billList, qint64 billId)
{
    if (!billList || !billList->hasField(QStringLiteral("printqty")))
        return;
    const int row = billList->find(QStringLiteral("saleid"), billId);
    if (row < 0)
        return;
    billList->setValue(row, QStringLiteral("printqty"),
                       billList->value(row, QStringLiteral("printqty")).toInt() + 1);
}

void SetSlipPrinter(QPrinter *printer)
{
    g_printer = printer;
}

bool OutputSlipPrint(const PreparedSlips &job, QWidget *parent)
{
    if (CurrentSession().PrintPreviewFlag) {
        report::ShowPreview(job.pages, parent);
        return true;
    }
    if (!g_printer)
        return report::PrintReportDirect(job.pages);
    if (report::PrintReport(*g_printer, job.pages))
        return true;
    ShowInfoBox(QStringLiteral("打印失败，请检查打印机！"));
    return false;
}

bool PrintBill(qint64 billId, db::MemTable *billList, int listCounter, int styleId, QWidget *parent)
{
    const PreparedSlips job = PrepareSlipPrint(styleId, {billId});
    if (!job.failure.isEmpty()) {
        ShowInfoBox(job.failure);
        return false;
    }
    if (billId < 1) {
        report::ShowPreview(job.pages, parent);
        return true;
    }
    if (!OutputSlipPrint(job, parent))
        return false;
    const QString recorded = RecordSlipPrints(job, false);
    if (!recorded.isEmpty()) {
        ShowInfoBox(recorded);
        return false;
    }
    if (listCounter == 1)
        RaiseListPrintCount(billList, billId);
    return true;
}

PreparedSlips PrintSelectedBills(const QList<qint64> &billIds, int styleId)
{
    const QList<qint64> pageOrder(billIds.crbegin(), billIds.crend());
    return PrepareSlipPrint(styleId, pageOrder);
}

db::MemTable LoadPrintStyles(int kind)
{
    db::MemTable styles;
    if (kind < 0)
        LoadTableData(styles, 0, QStringLiteral("pr_printcfg"), QStringLiteral("printcfgid,stylename"),
                      QStringLiteral("defaultstyle desc,flag,curno asc"), 1, QString());
    else
        LoadTableData(styles, 0, QStringLiteral("pr_printcfg"), QStringLiteral("printcfgid,stylename"),
                      QStringLiteral("defaultstyle desc,curno asc"), 1, QStringLiteral("flag=?"), {kind});
    return styles;
}

void FillStyleBox(QComboBox *box, const db::MemTable &styles)
{
    box->clear();
    for (int row = 0; row < styles.rowCount(); ++row)
        box->addItem(styles.value(row, QStringLiteral("stylename")).toString(), styles.value(row, QStringLiteral("printcfgid")));
    if (box->count() > 0)
        box->setCurrentIndex(0);
}
