#include "platform/report/PrintReport.h"
#include "platform/report/PagePainting.h"
#include "platform/report/PdfDocument.h"
#include "platform/report/PdfTextMap.h"
#include "platform/report/PrintQueue.h"
#include "platform/sys/SaveFile.h"
#include "platform/ui/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

namespace report {

namespace {

// Where Qt's print dialog leaves the printing system's options it set (job hold, page set, pages per
// sheet, the printer's own choices) on the printer, as name, value, name, value...
constexpr auto kSystemOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The pages printer is set up to print, in printing order, each once.
QList<int> ChosenPages(const QPrinter &printer, const PreparedReport &report)
{
    const QPageRanges ranges = printer.pageRanges();
    QList<int> pages;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (ranges.isEmpty() || ranges.contains(i + 1))
            pages.append(i);
    }
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

// A job printed to a PDF file gets the text maps an exported PDF has, so the file can be searched
// and copied from. The sheets themselves are printed already; a file that cannot be read back or
// rewritten keeps them as the printer wrote them.
void NameDrawnTextInPdfFile(const QString &path, const PreparedReport &report)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray printed = file.readAll();
    file.close();
    const QByteArray searchable = WithDrawnTextMaps(printed, report);
    if (!searchable.isEmpty() && searchable.size() != printed.size())
        (void)SaveFileAtomically(path, searchable);
}

// The options Qt's own printing-system engine gives a job on printer, in its order, so a job
// prints as it did when that engine wrote it.
QList<QPair<QByteArray, QByteArray>> QueueOptions(QPrinter &printer)
{
    QList<QPair<QByteArray, QByteArray>> options;
    auto add = [&](const QByteArray &name, const QByteArray &value) { options.append({name, value}); };
    const QPageLayout layout = printer.pageLayout();
    add("media", layout.pageSize().key().toLocal8Bit());
    const int copies = printer.copyCount();
    if (copies > 1) {
        add("copies", QByteArray::number(copies));
        if (printer.collateCopies())
            add("Collate", "True");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        add("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    if (layout.orientation() == QPageLayout::Landscape)
        add("landscape", "");
    const QStringList chosen = printer.printEngine()->property(kSystemOptionsProperty).toStringList();
    for (int i = 0; i + 1 < chosen.size(); i += 2)
        add(chosen.at(i).toLocal8Bit(), chosen.at(i + 1).toLocal8Bit());
    return options;
}

// The job of a printer of the printing system, handed to its service.
bool PrintOnQueue(QPrinter &printer, const PreparedReport &report)
{
    printer.setFullPage(true);
    // Each sheet on the paper the printer takes for its page: the page's own size where the printer
    // has or allows it, else the printer's paper, with the page drawn from its top-left corner.
    PreparedReport sheets;
    for (int index : ChosenPages(printer, report)) {
        PreparedPage sheet = report.pages.at(index);
        ApplyPaperOfPage(printer, sheet);
        sheet.paperMm = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        sheets.pages.append(sheet);
    }
    if (sheets.pages.isEmpty())
        return true;

    QString failure;
    const QByteArray pdf = PdfDocument(sheets, failure);
    if (pdf.isEmpty())
        return false;
    // Only this user may read the slips while the service fetches them; the file goes with the job.
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("paylumo-print-XXXXXX.pdf")));
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return false;
    file.close();
    return SubmitPrintJob({printer.printerName(), printer.docName(), file.fileName(), QueueOptions(printer)}).isEmpty();
}

} // namespace

bool PrintReport(QPrinter &printer, const PreparedReport &report)
{
    // Qt's printing-system engine would write the job itself, naming shared glyphs by their
    // radicals in the text; a job for a printer is written and handed over here instead.
    if (printer.outputFileName().isEmpty() && !printer.printerName().isEmpty())
        return PrintOnQueue(printer, report);

    printer.setFullPage(true);
    const QList<int> pageSet = ChosenPages(printer, report);
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QList<int> sequence;
    if (printer.collateCopies()) {
        for (int c = 0; c < copies; ++c)
            sequence += pageSet;
    } else {
        for (int page : pageSet)
            sequence += QList<int>(copies, page);
    }
    if (!PaintPages(printer, report, sequence))
        return false;
    if (!printer.outputFileName().isEmpty())
        NameDrawnTextInPdfFile(printer.outputFileName(), report);
    return true;
}

bool PrintReportDirect(const PreparedReport &report)
{
    QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (printers.isEmpty()) {
            ShowInfoBox(QStringLiteral("未安装打印机！"));
            return false;
        }
        target = printers.first();
    }
    QPrinter printer(target, QPrinter::HighResolution);
    if (!printer.isValid() || !PrintReport(printer, report)) {
        ShowInfoBox(QStringLiteral("打印失败，请检查打印机！"));
        return false;
    }
    return true;
}

} // namespace report
