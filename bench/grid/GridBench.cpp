// A DataGrid showing a table of 100,000 rows x 20 columns: fill and first paint, scrolling from top
// to bottom, memory per cell; the same steps on a bare QTableView over the table model give the
// ratio of what the grid adds. Targets: fill + first paint at most 1.2 times the bare view's (the
// grid also sums its footers), under 200 bytes per cell.

#include "bench/support/GuiBenchMain.h"
#include "platform/db/MemTable.h"
#include "platform/db/MemTableModel.h"
#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int RowCount = 100000;
constexpr int ColumnCount = 20;

// Resident memory of the process in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLongLong() * 4096 : 0;
}

// Five integers, eight short texts, five amounts and two dates per row, as a bill list holds them.
db::FieldType typeOf(int column)
{
    if (column < 5)
        return db::FieldType::Integer;
    if (column < 13)
        return db::FieldType::Text;
    if (column < 18)
        return db::FieldType::Float;
    return db::FieldType::Date;
}

QList<QVariantList> makeRows()
{
    QList<QVariantList> rows;
    rows.reserve(RowCount);
    const QDate start(2024, 1, 1);
    for (int r = 0; r < RowCount; ++r) {
        QVariantList row;
        row.reserve(ColumnCount);
        for (int c = 0; c < ColumnCount; ++c) {
            switch (typeOf(c)) {
            case db::FieldType::Integer:
                row << r * 7 + c;
                break;
            case db::FieldType::Text:
                row << QStringLiteral("FK%1-%2").arg(r, 6, 10, QLatin1Char('0')).arg(c);
                break;
            case db::FieldType::Float:
                row << (r % 1000) * 1.25 + c;
                break;
            default:
                row << start.addDays(r % 365);
                break;
            }
        }
        rows << row;
    }
    return rows;
}

void addFields(db::MemTable &table)
{
    for (int c = 0; c < ColumnCount; ++c)
        table.addField(QStringLiteral("f%1").arg(c), typeOf(c));
}

QList<grid::GridColumn> gridColumns()
{
    QList<grid::GridColumn> columns;
    for (int c = 0; c < ColumnCount; ++c) {
        grid::GridColumn column;
        column.field = QStringLiteral("f%1").arg(c);
        column.caption = QStringLiteral("列%1").arg(c);
        column.width = 90;
        if (typeOf(c) == db::FieldType::Float) {
            column.editor = grid::EditorKind::Currency;
            column.displayFormat = QStringLiteral("#,##0.00");
            column.footerSummary = {grid::SummaryKind::Sum, grid::SummaryPosition::Footer, {}};
        }
        columns << column;
    }
    columns[0].footerSummary = {grid::SummaryKind::Count, grid::SummaryPosition::Footer, QStringLiteral("合计")};
    return columns;
}

// CPU seconds of the calling thread. Both sides load and paint on this one thread, and its CPU time
// stays fair to both on a machine that other work keeps busy, where wall time does not.
// Shows grid over table with the benchmark's columns, laid out once.
void showGrid(grid::DataGrid &grid, db::MemTable &table)
{
    grid.setColumns(gridColumns());
    grid.resize(1200, 700);
    grid.setTable(&table);
    grid.show();
    QApplication::processEvents();
}

// Shows the bare table view over model at the grid's size, laid out once.
void showBareView(QTableView &view, db::MemTableModel &model)
{
    view.setModel(&model);
    view.resize(1200, 700);
    view.show();
    QApplication::processEvents();
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// The rows as a worker hands them over: loaded into a table of its own.
db::MemTable loadedTable()
{
    db::MemTable loaded;
    addFields(loaded);
    loaded.loadRows(makeRows());
    return loaded;
}

// CPU seconds to fill a shown grid's table with the loaded rows, by assignment as the list windows
// take a worker's table, and paint it the first time.
double fillAndPaintGrid(const db::MemTable &loaded)
{
    db::MemTable table;
    addFields(table);
    grid::DataGrid grid;
    showGrid(grid, table);
    const double start = threadSeconds();
    table = loaded;
    grid.repaint();
    grid.view()->viewport()->repaint();
    const double seconds = threadSeconds() - start;
    benchmark::DoNotOptimize(grid.footerText(13));
    return seconds;
}

// The same on a bare table view over the table model.
double fillAndPaintBare(const db::MemTable &loaded)
{
    db::MemTable table;
    addFields(table);
    db::MemTableModel model(&table);
    QTableView view;
    showBareView(view, model);
    const double start = threadSeconds();
    table = loaded;
    view.repaint();
    view.viewport()->repaint();
    return threadSeconds() - start;
}

void BM_DataGridFillAndFirstPaint(benchmark::State &state)
{
    const db::MemTable loaded = loadedTable();
    for (auto _ : state)
        state.SetIterationTime(fillAndPaintGrid(loaded));
}
BENCHMARK(BM_DataGridFillAndFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareTableViewFillAndFirstPaint(benchmark::State &state)
{
    const db::MemTable loaded = loadedTable();
    for (auto _ : state)
        state.SetIterationTime(fillAndPaintBare(loaded));
}
BENCHMARK(BM_BareTableViewFillAndFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs both sides in turn, so that a busy machine slows them alike, and compares their medians.
void printFillRatio()
{
    const db::MemTable loaded = loadedTable();
    std::vector<double> grid;
    std::vector<double> bare;
    for (int i = 0; i < 7; ++i) {
        grid.push_back(fillAndPaintGrid(loaded));
        bare.push_back(fillAndPaintBare(loaded));
    }
    const double gridMedian = median(grid);
    const double bareMedian = median(bare);
    const double ratio = gridMedian / bareMedian;
    std::printf("fill + first paint of %d x %d (CPU time, median of 7): DataGrid %.1f ms, bare QTableView %.1f ms, "
                "ratio %.2f (target <= 1.2: %s)\n",
                RowCount, ColumnCount, gridMedian * 1000, bareMedian * 1000, ratio, ratio <= 1.2 ? "met" : "NOT met");
}

// Scrolls from the top to the bottom in 500 even steps, painting each.
template <typename View>
void scrollThrough(View &view, QAbstractScrollArea *area)
{
    QScrollBar *bar = area->verticalScrollBar();
    const int steps = 500;
    for (int i = 0; i <= steps; ++i) {
        bar->setValue(int(qint64(bar->maximum()) * i / steps));
        view.repaint();
        area->viewport()->repaint();
    }
}

void BM_DataGridScrollTopToBottom(benchmark::State &state)
{
    db::MemTable table;
    addFields(table);
    table.loadRows(makeRows());
    grid::DataGrid grid;
    showGrid(grid, table);
    for (auto _ : state)
        scrollThrough(grid, grid.view());
    state.counters["ms_per_step"] = benchmark::Counter(double(state.iterations()) * 501,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DataGridScrollTopToBottom)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_BareTableViewScrollTopToBottom(benchmark::State &state)
{
    db::MemTable table;
    addFields(table);
    table.loadRows(makeRows());
    db::MemTableModel model(&table);
    QTableView view;
    showBareView(view, model);
    for (auto _ : state)
        scrollThrough(view, &view);
}
BENCHMARK(BM_BareTableViewScrollTopToBottom)->Unit(benchmark::kMillisecond)->Iterations(2);

// Memory of the table and of the grid showing it, per cell and per row.
void printMemory()
{
    const qint64 before = residentBytes();
    auto table = std::make_unique<db::MemTable>();
    addFields(*table);
    table->loadRows(makeRows());
    const qint64 withTable = residentBytes();
    auto grid = std::make_unique<grid::DataGrid>();
    grid->setColumns(gridColumns());
    grid->resize(1200, 700);
    grid->setTable(table.get());
    grid->show();
    QApplication::processEvents();
    grid->repaint();
    const qint64 withGrid = residentBytes();
    const double cells = double(RowCount) * ColumnCount;
    std::printf("memory: table %.1f bytes/cell, grid adds %.1f bytes/cell, total %.1f bytes/cell "
                "(%.0f bytes/row; target < 200 bytes/cell)\n",
                (withTable - before) / cells, (withGrid - withTable) / cells, (withGrid - before) / cells,
                (withGrid - before) / double(RowCount));
}

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv, [] {
        printMemory();
        printFillRatio();
    });
}
