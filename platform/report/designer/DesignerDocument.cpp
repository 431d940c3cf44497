/*
 * Keeps the edited template and works out where its bands stand on the paper. edit() runs a change
 * on a copy and pushes both versions as one step; the push itself calls redo(), which goes through
 * replace() to swap the template, lay it out again and emit changed(). layOut() lets the report
 * engine prepare a cut-down copy of the page and records the band tops, which the millimetre
 * functions then turn into boxes. Everything is measured on the page at m_page, so the template
 * must hold at least one page.
 */
#include "platform/report/designer/DesignerDocument.h"

#include "platform/report/ReportEngine.h"

#include <QFileInfo>
#include <QUndoCommand>
#include <algorithm>

namespace report {

class TemplateStep : public QUndoCommand
{
public:
    // The page index is read here, when the step is made, so a later undo returns to this page
    // even if another one is on show by then.
    TemplateStep(DesignerDocument *doc, const QString &text, ReportTemplate before, ReportTemplate after)
        : QUndoCommand(text), m_doc(doc), m_page(doc->pageIndex()), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    // Undone or redone, a step shows the page it changed.
    void undo() override { m_doc->replace(m_before, m_page); }
    // QUndoStack::push() calls this at once, so it also makes the change the first time; edit()
    // must not touch m_template itself.
    void redo() override { m_doc->replace(m_after, m_page); }

private:
    DesignerDocument *m_doc;
    int m_page;
    ReportTemplate m_before;
    ReportTemplate m_after;
};

// No layout is run yet, so m_bandTopsPx starts empty and bandRectMm() would fall back to stored
// tops.
DesignerDocument::DesignerDocument(QObject *parent)
    : QObject(parent), m_template(NewTemplate())
{
}

ReportTemplate DesignerDocument::NewTemplate()
{
    ReportTemplate templ;
    templ.pages.append(NewPage(QStringLiteral("Page1")));
    return templ;
}

ReportPageSpec DesignerDocument::NewPage(const QString &name)
{
    ReportPageSpec page;
    page.name = name;
    return page;
}

// Loads into a local template first, so a file that cannot be read leaves the document, its path
// and its history as they were.
QString DesignerDocument::open(const QString &path)
{
    ReportTemplate templ = NewTemplate();
    if (QFileInfo::exists(path)) {
        if (QString error = LoadTemplate(path, templ); !error.isEmpty())
            return error;
        // page() indexes the list without a check, so a file that holds no page gets an empty one.
        if (templ.pages.isEmpty())
            templ.pages.append(NewTemplate().pages.first());
    }
    m_path = path;
    // The history goes before the new content arrives: its steps hold whole templates of the
    // former file. The load calls replace() directly and so is not a step that can be undone.
    m_undo.clear();
    replace(templ, 0);
    return QString();
}

QString DesignerDocument::saveAs(const QString &path)
{
    if (QString error = SaveTemplate(path, m_template); !error.isEmpty())
        return error;
    // The path is set before setClean(), because cleanChanged may be emitted there and its
    // listeners read the path. After a failed write neither is touched, and the document stays
    // modified.
    m_path = path;
    m_undo.setClean();
    return QString();
}

void DesignerDocument::setDataSets(const QList<DataSet> &dataSets)
{
    m_dataSets = dataSets;
    layOut();
    emit changed();
}

void DesignerDocument::setPageIndex(int page)
{
    if (page < 0 || page >= m_template.pages.size() || page == m_page)
        return;
    m_page = page;
    layOut();
    emit changed();
}

const QList<ReportObject> &DesignerDocument::objectsOf(int band) const
{
    // The reference points into the current template, so it must not be kept across an edit, an
    // undo or a load.
    return band < 0 ? page().objects : page().bands.at(band).objects;
}

const ReportObject *DesignerDocument::object(const ObjectRef &ref) const
{
    if (ref.band >= page().bands.size() || ref.index < 0)
        return nullptr;
    const QList<ReportObject> &list = objectsOf(ref.band);
    return ref.index < list.size() ? &list.at(ref.index) : nullptr;
}

QRectF DesignerDocument::printableRectMm() const
{
    const ReportPageSpec &p = page();
    const QSizeF paper = p.paperMm();
    return QRectF(p.leftMarginMm, p.topMarginMm, paper.width() - p.leftMarginMm - p.rightMarginMm,
                  paper.height() - p.topMarginMm - p.bottomMarginMm);
}

QRectF DesignerDocument::bandRectMm(int band) const
{
    const QRectF area = printableRectMm();
    const QRectF g = page().bands.at(band).geometry;
    // The height comes from the file but the width is that of the printable area. The stored top
    // counts only where the layout has no entry for the band.
    return QRectF(area.left() + PxToMm(g.left()), area.top() + PxToMm(m_bandTopsPx.value(band, g.top())), area.width(),
                  PxToMm(g.height()));
}

int DesignerDocument::bandAt(const QPointF &posMm) const
{
    for (qsizetype b = 0; b < page().bands.size(); ++b) {
        // Where boxes overlap, the first band in list order wins.
        const QRectF r = bandRectMm(int(b));
        // A band's top edge belongs to it, its bottom edge to the band below.
        if (posMm.y() >= r.top() && posMm.y() < r.bottom() && posMm.x() >= r.left() && posMm.x() <= r.right())
            return int(b);
    }
    return -1;
}

double DesignerDocument::contentHeightMm() const
{
    double bottom = page().paperMm().height();
    // Bands count with the bottom margin below them: on paper 297 mm high, a band ending at 300
    // with a margin of 10 gives 310, while one ending at 200 leaves 297.
    for (qsizetype b = 0; b < page().bands.size(); ++b)
        bottom = qMax(bottom, bandRectMm(int(b)).bottom() + page().bottomMarginMm);
    return bottom;
}

QRectF DesignerDocument::objectRectMm(const ObjectRef &ref) const
{
    const ReportObject *o = object(ref);
    if (!o)
        return QRectF();
    // Stored geometry is relative: to the band for its objects, and to the corner of the printable
    // area, not of the paper, for objects on the page itself.
    const QPointF origin = ref.band < 0 ? printableRectMm().topLeft() : bandRectMm(ref.band).topLeft();
    const QRectF g = o->geometry;
    return QRectF(origin.x() + PxToMm(g.left()), origin.y() + PxToMm(g.top()), PxToMm(g.width()), PxToMm(g.height()));
}

void DesignerDocument::layOut()
{
    const ReportPageSpec &spec = page();
    // Where bands go depends on their heights only: the copy keeps the objects of the bands that
    // grow with their text and drops the rest, so laying out stays cheap on every change.
    ReportPageSpec copy = spec;
    copy.objects.clear();
    QSet<QString> named;
    for (Band &b : copy.bands) {
        if (!b.stretched)
            b.objects.clear();
        // A data band bound to no data set is laid out as a single row, whatever count the
        // template stores.
        const bool data = b.kind == BandKind::MasterData || b.kind == BandKind::DetailData;
        if (data && b.dataSetName.isEmpty())
            b.rowCount = 1;
        if (!b.dataSetName.isEmpty())
            named.insert(b.dataSetName.toCaseFolded());
    }
    ReportTemplate single;
    single.pages.append(copy);
    Report report;
    report.setReportTemplate(single);
    for (DataSet ds : m_dataSets) {
        named.remove(ds.name.toCaseFolded());
        // One row of empty values, one for each field. ds is a copy, so the rows in m_dataSets
        // stay as they are.
        ds.rows = {QVariantList(ds.fields.size())};
        report.setDataSet(ds);
    }
    for (const QString &name : std::as_const(named)) {
        const Band &b = *std::find_if(copy.bands.cbegin(), copy.bands.cend(),
                                      [&](const Band &x) { return x.dataSetName.toCaseFolded() == name; });
        report.setDataSet(DataSet{b.dataSetName, {}, {QVariantList()}});
    }

    // -1 marks a band not placed yet. If prepare() fails, all bands keep it and are simply stacked
    // from the top by the code below.
    m_bandTopsPx = QList<double>(spec.bands.size(), -1);
    double bottomPx = 0;
    if (report.prepare().isEmpty() && !report.prepared().pages.isEmpty()) {
        for (const BandPlacement &placed : report.prepared().pages.first().bands) {
            // A band can be placed several times on a page; its first placement counts.
            if (placed.band < 0 || placed.band >= m_bandTopsPx.size() || m_bandTopsPx.at(placed.band) >= 0)
                continue;
            m_bandTopsPx[placed.band] = MmToPx(placed.topMm - spec.topMarginMm);
            // The page footer is left out, so that bands not printed follow the content: with a
            // title from 0 to 50 px and a footer at 1000, they start at 50.
            if (spec.bands.at(placed.band).kind != BandKind::PageFooter)
                bottomPx = qMax(bottomPx, m_bandTopsPx.at(placed.band) + spec.bands.at(placed.band).geometry.height());
        }
    }
    // Bands the first page does not print (hidden, empty, later pages only) are still edited:
    // they follow below the printed ones, in the order of their stored tops.
    QList<int> rest;
    for (int b = 0; b < spec.bands.size(); ++b) {
        if (m_bandTopsPx.at(b) < 0)
            rest << b;
    }
    std::stable_sort(rest.begin(), rest.end(),
                     [&](int a, int b) { return spec.bands.at(a).geometry.top() < spec.bands.at(b).geometry.top(); });
    for (int b : rest) {
        // With bottomPx at 50 and two bands left, 20 and 30 px high, their tops become 50 and 70.
        m_bandTopsPx[b] = bottomPx;
        bottomPx += spec.bands.at(b).geometry.height();
    }
}

QString DesignerDocument::uniqueName(const QString &prefix) const
{
    return UniqueName(m_template, prefix);
}

void DesignerDocument::editPage(const QString &text, const std::function<void(ReportPageSpec &)> &change)
{
    const int index = m_page;
    edit(text, [&](ReportTemplate &t) { change(t.pages[index]); });
}

void DesignerDocument::edit(const QString &text, const std::function<void(ReportTemplate &)> &change)
{
    ReportTemplate after = m_template;
    change(after);
    // Comparing whole templates keeps empty steps out of the history, and so keeps the document
    // from being marked modified by them.
    if (after == m_template)
        return;
    m_undo.push(new TemplateStep(this, text, m_template, std::move(after)));
}

void DesignerDocument::replace(const ReportTemplate &templ, int page)
{
    // Order matters: the layout needs the new template and a valid page index, and listeners of
    // changed() read the band tops straight away.
    m_template = templ;
    // An undo may take away the page being edited.
    m_page = qBound(0, page, int(m_template.pages.size()) - 1);
    layOut();
    emit changed();
}

QString BandKindCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("报表标题");
    case BandKind::PageHeader: return QStringLiteral("页眉");
    case BandKind::Header: return QStringLiteral("表头");
    case BandKind::MasterData: return QStringLiteral("主数据");
    case BandKind::DetailData: return QStringLiteral("明细数据");
    case BandKind::Footer: return QStringLiteral("表尾");
    case BandKind::ReportSummary: return QStringLiteral("报表汇总");
    case BandKind::PageFooter: return QStringLiteral("页脚");
    case BandKind::GroupHeader: return QStringLiteral("分组头");
    case BandKind::GroupFooter: return QStringLiteral("分组尾");
    case BandKind::Child: return QStringLiteral("子带");
    }
    return QString();
}

QString UniqueName(const ReportTemplate &templ, const QString &prefix)
{
    // Pages, bands and objects share one pool of names, compared with case.
    QSet<QString> used;
    for (const ReportPageSpec &p : templ.pages) {
        used.insert(p.name);
        for (const ReportObject &o : p.objects)
            used.insert(o.name);
        for (const Band &b : p.bands) {
            used.insert(b.name);
            for (const ReportObject &o : b.objects)
                used.insert(o.name);
        }
    }
    // With Memo1 and Memo3 taken, the prefix Memo gives Memo2.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!used.contains(name))
            return name;
    }
}

QList<ReportObject> &ObjectListOf(ReportPageSpec &page, int band)
{
    return band < 0 ? page.objects : page.bands[band].objects;
}

// Neither index is checked; the reference holds only until the list changes.
ReportObject &ObjectAt(ReportPageSpec &page, const ObjectRef &ref)
{
    return ObjectListOf(page, ref.band)[ref.index];
}

} // namespace report
