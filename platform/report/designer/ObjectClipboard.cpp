/*
 * Passes objects through the clipboard by wrapping them in a template of one page and one band,
 * then serialising it. Reading unwraps the same nesting, so both functions must agree on it.
 */
#include "platform/report/designer/ObjectClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace report {

namespace {

const QString kObjectsMime = QStringLiteral("application/x-report-objects");

} // namespace

void CopyObjectsToClipboard(const QList<ReportObject> &objects)
{
    ReportTemplate holder;
    ReportPageSpec page;
    Band band;
    band.name = QStringLiteral("Clipboard");
    band.objects = objects;
    page.bands.append(band);
    holder.pages.append(page);
    auto *data = new QMimeData;
    data->setData(kObjectsMime, TemplateToData(holder));
    // The clipboard takes ownership of data.
    QGuiApplication::clipboard()->setMimeData(data);
}

QList<ReportObject> ObjectsFromClipboard()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(kObjectsMime))
        return {};
    // The clipboard may hold anything another program put there: it is read like any template file.
    ReportTemplate holder;
    // A non-empty result is a load error; the page and band tests guard the first() calls below.
    if (!LoadTemplateFromData(data->data(kObjectsMime), holder).isEmpty() || holder.pages.isEmpty()
        || holder.pages.first().bands.isEmpty())
        return {};
    return holder.pages.first().bands.first().objects;
}

} // namespace report
