// Repainting the designer's page: ten repaints of the shipped slip template with an A4 300-dpi scan
// behind it against the same without the scan (target: at most twice), and one step of dragging an
// object on a template of 200 objects, moved and repainted (target: 16 ms, one frame).
#include "core/print/ReportDesign.h"
#include "platform/report/ReportTemplateXml.h"
#include "platform/report/TemplateAttributes.h"
#include "platform/report/designer/BackPicture.h"
#include "platform/report/designer/DesignerCanvas.h"
#include "platform/report/designer/DesignerDocument.h"
#include "platform/report/designer/DesignerWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace report;

namespace {

constexpr int kRepaints = 10;

// Each holds seconds per iteration: a batch of kRepaints for the first two, one mouse step for the
// drag. The library may run a benchmark several times to settle its iteration count, and the last
// run's value stays. Zero tells main that the benchmark did not run.
double g_plainSeconds = 0;
double g_scanSeconds = 0;
double g_dragSeconds = 0;

QTemporaryDir &Folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::unique_ptr<DesignerWindow> OpenShippedTemplate()
{
    const QString path = Folder().filePath(QStringLiteral("Sample_Payment_Y.fr3"));
    // QFile::copy does not overwrite, and this function runs once for every Repaint call, so an
    // earlier copy has to go first.
    QFile::remove(path);
    QFile::copy(QStringLiteral(PAYLUMO_RESOURCES_DIR "/Print_bak/Sample_Payment_Y.fr3"), path);
    // The copy takes over the permissions of its source, which may be read-only.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto window = std::make_unique<DesignerWindow>(PrintDesignerSources());
    window->open(path);
    window->show();
    // A fixed zoom gives both sides the same scale; it is set before the callers size their
    // picture from the canvas.
    window->canvas()->setZoom(1);
    return window;
}

// A scanned A4 form at 300 dpi: boxes and rules as a form has them, stored as PNG like a loaded scan.
QString A4Scan()
{
    // A4 is 210 x 297 mm, and 210 / 25.4 * 300 gives 2480 pixels, 297 / 25.4 * 300 gives 3508.
    QImage scan(2480, 3508, QImage::Format_RGB32);
    scan.fill(Qt::white);
    QPainter p(&scan);
    p.setPen(QPen(Qt::black, 4));
    // 26 rules from y = 200 to y = 3200, where the uprights also end; the 8 uprights stand from x
    // = 150 to x = 2320.
    for (int y = 200; y < 3300; y += 120)
        p.drawLine(150, y, 2330, y);
    for (int x = 150; x < 2400; x += 310)
        p.drawLine(x, 200, x, 3200);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    scan.save(&buffer, "PNG");
    return xml::EncodePictureData(bytes);
}

void Repaint(benchmark::State &state, bool withScan)
{
    // A new window for each run, so a scan added by one run is not there in the next.
    auto window = OpenShippedTemplate();
    if (withScan) {
        const QString scan = A4Scan();
        window->document()->editPage(QStringLiteral("背景图片"), [&](ReportPageSpec &page) {
            page.attributes.append({kBackPictureData, scan});
            page.attributes.append({kBackPictureDpi, QStringLiteral("300")});
        });
    }
    DesignerCanvas *canvas = window->canvas();
    // Painted as the screen's backing store is: the whole page into one picture.
    QImage screen(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    canvas->render(&screen); // the window as opened, before it is repainted
    // Timed apart from the library's own clock so that main can compare the two results
    // afterwards. It starts after the first render, which leaves one-time preparation out.
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        for (int i = 0; i < kRepaints; ++i)
            canvas->render(&screen);
    }
    (withScan ? g_scanSeconds : g_plainSeconds) = timer.nsecsElapsed() / 1e9 / double(state.iterations());
}

void RepaintWithoutScan(benchmark::State &state) { Repaint(state, false); }
void RepaintWithA4Scan(benchmark::State &state) { Repaint(state, true); }

// One step of a drag: the mouse moves a pixel and the page is drawn again.
void DragOnTwoHundredObjects(benchmark::State &state)
{
    auto window = std::make_unique<DesignerWindow>(PrintDesignerSources());
    window->open(Folder().filePath(QStringLiteral("many.fr3")));
    window->addBand(BandKind::MasterData);
    window->document()->editPage(QStringLiteral("对象"), [](ReportPageSpec &page) {
        // Relies on the band added just above; without it there would be no element 0.
        Band &band = page.bands[0];
        // High enough for all 25 rows of objects: the last begins at 5 + 24 * 9.5 = 233 mm and
        // ends at 241 mm.
        band.geometry.setHeight(MmToPx(250));
        for (int i = 0; i < 200; ++i) {
            ReportObject o = DefaultObject(ObjectKind::Memo);
            o.name = QStringLiteral("Memo%1").arg(i + 1);
            o.text = QStringLiteral("[frxDBDataset1.\"收款单位\"] 第%1项").arg(i + 1);
            o.frame.left = o.frame.right = o.frame.top = o.frame.bottom = true;
            // Eight objects to a row, 1 mm apart across and 1.5 mm down; i / 8 is an integer
            // division that gives the row. Object 100 falls in column 4, row 12, at 97 mm from the
            // left and 119 mm from the top.
            o.geometry = QRectF(MmToPx(5 + (i % 8) * 23), MmToPx(5 + (i / 8) * 9.5), MmToPx(22), MmToPx(8));
            band.objects.append(o);
        }
    });
    window->show();
    DesignerCanvas *canvas = window->canvas();
    canvas->setZoom(1);
    // Band 0, object 100: one from the middle of the 200, with neighbours on all sides.
    canvas->setSelection({{0, 100}});
    // Depends on the zoom set above, since the centre is converted from millimetres to widget
    // pixels. The centre keeps the press away from the object's edges.
    const QPointF start = canvas->toWidget(window->document()->objectRectMm({0, 100}).center());
    QMouseEvent press(QEvent::MouseButtonPress, start, canvas->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &press);
    QImage screen(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        // The offset sweeps 40 pixels across, then drops one line: step 39 is (39, 0), step 40 is
        // (0, 1), and step 800 is back at (0, 0). However many iterations run, the mouse stays
        // within 39 x 19 pixels of the start.
        const QPointF at = start + QPointF(step % 40, (step / 40) % 20);
        ++step;
        // In Qt a move names no changed button and lists the left one as held, which is what makes
        // it a drag.
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &move);
        canvas->render(&screen);
    }
    g_dragSeconds = timer.nsecsElapsed() / 1e9 / double(state.iterations());
    // Ends the drag that the press began, after the time has been taken.
    QMouseEvent release(QEvent::MouseButtonRelease, start, canvas->mapToGlobal(start), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(canvas, &release);
}

} // namespace

BENCHMARK(RepaintWithoutScan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RepaintWithA4Scan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DragOnTwoHundredObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // Must happen before QApplication, which picks its platform when constructed. A value already
    // set is kept, so the benchmark can also run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // A filter may have left out one side, and the ratio needs both. 30 ms against 20 ms prints
    // 1.50.
    if (g_plainSeconds > 0 && g_scanSeconds > 0)
        std::printf("%d repaints with an A4 300-dpi scan / without: %.2f (target at most 2; %.1f ms against %.1f ms)\n",
                    kRepaints, g_scanSeconds / g_plainSeconds, g_scanSeconds * 1000, g_plainSeconds * 1000);
    if (g_dragSeconds > 0)
        std::printf("one drag step on 200 objects: %.2f ms (target at most 16 ms)\n", g_dragSeconds * 1000);
    benchmark::Shutdown();
    return 0;
}
