#pragma once

#include "platform/report/PreparedReport.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;

namespace report {

class PreviewPageView;

// Shows the pages of a prepared report as they will print, with zoom, page navigation, printing
// through the print dialog and export to a file chosen in a save dialog.
class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    enum class ZoomMode { FitWidth, FitPage, Fixed };

    explicit PreviewWindow(const PreparedReport &report, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    const PreparedReport &report() const { return m_report; }

    ZoomMode zoomMode() const { return m_zoomMode; }
    // Scale of the page on screen: 1.0 shows it at its real size.
    double zoom() const { return m_zoom; }
    void setZoomMode(ZoomMode mode);
    void setZoom(double factor);
    void zoomIn();
    void zoomOut();

    int pageCount() const { return int(m_report.pages.size()); }
    // 0-based.
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int index);
    // "n/m" as the navigator shows it; "0/0" without pages.
    QString pageText() const;

    // Asks for printer, copies and pages in the print dialog and prints.
    void print();
    // Prints on printer as set up; a failure is told in a message box.
    bool printOn(QPrinter &printer);
    // Asks for a file in a save dialog and exports to it; the type follows the file's extension.
    void exportToFile();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildUi();
    void applyZoom();
    void updateNavigator();
    void zoomChosen(int index);

    PreparedReport m_report;
    ZoomMode m_zoomMode = ZoomMode::FitWidth;
    double m_zoom = 1.0;
    int m_currentPage = 0;

    QScrollArea *m_scrollArea = nullptr;
    PreviewPageView *m_pageView = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QAction *m_firstAction = nullptr;
    QAction *m_previousAction = nullptr;
    QAction *m_nextAction = nullptr;
    QAction *m_lastAction = nullptr;
};

// Shows report in a modal preview window.
void ShowPreview(const PreparedReport &report, QWidget *parent = nullptr);

} // namespace report
