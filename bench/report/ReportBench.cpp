// Preparing and exporting 1,000 five-line slips merged into one PDF through the report engine,
// against QPdfWriter drawing the same texts, lines and boxes at the same places by hand.
#include "core/print/PrintFields.h"
#include "core/print/ReportModule.h"
#include "platform/report/Export.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kSlips = 1000;
constexpr int kLinesPerSlip = 5;

const QStringList kHeaderFields = PrintFieldAliases(PrintMasterFieldList());
const QStringList kLineFields = PrintFieldAliases(PrintDetailFieldList());

double g_engineSeconds = 0;
double g_bareSeconds = 0;

db::MemTable Header(int slip)
{
    db::MemTable table;
    for (const QString &field : kHeaderFields)
        table.addField(field);
    QVariantList row = {QDate(2024, 5, 6), QStringLiteral("FK2024%1").arg(slip, 6, 10, QLatin1Char('0')), "王开单",
                        QStringLiteral("上海浦江建材有限公司%1").arg(slip), "中国工商银行上海分行", "6222021001023456789",
                        "", "张主管", "李会计", "赵付款", "钱业务", "采购部", "银行转账", "材料款", 12345.6 + slip, 15.0,
                        "壹万贰仟叁佰肆拾伍元陆角", "", "", "2024", "05", "06", 0};
    for (const char *digit : {"", "", "", "", "", "", "¥", "1", "2", "3", "4", "5", "6", "0"})
        row.append(QString::fromUtf8(digit));
    table.loadRows({row});
    return table;
}

db::MemTable Lines(int slip)
{
    db::MemTable table;
    for (const QString &field : kLineFields)
        table.addField(field);
    QList<QVariantList> rows;
    for (int i = 1; i <= kLinesPerSlip; ++i) {
        QVariantList row = {QStringLiteral("SP%1").arg(i), QStringLiteral("付款项目%1-%2").arg(slip).arg(i), "标准", "批",
                            3.0, 823.04, 2469.12, "说明", "银行转账", "", "", "", "", "", ""};
        for (int d = 0; d < 14; ++d)
            row.append(QString());
        rows.append(row);
    }
    table.loadRows(rows);
    return table;
}

struct SlipTables
{
    db::MemTable header;
    db::MemTable lines;
};

// The slips' tables stand for what the program reads from the data file; they are made once, so that
// the engine's timing holds its own work only, as the hand-drawn side's does.
const std::vector<SlipTables> &Slips()
{
    static const std::vector<SlipTables> slips = [] {
        std::vector<SlipTables> made;
        made.reserve(kSlips);
        for (int slip = 0; slip < kSlips; ++slip)
            made.push_back({Header(slip), Lines(slip)});
        return made;
    }();
    return slips;
}

void PrepareSlips(report::Report &report, int slips)
{
    RegisterReportFunctions(report);
    report.load(QStringLiteral(PAYLUMO_RESOURCES_DIR "/Print_bak/Sample_Payment_Y.fr3"));
    report.setLiteralText(QStringLiteral("Title"), QStringLiteral("上海东方实业有限公司付款单"));
    for (int slip = 0; slip < slips; ++slip) {
        SetPrintDataSets(report, Slips()[slip].header, Slips()[slip].lines);
        report.prepare(slip > 0);
    }
}

// The engine's pages, prepared once outside the timings for the hand-drawn side to copy.
report::PreparedReport PreparedSlips(int slips)
{
    report::Report report;
    PrepareSlips(report, slips);
    return report.prepared();
}

void EnginePrepareAndExport(benchmark::State &state)
{
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        report::Report report;
        PrepareSlips(report, kSlips);
        const QString failure =
            report::ExportReport(report.prepared(), report::ExportFormat::Pdf, dir.filePath(QStringLiteral("engine.pdf")));
        if (!failure.isEmpty())
            state.SkipWithError(failure.toUtf8().constData());
        pages += int(report.prepared().pages.size());
    }
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}

// The export alone, over pages prepared beforehand: tells preparing and drawing apart.
void EngineExportOnly(benchmark::State &state)
{
    const report::PreparedReport prepared = PreparedSlips(kSlips);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        const QString failure =
            report::ExportReport(prepared, report::ExportFormat::Pdf, dir.filePath(QStringLiteral("export.pdf")));
        if (!failure.isEmpty())
            state.SkipWithError(failure.toUtf8().constData());
        pages += int(prepared.pages.size());
    }
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}

// Draws every page with QPdfWriter alone: the same texts with the same fonts and flags, lines and
// boxes at the same places, without the engine.
void DrawBare(const report::PreparedReport &prepared, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QSizeF(241, 140), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF());
    const double mm = writer.resolution() / 25.4;
    QPainter painter(&writer);
    for (int p = 0; p < prepared.pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const report::Item &item : prepared.pages[p].items) {
            if (const auto *text = std::get_if<report::TextItem>(&item)) {
                painter.setFont(text->font);
                painter.setPen(text->color);
                const QRectF r = text->rectMm;
                painter.drawText(QRectF(r.x() * mm, r.y() * mm, r.width() * mm, r.height() * mm),
                                 int(text->alignment) | (text->wordWrap ? Qt::TextWordWrap : 0), text->text);
            } else if (const auto *line = std::get_if<report::LineItem>(&item)) {
                painter.setPen(QPen(line->pen.color, line->pen.widthMm * mm));
                painter.drawLine(line->fromMm * mm, line->toMm * mm);
            } else if (const auto *box = std::get_if<report::RectItem>(&item)) {
                painter.setPen(QPen(box->pen.color, box->pen.widthMm * mm));
                const QRectF r = box->rectMm;
                painter.drawRect(QRectF(r.x() * mm, r.y() * mm, r.width() * mm, r.height() * mm));
            }
        }
    }
    painter.end();
}

void BarePdfWriter(benchmark::State &state)
{
    const report::PreparedReport prepared = PreparedSlips(kSlips);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        DrawBare(prepared, dir.filePath(QStringLiteral("bare.pdf")));
        pages += int(prepared.pages.size());
    }
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}

// Font files, font engines and the PDF writer's first-use costs are paid once for the process.
// Paid here, before any timing, by both sides alike, so neither the first benchmark nor the engine
// carries them.
void WarmUp()
{
    const report::PreparedReport prepared = PreparedSlips(20);
    QTemporaryDir dir;
    const QString failure =
        report::ExportReport(prepared, report::ExportFormat::Pdf, dir.filePath(QStringLiteral("warm-engine.pdf")));
    if (!failure.isEmpty())
        std::fprintf(stderr, "warm-up export failed: %s\n", qPrintable(failure));
    DrawBare(prepared, dir.filePath(QStringLiteral("warm-bare.pdf")));
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            if (run.benchmark_name().find("EnginePrepareAndExport") != std::string::npos)
                g_engineSeconds = seconds;
            else if (run.benchmark_name().find("BarePdfWriter") != std::string::npos)
                g_bareSeconds = seconds;
        }
    }
};

} // namespace

// One run of either side spreads by a third on a busy machine; the ratio is of the medians of five.
BENCHMARK(EnginePrepareAndExport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(EngineExportOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BarePdfWriter)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    WarmUp();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_engineSeconds > 0 && g_bareSeconds > 0)
        std::printf("engine / bare drawing: %.2f (engine %.0f pages/s, bare %.0f pages/s)\n",
                    g_engineSeconds / g_bareSeconds, kSlips / g_engineSeconds, kSlips / g_bareSeconds);
    benchmark::Shutdown();
    return 0;
}
