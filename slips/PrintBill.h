#pragma once

#include "platform/report/PreparedReport.h"

#include <QList>
#include <QString>

class QComboBox;
class QPrinter;
class QWidget;

namespace db {
class MemTable;
}

// Printing of payment slips through print styles: a style row of pr_printcfg names a template in
// the Print folder; the template is filled with a slip's header and lines under the names of the
// print field lists. Every print job loads its own template into a report of its own, so prints of
// two windows never mix. A print of a stored slip is recorded (a row of the operation log and the
// slip's print counter + 1) in one transaction, and only once the print succeeded.

// The message of a style whose template file is missing.
inline const QString MissingStyleFileText = QStringLiteral("样式文件不存在或丢失！");

// Where the entry printFile of a style lies: inside the Print folder, or an empty text when the name
// is empty or leads out of that folder (a path, ".."), which no style may name.
QString StyleEntryPath(const QString &printFile);
// The template file of a style to read or write: StyleEntryPath, or an empty text when the entry
// there is a symbolic link (it could lead anywhere). Read and write it only through the template
// file functions of the report engine, which never follow a link.
QString StyleFilePath(const QString &printFile);

// One slip of a prepared print job.
struct PrintedBill {
    qint64 billId = 0;
    QString billCode;
};

// The pages of one print job and what is needed to record it.
struct PreparedSlips {
    QString failure;  // empty when the pages are ready, else the text to show
    QString styleName;
    report::PreparedReport pages;
    QList<PrintedBill> bills;  // in page order
};

// Loads the style and its template, and prepares the slips billIds in the order given, their pages
// one after another (a bill id below 1 prepares the template over empty print tables). The first
// failure stops the job: no pages are returned then. Touches no window, so it may run on a worker.
PreparedSlips PrepareSlipPrint(int styleId, const QList<qint64> &billIds);

// Records the printed slips of job: per slip one xt_log row ("【打印】单据【style】", or
// "【导出打印图片】单据【style】" for an export) and printqty + 1, all in one transaction with bound
// values. Slips with an id below 1 are not recorded. Empty text on success, else "保存失败！" (the
// cause in the error log; nothing recorded).
[[nodiscard]] QString RecordSlipPrints(const PreparedSlips &job, bool exportMode);

// Raises "printqty" of the row of billId in the caller's bill list (when it has that row and field).
void RaiseListPrintCount(db::MemTable *billList, qint64 billId);

// Prints one slip with style styleId: in the preview when the operator's preview switch is on, else
// straight to the printer, and records the print when it succeeded (a preview counts once it was
// shown). A bill id below 1 previews the style over empty tables and records nothing. With
// listCounter 1 the bill's row of billList gets its printqty raised too. Every failure is told in a
// message box (a missing template: MissingStyleFileText); returns whether the slip was shown or
// printed and recorded. GUI thread.
bool PrintBill(qint64 billId, db::MemTable *billList, int listCounter, int styleId, QWidget *parent = nullptr);

// One merged job of the selected slips, billIds in selection order: the last selected slip comes
// first, as the bill list prints it. Worker-safe; the caller previews, prints or exports the pages,
// then calls RecordSlipPrints and raises its list's counters.
PreparedSlips PrintSelectedBills(const QList<qint64> &billIds, int styleId);

// Shows job in the preview (operator's preview switch on) or prints it on the slip printer; true
// when it was shown or printed, else the operator was told why. GUI thread.
bool OutputSlipPrint(const PreparedSlips &job, QWidget *parent);

// Where direct prints go: printer (kept by the caller) or, when null, the system's default printer.
void SetSlipPrinter(QPrinter *printer);

// The print styles (printcfgid, stylename) of slip kind (0 with lines, 1 without; -1 every kind),
// default styles first. Any thread.
db::MemTable LoadPrintStyles(int kind);

// Lists the styles of a loaded pr_printcfg table (printcfgid, stylename) in a style box, the text
// the name and the data the id, and chooses the first.
void FillStyleBox(QComboBox *box, const db::MemTable &styles);
