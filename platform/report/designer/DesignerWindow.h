#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/designer/DesignerSources.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;
class QSplitter;

// The report designer: a modal window over one template file, with the page at true scale, the
// data tree, the property panel and a tool bar for inserting, arranging, previewing and saving.
namespace report {

class DesignerCanvas;
class DesignerDocument;
class FieldTree;
class PropertyPanel;

class DesignerWindow : public QDialog
{
    Q_OBJECT
public:
    DesignerWindow(const DesignerSources &sources, QWidget *parent = nullptr);
    ~DesignerWindow() override;

    // Opens path (a missing file starts a new A4 portrait template with Arial) and sizes the window
    // to show its page within the screen. Returns an empty text or why the file could not be read.
    QString open(const QString &path);
    // What the title bar names the template by (a print style's name); empty: the file's name.
    void setTemplateTitle(const QString &title);

    DesignerDocument *document() const { return m_doc; }
    DesignerCanvas *canvas() const { return m_canvas; }
    PropertyPanel *properties() const { return m_panel; }
    FieldTree *fieldTree() const { return m_tree; }
    // Whether the template was written to a file while the window was open.
    bool saved() const { return m_saved; }

    // Saves to the template's file; false when the operator declined or writing failed (told).
    bool save();
    bool saveAs();
    // Lays out the template over the data sets as the preview shows it; empty text or the reason.
    QString prepare(PreparedReport &out) const;
    void preview();

    void copy();
    void cut();
    void paste();
    void selectAll();
    void addBand(BandKind kind);
    void removeBand();
    void setZoomChoice(int index);
    // Undo and redo keep the same objects selected; text being typed is taken over first.
    void undo();
    void redo();
    // The pages of the template: shown one at a time, added after the last (with the paper of the
    // page on show) and deleted (never the last one left).
    void showPage(int page);
    void addPage();
    void removePage();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildUi();
    void fitToScreen();
    void updateTitle();
    void updatePages();
    void updateStatus();
    // Writes the template to path and makes it the window's file; a failure is told.
    bool writeTo(const QString &path);
    // Objects whose expressions do not evaluate, one line each.
    QStringList expressionProblems() const;

    DesignerSources m_sources;
    DesignerDocument *m_doc = nullptr;
    DesignerCanvas *m_canvas = nullptr;
    PropertyPanel *m_panel = nullptr;
    FieldTree *m_tree = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSplitter *m_split = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QComboBox *m_gridBox = nullptr;
    QComboBox *m_pageBox = nullptr;
    QString m_templateTitle;
    QLabel *m_status = nullptr;
    bool m_saved = false;
};

// Opens the designer modally on path, its title naming the template by title; a file that cannot
// be read is told and nothing opens. Returns whether the template was saved.
bool DesignTemplate(const QString &path, const QString &title, const DesignerSources &sources, QWidget *parent = nullptr);

} // namespace report
