/*
 * Opens a designer window on a temporary copy of a template and gives tests the means to look into
 * it. The lookups by name or text search the document's page at the time of the call, so a ref or
 * index from them is good only until objects or bands move. centreOf builds on find to turn a name
 * into a point on the canvas. fileBytes and loaded read from disk instead, so they show what was
 * saved and not what is open.
 */
#pragma once

#include "core/print/ReportDesign.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/designer/DesignerCanvas.h"
#include "platform/report/designer/DesignerDocument.h"
#include "platform/report/designer/DesignerWindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A designer window open on a copy of the shipped slip template in a temporary folder, with the
// print data sets and functions the program hands it.
class DesignerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs without a
        // window.
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Sample_Payment_Y.fr3"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PAYLUMO_SOURCE_DIR "/resources/Print_bak/Sample_Payment_Y.fr3"), m_path));
        // QFile::copy carries the source's permissions over, so a copy from a read-only source
        // tree could not be saved to.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        m_window = openWindow(m_path);
    }

    // The caller owns the window. ASSERT works only in functions returning void, so a failed open
    // is recorded and the window is still returned.
    std::unique_ptr<report::DesignerWindow> openWindow(const QString &path)
    {
        auto window = std::make_unique<report::DesignerWindow>(PrintDesignerSources());
        EXPECT_EQ(window->open(path), QString());
        window->show();
        return window;
    }

    // A file that cannot be opened gives the same empty result as an empty file.
    QByteArray fileBytes(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    report::ReportTemplate loaded(const QString &path) const
    {
        report::ReportTemplate t;
        EXPECT_EQ(report::LoadTemplate(path, t), QString());
        return t;
    }

    // Where an object is, and the widget point at its centre.
    report::ObjectRef find(const QString &name) const
    {
        // Bands are searched before the page's own objects, which get band -1; if a name occurs
        // twice, the first one found wins.
        const report::ReportPageSpec &page = m_window->document()->page();
        for (int b = 0; b < page.bands.size(); ++b) {
            for (int i = 0; i < page.bands.at(b).objects.size(); ++i) {
                if (page.bands.at(b).objects.at(i).name == name)
                    return {b, i};
            }
        }
        for (int i = 0; i < page.objects.size(); ++i) {
            if (page.objects.at(i).name == name)
                return {-1, i};
        }
        return {};
    }
    // The name of the first object showing text.
    QString nameOfText(const QString &text) const
    {
        // Looks only at objects in bands, not at those placed on the page itself, and the whole
        // text must match.
        const report::ReportPageSpec &page = m_window->document()->page();
        for (const report::Band &b : page.bands) {
            for (const report::ReportObject &o : b.objects) {
                if (o.text == text)
                    return o.name;
            }
        }
        return QString();
    }
    QPoint centreOf(const QString &name) const
    {
        // The document measures in millimetres, so the canvas has to convert the centre before it
        // is rounded to whole pixels. The name must exist, because the result of find is used
        // unchecked.
        return canvas()->toWidget(m_window->document()->objectRectMm(find(name)).center()).toPoint();
    }
    int bandIndex(const QString &name) const
    {
        const auto &bands = m_window->document()->page().bands;
        for (int b = 0; b < bands.size(); ++b) {
            if (bands.at(b).name == name)
                return b;
        }
        return -1;
    }
    report::DesignerCanvas *canvas() const { return m_window->canvas(); }

    QTemporaryDir m_dir;
    QString m_path;
    // Declared after m_dir, so the window is destroyed while the folder with its open file still
    // exists.
    std::unique_ptr<report::DesignerWindow> m_window;
};
