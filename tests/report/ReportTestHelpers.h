/*
 * Builds report objects and bands for tests, and reads prepared pages and saved XML back into
 * forms that compare directly. Memo and MakeBand fill plain structs, Texts and FindText look
 * through a page's item variants, and Elements flattens a document so that two files can be
 * checked with one equality.
 */
#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>

// Small builders and finders shared by the report tests.
namespace reporttest {

inline report::ReportObject Memo(const QString &name, const QRectF &geometryPx, const QString &text)
{
    report::ReportObject o;
    o.kind = report::ObjectKind::Memo;
    o.className = QStringLiteral("TfrxMemoView");
    o.name = name;
    o.geometry = geometryPx;
    o.text = text;
    return o;
}

inline report::Band MakeBand(report::BandKind kind, const QString &name, double topPx, double heightPx,
                             const QString &dataSet = QString())
{
    report::Band b;
    b.kind = kind;
    b.name = name;
    b.geometry = QRectF(0, topPx, 700, heightPx);
    b.dataSetName = dataSet;
    return b;
}

// Every text item of a page, in drawing order.
inline QStringList Texts(const report::PreparedPage &page)
{
    QStringList out;
    for (const report::Item &item : page.items) {
        if (const auto *t = std::get_if<report::TextItem>(&item))
            out << t->text;
    }
    return out;
}

// First exact match, or nullptr. The pointer leads into page.items, so the page must outlive it
// unmodified.
inline const report::TextItem *FindText(const report::PreparedPage &page, const QString &text)
{
    for (const report::Item &item : page.items) {
        if (const auto *t = std::get_if<report::TextItem>(&item); t && t->text == text)
            return t;
    }
    return nullptr;
}

// Each element in document order with its attributes, for comparing what a save kept.
inline QList<QPair<QString, report::AttributeList>> Elements(const QByteArray &data)
{
    QList<QPair<QString, report::AttributeList>> out;
    QXmlStreamReader reader(data);
    // Malformed XML also ends the loop, leaving the elements read up to the error.
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        report::AttributeList attrs;
        for (const auto &a : reader.attributes())
            attrs.append({a.qualifiedName().toString(), a.value().toString()});
        // Attribute order carries no meaning in XML, so sorting keeps a reordered save equal to
        // its source.
        std::sort(attrs.begin(), attrs.end());
        out.append({reader.name().toString(), attrs});
    }
    return out;
}

inline QString FixtureDir()
{
    return QStringLiteral(PAYLUMO_SOURCE_DIR "/../shared/fixtures/fr3");
}

} // namespace reporttest
