#include "platform/report/designer/DesignerDocument.h"

#include <QFileInfo>
#include <QUndoCommand>

namespace report {

class TemplateStep : public QUndoCommand
{
public:
    TemplateStep(DesignerDocument *doc, const QString &text, ReportTemplate before, ReportTemplate after)
        : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { m_doc->replace(m_before); }
    void redo() override { m_doc->replace(m_after); }

private:
    DesignerDocument *m_doc;
    ReportTemplate m_before;
    ReportTemplate m_after;
};

DesignerDocument::DesignerDocument(QObject *parent)
    : QObject(parent), m_template(NewTemplate())
{
}

ReportTemplate DesignerDocument::NewTemplate()
{
    ReportTemplate templ;
    ReportPageSpec page;
    page.name = QStringLiteral("Page1");
    templ.pages.append(page);
    return templ;
}

QString DesignerDocument::open(const QString &path)
{
    ReportTemplate templ = NewTemplate();
    if (QFileInfo::exists(path)) {
        if (QString error = LoadTemplate(path, templ); !error.isEmpty())
            return error;
        if (templ.pages.isEmpty())
            templ.pages.append(NewTemplate().pages.first());
    }
    m_path = path;
    m_undo.clear();
    replace(templ);
    return QString();
}

QString DesignerDocument::saveAs(const QString &path)
{
    if (QString error = SaveTemplate(path, m_template); !error.isEmpty())
        return error;
    m_path = path;
    m_undo.setClean();
    return QString();
}

const QList<ReportObject> &DesignerDocument::objectsOf(int band) const
{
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
    return QRectF(area.left() + PxToMm(g.left()), area.top() + PxToMm(g.top()), area.width(), PxToMm(g.height()));
}

QRectF DesignerDocument::objectRectMm(const ObjectRef &ref) const
{
    const ReportObject *o = object(ref);
    if (!o)
        return QRectF();
    const QPointF origin = ref.band < 0 ? printableRectMm().topLeft() : bandRectMm(ref.band).topLeft();
    const QRectF g = o->geometry;
    return QRectF(origin.x() + PxToMm(g.left()), origin.y() + PxToMm(g.top()), PxToMm(g.width()), PxToMm(g.height()));
}

QString DesignerDocument::uniqueName(const QString &prefix) const
{
    return UniqueName(m_template, prefix);
}

void DesignerDocument::edit(const QString &text, const std::function<void(ReportTemplate &)> &change)
{
    ReportTemplate after = m_template;
    change(after);
    if (after == m_template)
        return;
    m_undo.push(new TemplateStep(this, text, m_template, std::move(after)));
}

void DesignerDocument::replace(const ReportTemplate &templ)
{
    m_template = templ;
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
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!used.contains(name))
            return name;
    }
}

ReportPageSpec &EditedPage(ReportTemplate &templ)
{
    return templ.pages.first();
}

QList<ReportObject> &ObjectListOf(ReportTemplate &templ, int band)
{
    ReportPageSpec &p = EditedPage(templ);
    return band < 0 ? p.objects : p.bands[band].objects;
}

ReportObject &ObjectAt(ReportTemplate &templ, const ObjectRef &ref)
{
    return ObjectListOf(templ, ref.band)[ref.index];
}

} // namespace report
