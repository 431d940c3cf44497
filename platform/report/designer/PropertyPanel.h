#pragma once

#include "platform/report/TemplateAttributes.h"
#include "platform/report/designer/DesignerSources.h"

#include <QWidget>
#include <functional>

class QFormLayout;
class QLabel;
class QPlainTextEdit;

// The properties of the selected objects, of the current band or of the page, one row per entry of
// the report engine's attribute table for that kind: positions and sizes typed in millimetres, font
// size in points, choices, colours, frame sides, the text with its expressions checked as it is
// typed and the display format with a sample. Each change is one undo step and applies to every
// selected object.
namespace report {

class DesignerCanvas;
class DesignerDocument;

class PropertyPanel : public QWidget
{
    Q_OBJECT
public:
    PropertyPanel(DesignerDocument *doc, DesignerCanvas *canvas, const DesignerSources &sources, QWidget *parent = nullptr);

    // The editor of an attribute by its file name ("Left", "Text"...), when the panel shows it.
    QWidget *editor(const QString &attributeName) const;
    // The memo text editor, into which the data tree inserts fields and functions; null when none.
    QPlainTextEdit *textEditor() const { return m_textEditor; }
    // Why the text being typed does not evaluate; empty when it does.
    QString textProblem() const;
    // Inserts text at the cursor of the text editor and takes it over; false without a text editor.
    bool insertIntoText(const QString &text);
    // Takes over the text being typed (done when the editor is left; saving and previewing call it).
    void commitText();
    // Whether the text editor holds typing not taken over yet.
    bool hasUncommittedText() const;

signals:
    void textEdited();

private:
    void rebuild();
    void refresh();
    template<typename T>
    void addRows(const AttributeTable<T> &table, const std::function<const T *()> &current,
                 const std::function<void(const AttributeDef<T> &, const QString &)> &apply);
    void addBackPictureRow();
    void setObjectAttribute(const QString &name, const QString &value);

    DesignerDocument *m_doc;
    DesignerCanvas *m_canvas;
    const DesignerSources &m_sources;
    QFormLayout *m_form = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_body = nullptr;
    QPlainTextEdit *m_textEditor = nullptr;
    QLabel *m_textCheck = nullptr;
    std::function<void()> m_commitText;
    std::function<bool()> m_hasUncommittedText;
    QHash<QString, QWidget *> m_editors;
    QList<std::function<void()>> m_refreshers;
    QString m_subject; // what the rows were built for; a change of values only refreshes them
};

} // namespace report
