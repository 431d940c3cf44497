/*
 * Drives the preview window through its toolbar, zoom box and dialogs, and compares what it draws
 * with the printed page. Drawing tests grab the page widget as an image, take off the desk margin
 * round the paper and convert between pixels and millimetres before setting it against fixed
 * positions, a rendered page or a PDF. The window is shown and pending events are handled before a
 * picture is taken. Dialogs would block a test, so answers are queued beforehand in a DialogScript
 * or given by a timer that fires while the dialog is open.
 */
#include "OutputCheck.h"
#include "platform/report/Export.h"
#include "platform/report/PageImage.h"
#include "platform/report/PreviewPageView.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/PrintReport.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/ExternalTool.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace report;
using namespace reportout;

namespace {

QAction *ActionNamed(PreviewWindow &window, const QString &text)
{
    // Searches one toolbar of the window and compares whole captions, including the shortcut mark
    // as in 打印(&P). Callers use the result unchecked, so a caption changed in the window has to be
    // changed in these tests too.
    for (QAction *action : window.findChild<QToolBar *>()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

PreviewPageView *PageView(PreviewWindow &window)
{
    return window.findChild<PreviewPageView *>();
}

} // namespace

TEST(PreviewWindow, NavigatesPagesShowingNOfM)
{
    PreviewWindow window(SampleReport(3));
    window.show();
    EXPECT_EQ(window.windowTitle(), u"打印预览");
    EXPECT_EQ(window.pageText(), u"1/3");
    EXPECT_FALSE(ActionNamed(window, QStringLiteral("上一页"))->isEnabled());

    ActionNamed(window, QStringLiteral("下一页"))->trigger();
    EXPECT_EQ(window.pageText(), u"2/3");
    ActionNamed(window, QStringLiteral("末页"))->trigger();
    EXPECT_EQ(window.pageText(), u"3/3");
    EXPECT_FALSE(ActionNamed(window, QStringLiteral("下一页"))->isEnabled());
    // Page indexes count from 0, the page text from 1. Index 7 lies past the end of three pages
    // and is held at the last one, 2.
    window.setCurrentPage(7);
    EXPECT_EQ(window.currentPage(), 2);
    ActionNamed(window, QStringLiteral("首页"))->trigger();
    EXPECT_EQ(window.pageText(), u"1/3");
    EXPECT_EQ(window.findChild<QLabel *>()->text(), u"1/3");

    EXPECT_EQ(PreviewWindow(PreparedReport()).pageText(), u"0/0");
}

TEST(PreviewWindow, ZoomsToFitAndBySteps)
{
    PreviewWindow window(SampleReport(1));
    window.resize(1000, 700);
    window.show();
    // Lets the layout settle; the viewport has its final size only after the show and resize
    // events are handled.
    QApplication::processEvents();

    const int viewportWidth = window.findChild<QScrollArea *>()->viewport()->width();
    window.setZoomMode(PreviewWindow::ZoomMode::FitWidth);
    EXPECT_LE(PageView(window)->width(), viewportWidth);
    EXPECT_GT(PageView(window)->width(), viewportWidth - 40);

    window.setZoomMode(PreviewWindow::ZoomMode::FitPage);
    // Measured after the mode change, because scroll bars coming or going alter the viewport.
    const int viewportHeight = window.findChild<QScrollArea *>()->viewport()->height();
    EXPECT_LE(PageView(window)->height(), viewportHeight);

    window.setZoom(1.0);
    // Real size: 241 mm at the screen's resolution, plus the desk round the paper.
    const double screenDotsPerMm = window.logicalDpiX() / 25.4;
    // At 96 dpi 241 mm is 910.9 pixels, but a widget is a whole number of pixels wide, hence the
    // tolerance of one.
    EXPECT_NEAR(PageView(window)->width() - 2 * PreviewPageView::kDeskMargin, 241 * screenDotsPerMm, 1.0);
    EXPECT_EQ(window.findChild<QComboBox *>()->currentText(), u"100%");

    // From 1.0 one step up is 1.25; two steps down then pass 1.0 and reach 0.75. Stepping leaves
    // the mode Fixed.
    window.zoomIn();
    EXPECT_DOUBLE_EQ(window.zoom(), 1.25);
    window.zoomOut();
    window.zoomOut();
    EXPECT_DOUBLE_EQ(window.zoom(), 0.75);
    EXPECT_EQ(window.zoomMode(), PreviewWindow::ZoomMode::Fixed);

    QComboBox *box = window.findChild<QComboBox *>();
    box->setCurrentIndex(1);
    // QComboBox sends activated for a user's choice but not when code sets the index, so the test
    // sends it itself.
    emit box->activated(1);
    EXPECT_EQ(window.zoomMode(), PreviewWindow::ZoomMode::FitPage);
}

TEST(PreviewWindow, ShowsThePageAsItPrints)
{
    PreviewWindow window(SampleReport(1));
    window.show();
    window.setZoom(1.0);
    QApplication::processEvents();
    QTemporaryDir dir;
    window.grab().save(QDir(PictureFolder(dir.path())).filePath(QStringLiteral("preview.png")));
    const QImage shot = PageView(window)->grab().toImage();
    const double dotsPerMm = window.logicalDpiX() / 25.4;
    // The line at 80 mm from 20 mm to 220 mm.
    const int y = PreviewPageView::kDeskMargin + qRound(80 * dotsPerMm);
    // 120 mm is the middle of the line, away from its ends. Ten pixels below the line the paper is
    // blank, as the next item, the page number, starts 120 mm down.
    const int x = PreviewPageView::kDeskMargin + qRound(120 * dotsPerMm);
    const int darkest = std::min({qGray(shot.pixel(x, y - 1)), qGray(shot.pixel(x, y)), qGray(shot.pixel(x, y + 1))});
    EXPECT_LT(darkest, 128);
    EXPECT_GT(qGray(shot.pixel(x, y + 10)), 230);
}

TEST(PreviewWindow, RightAlignedTextEndsWhereThePrintEndsIt)
{
    // The amount memo of the shipped forms: bold, right-aligned in its box.
    PreparedReport report;
    PreparedPage page;
    page.paperMm = QSizeF(80, 30);
    TextItem amount;
    amount.rectMm = QRectF(10, 10, 60, 8);
    amount.text = QStringLiteral("￥12,345.60");
    amount.font = QFont(QStringLiteral("Arial"), 11, QFont::Bold);
    amount.alignment = Qt::AlignRight | Qt::AlignVCenter;
    amount.wordWrap = false;
    page.items << amount;
    report.pages << page;

    const double printDotsPerMm = 1200 / 25.4;
    // At 1200 dpi a dot is about 0.02 mm, fine enough to serve as the reference for where the
    // print puts the ink.
    const QImage print = RenderPagesImage(report, 0, 1, 1200);
    const QRectF printInk = InkBox(print, print.rect());
    // InkBox gives a box of zero width when it finds nothing, and the comparisons below would then
    // have no real reference.
    ASSERT_GT(printInk.width(), 0);

    PreviewWindow window(report);
    window.show();
    for (const double zoom : {1.0, 1.5, 2.0}) {
        window.setZoom(zoom);
        QApplication::processEvents();
        PreviewPageView *view = PageView(window);
        const QImage shot = view->grab().toImage();
        const double dotsPerMm = view->dotsPerMm();
        const int margin = PreviewPageView::kDeskMargin;
        // The search stays one pixel inside the paper, so that its border and the desk round it do
        // not count as ink. InkBox answers in coordinates of the shot, so the margin is taken off
        // below.
        const QRectF ink = InkBox(shot, QRect(margin + 1, margin + 1, int(80 * dotsPerMm) - 2, int(30 * dotsPerMm) - 2));
        // Half a screen pixel is what the measuring itself may be off.
        const double tolerance = 0.1 + 0.5 / dotsPerMm;
        // At 3.78 dots per mm, which is 96 dpi, the tolerance is 0.1 + 0.13 = 0.23 mm; at twice
        // that it shrinks to 0.17 mm.
        EXPECT_NEAR((ink.right() - margin) / dotsPerMm, printInk.right() / printDotsPerMm, tolerance) << zoom;
        EXPECT_NEAR((ink.left() - margin) / dotsPerMm, printInk.left() / printDotsPerMm, tolerance) << zoom;
    }
}

// At 100 % on a screen of 96 dots per inch the preview shows the very picture the 96-dpi picture
// export writes of the page, and its text stands where the exported and the printed PDF put it.
TEST(PreviewWindow, AtFullSizeShowsThePageWhereThePdfPutsIt)
{
    QTemporaryDir dir;
    for (const char *file : {"Sample_Payment_Y.fr3", "Sample_Payment_N.fr3"}) {
        const PreparedReport report = PreparedShippedSlip(file, 5);
        PreviewWindow window(report);
        window.resize(1200, 800);
        window.show();
        // The preview is compared pixel by pixel with a 96-dpi rendering, which makes sense only
        // at that screen resolution. The skip ends the whole test, not just this template.
        if (window.logicalDpiX() != 96)
            GTEST_SKIP() << "the screen here has " << window.logicalDpiX() << " dpi";
        window.setZoom(1.0);
        QApplication::processEvents();
        // Both pictures are brought to one format, so that pixel values differ by colour and not
        // by storage or alpha.
        const QImage picture = RenderPagesImage(report, 0, 1, 96).convertToFormat(QImage::Format_RGB32);
        const QImage preview = PageView(window)->grab().toImage()
                                   .copy(PreviewPageView::kDeskMargin, PreviewPageView::kDeskMargin, picture.width(), picture.height())
                                   .convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                differing += preview.pixel(x, y) != picture.pixel(x, y);
        }
        EXPECT_EQ(differing, 0) << file;

        const QString exported = dir.filePath(QStringLiteral("exported.pdf"));
        ASSERT_EQ(ExportReport(report, ExportFormat::Pdf, exported), QString());
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        ASSERT_TRUE(PrintReport(printer, report));
        for (const QString &pdf : {exported, printed}) {
            const ToolRun raster = RunExternalTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                                                                QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("paper"))});
            // Stops at a failed run, because paper.png from the previous PDF could still be there
            // and be compared in its place. With -singlefile the page number is left out of that
            // name.
            ASSERT_EQ(raster.failure, QString());
            const QImage paper(dir.filePath(QStringLiteral("paper.png")));
            // Each word's ink, found inside the box the PDF's text layer gives it, stands within
            // half a screen pixel (0.13 mm) of the PDF's, by all of its ink. Its outermost pixels
            // agree as closely up and down; across, the two rasterisers shade the faint edges of
            // some bold glyphs differently, by up to 0.2 mm, though the glyphs stand in one place
            // (poppler's own 96-dpi picture differs as much from its finer ones).
            const double dotsPerMm = 96 / 25.4;
            // Counts the words compared; without the limit after the loop, a PDF with no readable
            // text would pass.
            int words = 0;
            for (const PdfWord &word : PdfWords(pdf)) {
                if (word.text.size() < 2)
                    continue;  // the column of single characters at the edge shares its box lines
                ++words;
                // Grows the word's box by a pixel on each side and then out to whole pixels, to
                // keep edges that anti-aliasing spreads. A box 10 mm wide at 20 mm runs from 74.6
                // to 114.4 and becomes 74 to 115.
                const QRect area = QRectF(word.boxMm.x() * dotsPerMm - 1, word.boxMm.y() * dotsPerMm - 1,
                                          word.boxMm.width() * dotsPerMm + 2, word.boxMm.height() * dotsPerMm + 2).toAlignedRect();
                const QPointF offset = InkOffset(preview, paper, area) / dotsPerMm;
                EXPECT_LE(std::abs(offset.x()), 0.13) << word.text.toStdString() << " in " << file;
                EXPECT_LE(std::abs(offset.y()), 0.13) << word.text.toStdString() << " in " << file;
                const QRectF shown = InkBox(preview, area), inked = InkBox(paper, area);
                EXPECT_NEAR(shown.top() / dotsPerMm, inked.top() / dotsPerMm, 0.13) << word.text.toStdString() << " in " << file;
                EXPECT_NEAR(shown.bottom() / dotsPerMm, inked.bottom() / dotsPerMm, 0.13) << word.text.toStdString() << " in " << file;
                EXPECT_NEAR(shown.left() / dotsPerMm, inked.left() / dotsPerMm, 0.2) << word.text.toStdString() << " in " << file;
                EXPECT_NEAR(shown.right() / dotsPerMm, inked.right() / dotsPerMm, 0.2) << word.text.toStdString() << " in " << file;
            }
            EXPECT_GT(words, 20) << file;
        }
    }
}

TEST(PreviewWindow, ExportsToTheChosenFileByItsExtension)
{
    QTemporaryDir dir;
    PreviewWindow window(SampleReport(2));
    DialogScript script;
    // The answer has to be queued before the action, since the dialog opens inside the trigger.
    script.answerFile(dir.filePath(QStringLiteral("slips.xlsx")));
    ActionNamed(window, QStringLiteral("导出(&E)"))->trigger();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("slips.xlsx"))).size() > 0);

    script.answerFile(dir.filePath(QStringLiteral("noextension")));
    window.exportToFile();
    EXPECT_EQ(PdfInfoField(dir.filePath(QStringLiteral("noextension.pdf")), QStringLiteral("Pages")), u"2");

    script.answerCancel();
    window.exportToFile();
    // Three file dialogs and nothing else: neither a finished export nor a cancelled one brings up
    // a message.
    EXPECT_EQ(script.kinds(), QList<DialogScript::Kind>(3, DialogScript::Kind::SaveFile));
}

TEST(PreviewWindow, TellsWhenAnExportFails)
{
    QTemporaryDir dir;
    PreviewWindow window(SampleReport(1));
    DialogScript script;
    script.answerFile(dir.filePath(QStringLiteral("missing/slip.pdf")));
    window.exportToFile();
    EXPECT_TRUE(script.lastText().startsWith(u"导出失败！"));
}

TEST(PreviewWindow, PrintsThroughThePrintDialog)
{
    QTemporaryDir dir;
    PreviewWindow window(SampleReport(2));
    window.show();

    // Cancelling the print dialog prints nothing.
    bool dialogSeen = false;
    // Scheduled before the trigger, which blocks while the dialog is open; the timer then fires in
    // the dialog's event loop and rejects it. The range of 1 to 2 shows that the dialog was set up
    // from the report's pages.
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QAbstractPrintDialog *>(QApplication::activeModalWidget())) {
            dialogSeen = dialog->minPage() == 1 && dialog->maxPage() == 2;
            dialog->reject();
        }
    });
    ActionNamed(window, QStringLiteral("打印(&P)"))->trigger();
    EXPECT_TRUE(dialogSeen);

    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // printOn takes the printer as given, without the dialog, so the test can pass one that writes
    // a PDF and count its pages.
    EXPECT_TRUE(window.printOn(printer));
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Pages")), u"2");
}

TEST(PreviewWindow, TellsWhenThePrinterRefusesTheJob)
{
    PreviewWindow window(SampleReport(1));
    QPrinter printer(QPrinter::HighResolution);
    SetUpAsSystemPrinter(printer, QStringLiteral("slips"));
    QueueRecorder queue(QStringLiteral("The printer or class does not exist."));
    DialogScript script;
    // Recorder and script must both be in place before this call. The job is handed over once, the
    // refusal makes printOn return false, and the user sees one fixed message without the queue's
    // own reason.
    EXPECT_FALSE(window.printOn(printer));
    EXPECT_EQ(queue.jobs.size(), 1);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("打印失败，请检查打印机！")});
}
