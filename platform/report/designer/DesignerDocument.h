#pragma once

#include "platform/report/DataSet.h"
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
    // An empty A4 portrait page named name.
    static ReportPageSpec NewPage(const QString &name);

    // Loads path; a missing file starts a new template that saving will create. Returns an empty
    // text or the reason the file could not be read.
    QString open(const QString &path);
    // Writes the template to path atomically and makes path the document's file.
    QString saveAs(const QString &path);
    const QString &path() const { return m_path; }

    // The data sets the template prints (their fields; rows are not needed): the page is laid out
    // with one empty row of each, as the first page of a print with one line.
    void setDataSets(const QList<DataSet> &dataSets);

    const ReportTemplate &reportTemplate() const { return m_template; }
    // The page being edited: every position and edit below is on it.
    int pageIndex() const { return m_page; }
    void setPageIndex(int page);
    const ReportPageSpec &page() const { return m_template.pages.at(m_page); }
    const ReportObject *object(const ObjectRef &ref) const;
    const QList<ReportObject> &objectsOf(int band) const;
    // An object's box in millimetres from the paper's top-left corner, where it prints.
    QRectF objectRectMm(const ObjectRef &ref) const;
    // A band's box in millimetres from the paper's top-left corner: where printing places it on the
    // first page. Bands the first page leaves out follow the printed ones in their stored order.
    QRectF bandRectMm(int band) const;
    // Band tops as bandRectMm has them, in pixels below the printable area's top.
    const QList<double> &bandTopsPx() const { return m_bandTopsPx; }
    // The band whose box holds pos (millimetres on the paper); -1 for none.
    int bandAt(const QPointF &posMm) const;
    // The page's printable area in millimetres.
    QRectF printableRectMm() const;
    // How far down the page's content reaches, in millimetres: the paper, or further when the bands
    // do not fit on it.
    double contentHeightMm() const;

    // A name no element of the template has yet: prefix followed by the lowest free number.
    QString uniqueName(const QString &prefix) const;

    // Applies change to a copy of the template and records it as one undo step named text; a
    // change that alters nothing records nothing.
    void edit(const QString &text, const std::function<void(ReportTemplate &)> &change);
    // The same for a change of the edited page.
    void editPage(const QString &text, const std::function<void(ReportPageSpec &)> &change);

    QUndoStack &undoStack() { return m_undo; }
    bool isModified() const { return !m_undo.isClean(); }

signals:
    void changed();

private:
    friend class TemplateStep;
    void replace(const ReportTemplate &templ, int page);
    void layOut();

    ReportTemplate m_template;
    int m_page = 0;
    QList<DataSet> m_dataSets;
    QList<double> m_bandTopsPx;
    QString m_path;
    QUndoStack m_undo;
};

// A name no element of templ has yet: prefix followed by the lowest free number.
QString UniqueName(const ReportTemplate &templ, const QString &prefix);

// What the designer calls a band kind ("主数据"...).
QString BandKindCaption(BandKind kind);

ReportObject &ObjectAt(ReportPageSpec &page, const ObjectRef &ref);
QList<ReportObject> &ObjectListOf(ReportPageSpec &page, int band);

} // namespace report
