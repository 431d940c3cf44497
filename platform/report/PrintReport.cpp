#include "platform/report/PrintReport.h"
#include "platform/report/PagePainting.h"
#include "platform/ui/MessageBoxes.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace report {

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
    return PaintPages(printer, report, sequence);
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
