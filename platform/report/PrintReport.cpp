#include "platform/report/PrintReport.h"
#include "platform/report/PagePainting.h"
#include "platform/report/PdfTextMap.h"
#include "platform/sys/SaveFile.h"
#include "platform/ui/MessageBoxes.h"

#include <QFile>

#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {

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

} // namespace

bool PrintReport(QPrinter &printer, const PreparedReport &report)
{
    printer.setFullPage(true);
    const QPageRanges ranges = printer.pageRanges();
    QList<int> pageSet;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (ranges.isEmpty() || ranges.contains(i + 1))
            pageSet.append(i);
    }
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pageSet.begin(), pageSet.end());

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
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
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
