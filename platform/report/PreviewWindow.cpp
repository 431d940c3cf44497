/*
 * Shows a prepared report one page at a time in a modal dialog, with zooming, page navigation,
 * printing and export. Page changes go through setCurrentPage, which clamps the index, hands the
 * page to the view and refreshes the zoom and the buttons. Zoom changes end in applyZoom, which
 * turns the mode or the fixed factor into the view's scale and brings the zoom box into line.
 * Printing and export work from the whole report, not from the page on screen.
 */
#include "platform/report/PreviewWindow.h"
#include "platform/report/Export.h"
#include "platform/report/PreviewPageView.h"
#include "platform/report/PrintReport.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

namespace {

// Zoom steps of the zoom box and of zooming in and out, in percent.
const QList<int> kZoomSteps = {25, 50, 75, 100, 125, 150, 200, 300, 400};
// Positions in the zoom box: the two fitting modes come first, then the steps of kZoomSteps in
// order. With the first step at index 2, index 5 is 100 %. buildUi must add the items in this
// order.
constexpr int kFitWidthItem = 0;
constexpr int kFitPageItem = 1;
constexpr int kFirstStepItem = 2;
// Limits for the zoom factor, where 1.0 is 100 %. They are wider than the steps because fitting a
// very large or small page can call for a factor outside them.
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;

const char kExportFilter[] =
    "PDF 文件 (*.pdf *.PDF);;JPEG 图片 (*.jpg *.JPG *.jpeg);;PNG 图片 (*.png *.PNG);;BMP 图片 (*.bmp *.BMP);;"
    "GIF 图片 (*.gif *.GIF);;TIFF 图片 (*.tif *.TIF *.tiff);;Excel 97-2003 工作簿 (*.xls *.XLS);;"
    "Excel 工作簿 (*.xlsx *.XLSX)";

} // namespace

PreviewWindow::PreviewWindow(const PreparedReport &report, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
{
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The widgets must exist before the calls below, which use the page view, the zoom box and the
    // navigation actions. The page is chosen before the mode because fitting measures the current
    // page.
    buildUi();
    resize(1000, 720);
    setCurrentPage(0);
    setZoomMode(ZoomMode::FitWidth);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::buildUi()
{
    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    QAction *printAction = toolBar->addAction(QIcon::fromTheme(QStringLiteral("document-print")),
                                              QStringLiteral("打印(&P)"), this, &PreviewWindow::print);
    printAction->setShortcut(QKeySequence::Print);
    toolBar->addAction(QIcon::fromTheme(QStringLiteral("document-save-as")), QStringLiteral("导出(&E)"), this,
                       &PreviewWindow::exportToFile);
    toolBar->addSeparator();

    m_zoomBox = new QComboBox(toolBar);
    m_zoomBox->addItem(QStringLiteral("页宽"));
    m_zoomBox->addItem(QStringLiteral("整页"));
    for (int step : kZoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(step));
    m_zoomBox->setToolTip(QStringLiteral("显示比例"));
    toolBar->addWidget(m_zoomBox);
    // activated is emitted when the user picks an entry, even the one already selected, so
    // choosing page width again fits the page anew.
    connect(m_zoomBox, &QComboBox::activated, this, &PreviewWindow::zoomChosen);
    toolBar->addAction(QIcon::fromTheme(QStringLiteral("zoom-in")), QStringLiteral("放大"), this,
                       &PreviewWindow::zoomIn);
    toolBar->addAction(QIcon::fromTheme(QStringLiteral("zoom-out")), QStringLiteral("缩小"), this,
                       &PreviewWindow::zoomOut);
    toolBar->addSeparator();

    m_firstAction = toolBar->addAction(QIcon::fromTheme(QStringLiteral("go-first")), QStringLiteral("首页"), this,
                                       [this] { setCurrentPage(0); });
    // The neighbouring index needs no check here, since setCurrentPage clamps it.
    m_previousAction = toolBar->addAction(QIcon::fromTheme(QStringLiteral("go-previous")), QStringLiteral("上一页"),
                                          this, [this] { setCurrentPage(m_currentPage - 1); });
    m_pageLabel = new QLabel(toolBar);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_pageLabel->setMinimumWidth(60);
    toolBar->addWidget(m_pageLabel);
    m_nextAction = toolBar->addAction(QIcon::fromTheme(QStringLiteral("go-next")), QStringLiteral("下一页"), this,
                                      [this] { setCurrentPage(m_currentPage + 1); });
    m_lastAction = toolBar->addAction(QIcon::fromTheme(QStringLiteral("go-last")), QStringLiteral("末页"), this,
                                      [this] { setCurrentPage(pageCount() - 1); });
    toolBar->addSeparator();
    toolBar->addAction(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("关闭(&C)"), this,
                       &QDialog::reject);

    // Created without a parent because setWidget hands ownership to the scroll area. The scroll
    // area does not resize the view, so the view's own size, which follows page and scale, decides
    // when scroll bars appear.
    m_pageView = new PreviewPageView;
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setWidget(m_pageView);
    m_scrollArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scrollArea->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_scrollArea, 1);
}

// Keeps the mode rather than just a factor, so the fit can be worked out again when the window or
// the page changes.
void PreviewWindow::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    applyZoom();
}

// A given factor ends any fitting mode, so later resizing leaves the zoom alone.
void PreviewWindow::setZoom(double factor)
{
    m_zoomMode = ZoomMode::Fixed;
    m_zoom = std::clamp(factor, kMinZoom, kMaxZoom);
    applyZoom();
}

// Moves to the next larger step, starting from the zoom in effect even when fitting produced it:
// 113 % goes to 125 %. Rounding to whole percent first keeps a value a hair below a step from
// selecting that same step again.
void PreviewWindow::zoomIn()
{
    const int percent = qRound(m_zoom * 100);
    for (int step : kZoomSteps) {
        if (step > percent) {
            setZoom(step / 100.0);
            return;
        }
    }
    setZoom(kZoomSteps.last() / 100.0);
}

// The steps are ascending, so walking them backwards finds the nearest smaller one: 113 % goes to
// 100 %.
void PreviewWindow::zoomOut()
{
    const int percent = qRound(m_zoom * 100);
    for (auto it = kZoomSteps.crbegin(); it != kZoomSteps.crend(); ++it) {
        if (*it < percent) {
            setZoom(*it / 100.0);
            return;
        }
    }
    setZoom(kZoomSteps.first() / 100.0);
}

void PreviewWindow::zoomChosen(int index)
{
    if (index == kFitWidthItem)
        setZoomMode(ZoomMode::FitWidth);
    else if (index == kFitPageItem)
        setZoomMode(ZoomMode::FitPage);
    else if (index >= kFirstStepItem)
        setZoom(kZoomSteps.at(index - kFirstStepItem) / 100.0);
}

// Recomputes the factor in the fitting modes and applies it to the view in every mode. It runs
// after a change of mode, factor or page, and on resizing while a fitting mode is active.
void PreviewWindow::applyZoom()
{
    const double screenDotsPerMm = logicalDpiX() / 25.4;
    if (m_zoomMode != ZoomMode::Fixed && m_currentPage < pageCount()) {
        const QSizeF paper = m_report.pages.at(m_currentPage).paperMm;
        // maximumViewportSize is the room without scroll bars. The vertical bar's width is
        // subtracted whether or not it is showing; otherwise its appearance would change the fit,
        // which could in turn hide it again.
        const QSize room = m_scrollArea->maximumViewportSize()
                           - QSize(2 * PreviewPageView::kDeskMargin + m_scrollArea->verticalScrollBar()->sizeHint().width(),
                                   2 * PreviewPageView::kDeskMargin);
        // A page without a usable size would divide by zero, so the previous factor stays in
        // force.
        if (paper.width() > 0 && paper.height() > 0) {
            // At 96 dpi a 210 mm page is about 793.7 pixels wide at 100 %, so 900 pixels of room
            // give a factor of about 1.134.
            const double widthZoom = room.width() / (paper.width() * screenDotsPerMm);
            const double heightZoom = room.height() / (paper.height() * screenDotsPerMm);
            // Fitting the whole page takes the smaller factor, so that neither side overflows.
            const double fit = m_zoomMode == ZoomMode::FitWidth ? widthZoom : std::min(widthZoom, heightZoom);
            m_zoom = std::clamp(fit, kMinZoom, kMaxZoom);
        }
    }
    m_pageView->setDotsPerMm(m_zoom * screenDotsPerMm);

    // The box only mirrors the state here; blocking its signals keeps the update from being taken
    // for a choice.
    const QSignalBlocker block(m_zoomBox);
    if (m_zoomMode == ZoomMode::FitWidth) {
        m_zoomBox->setCurrentIndex(kFitWidthItem);
    } else if (m_zoomMode == ZoomMode::FitPage) {
        m_zoomBox->setCurrentIndex(kFitPageItem);
    } else {
        const int step = kZoomSteps.indexOf(qRound(m_zoom * 100));
        // A fixed zoom that is not one of the steps leaves the box without a selection.
        m_zoomBox->setCurrentIndex(step >= 0 ? kFirstStepItem + step : -1);
    }
}

void PreviewWindow::setCurrentPage(int index)
{
    // Any index is accepted: below the first page gives page 0, beyond the end gives the last
    // page. An empty report keeps index 0 and shows no page.
    m_currentPage = pageCount() == 0 ? 0 : std::clamp(index, 0, pageCount() - 1);
    // The view keeps this pointer and paints from it later, so the report's page list must not
    // change while the window shows it.
    m_pageView->setPage(pageCount() == 0 ? nullptr : &m_report.pages.at(m_currentPage));
    m_scrollArea->verticalScrollBar()->setValue(0);
    applyZoom();  // pages may differ in size
    updateNavigator();
}

QString PreviewWindow::pageText() const
{
    return pageCount() == 0 ? QStringLiteral("0/0") : QStringLiteral("%1/%2").arg(m_currentPage + 1).arg(pageCount());
}

void PreviewWindow::updateNavigator()
{
    m_pageLabel->setText(pageText());
    const bool notFirst = m_currentPage > 0;
    // Written as an addition so that an empty report, with index 0 and count 0, disables all four
    // actions.
    const bool notLast = m_currentPage + 1 < pageCount();
    m_firstAction->setEnabled(notFirst);
    m_previousAction->setEnabled(notFirst);
    m_nextAction->setEnabled(notLast);
    m_lastAction->setEnabled(notLast);
}

void PreviewWindow::print()
{
    if (pageCount() == 0)
        return;
    // The dialog writes the user's choices into this printer object, which is then passed on for
    // the actual printing.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setMinMax(1, pageCount());
    // No printing to a file here: its chooser is Qt's stock file dialog, which reads the files it
    // lists (releasing the database's locks on its data files), and the printer would then write
    // straight over whatever file was named. Files are written by "导出", through the program's own
    // dialog and a temporary file.
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printOn(printer);
}

// Reports a failure to the user itself, so callers need not show another message.
bool PreviewWindow::printOn(QPrinter &printer)
{
    if (PrintReport(printer, m_report))
        return true;
    ShowInfoBox(QStringLiteral("打印失败，请检查打印机！"));
    return false;
}

void PreviewWindow::exportToFile()
{
    if (pageCount() == 0)
        return;
    QString path = ChooseSaveFile(this, QStringLiteral("导出"), QDir::home().filePath(QStringLiteral("报表.pdf")),
                                  QString::fromUtf8(kExportFilter));
    // An empty path means that no file was chosen, so nothing is written and no message appears.
    if (path.isEmpty())
        return;
    std::optional<ExportFormat> format = ExportFormatForPath(path);
    // A name whose format is not recognised is exported as PDF, with the extension added to the
    // path.
    if (!format) {
        format = ExportFormat::Pdf;
        path += ExportFileExtension(*format);
    }
    // An empty result means success; otherwise the text is the reason shown to the user.
    const QString failure = ExportReport(m_report, *format, path);
    if (!failure.isEmpty())
        ShowInfoBox(QStringLiteral("导出失败！详细信息：") + failure);
}

void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A fixed zoom does not depend on the window's size, so only the fitting modes are recomputed.
    if (m_zoomMode != ZoomMode::Fixed)
        applyZoom();
}

void PreviewWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(m_currentPage + 1);
        return;
    case Qt::Key_PageUp:
        setCurrentPage(m_currentPage - 1);
        return;
    case Qt::Key_Home:
        // Home and End change the page only together with Ctrl. Without it they reach the base
        // class like other unhandled keys, which is also how Escape still closes the dialog.
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(pageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void ShowPreview(const PreparedReport &report, QWidget *parent)
{
    PreviewWindow window(report, parent);
    // Blocks until the window is closed, so report has to stay alive only for the duration of this
    // call.
    window.exec();
}

} // namespace report
