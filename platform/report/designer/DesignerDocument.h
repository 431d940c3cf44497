#pragma once

#include "platform/report/ReportTemplate.h"

#include <QObject>
#include <QUndoStack>
#include <functional>

// The template a designer window edits, with its undo history. Every change goes through edit():
// one call is one undo step, so a gesture (a drag, a typed value, a paste) is undone as a whole.
// An undo step keeps the whole template before and after, so undoing gives back exactly the file
// content the step started from.
namespace report {

// An object of the edited page: in a band (band >= 0) or placed on the page itself (band -1).
struct ObjectRef {
    int band = -1;
    int index = -1;
    bool operator==(const ObjectRef &) const = default;
};

class DesignerDocument : public QObject
{
    Q_OBJECT
public:
    explicit DesignerDocument(QObject *parent = nullptr);

    // A new template: one A4 portrait page with Arial, as new templates start.
    static ReportTemplate NewTemplate();

    // Loads path; a missing file starts a new template that saving will create. Returns an empty
    // text or the reason the file could not be read.
    QString open(const QString &path);
    // Writes the template to path atomically and makes path the document's file.
    QString saveAs(const QString &path);
    const QString &path() const { return m_path; }

    const ReportTemplate &reportTemplate() const { return m_template; }
    const ReportPageSpec &page() const { return m_template.pages.first(); }
    const ReportObject *object(const ObjectRef &ref) const;
    const QList<ReportObject> &objectsOf(int band) const;
    // An object's box in millimetres from the paper's top-left corner.
    QRectF objectRectMm(const ObjectRef &ref) const;
    // A band's box in millimetres from the paper's top-left corner.
    QRectF bandRectMm(int band) const;
    // The page's printable area in millimetres.
    QRectF printableRectMm() const;

    // A name no element of the template has yet: prefix followed by the lowest free number.
    QString uniqueName(const QString &prefix) const;

    // Applies change to a copy of the template and records it as one undo step named text; a
    // change that alters nothing records nothing.
    void edit(const QString &text, const std::function<void(ReportTemplate &)> &change);

    QUndoStack &undoStack() { return m_undo; }
    bool isModified() const { return !m_undo.isClean(); }

signals:
    void changed();

private:
    friend class TemplateStep;
    void replace(const ReportTemplate &templ);

    ReportTemplate m_template;
    QString m_path;
    QUndoStack m_undo;
};

// A name no element of templ has yet: prefix followed by the lowest free number.
QString UniqueName(const ReportTemplate &templ, const QString &prefix);

// What the designer calls a band kind ("主数据"...).
QString BandKindCaption(BandKind kind);

// The edited page of a template: the designer works on the first page.
ReportPageSpec &EditedPage(ReportTemplate &templ);
ReportObject &ObjectAt(ReportTemplate &templ, const ObjectRef &ref);
QList<ReportObject> &ObjectListOf(ReportTemplate &templ, int band);

} // namespace report
