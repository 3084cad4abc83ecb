// A full redraw of a graph with every row of the sample table filled: what a resize, a
// change of window state or Re-Draw costs at the largest recording.
#include "graph_canvas.h"
#include "graph_figure.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace velmora {
namespace {

SampleTable &fullTable()
{
    static SampleTable table = [] {
        SampleTable t;
        for (int r = 1; r <= SampleTable::Rows; ++r) {
            t.set(r, SampleTable::XError, float(std::sin(r * 0.05) * 1.2 + std::sin(r * 1.7) * 0.4));
            t.set(r, SampleTable::YError, float(std::cos(r * 0.03) * 0.9));
            t.set(r, SampleTable::Sequence, float(1 + r / 4000));
            t.set(r, SampleTable::MinuteMark, r % 30 == 0 ? float(r / 30) : 0.0f);
        }
        return t;
    }();
    return table;
}

/// Clear, set-up and replay of 15000 rows onto a canvas of the graph window's start-up size.
void redraw(benchmark::State &state, GraphScale settings)
{
    const SampleTable &table = fullTable();
    GraphCanvas canvas(Qt::white, Qt::black, QFont());
    canvas.resize(QSize(792, 240));
    for (auto _ : state) {
        canvas.clear();
        canvas.setScale(setUpScale(settings));
        drawGraphFrame(canvas, settings.width);
        drawStoredRows(canvas, table, Graph::X, settings.start, SampleTable::Rows);
        benchmark::DoNotOptimize(canvas.image().constBits());
    }
    state.SetItemsProcessed(state.iterations() * (SampleTable::Rows - 1));
}

/// Every row on screen: the graph width covers the whole table.
void BM_FullRedrawWholeTable(benchmark::State &state) { redraw(state, GraphScale{15000, 2, 1}); }
/// The start-up scale: most rows fall right of the window and are clipped.
void BM_FullRedrawStartUpScale(benchmark::State &state) { redraw(state, GraphScale{}); }
/// The last 300 rows on screen, the rows before them left of the window.
void BM_FullRedrawLatestRows(benchmark::State &state) { redraw(state, GraphScale{15000, 2, 14700}); }

BENCHMARK(BM_FullRedrawWholeTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRedrawStartUpScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRedrawLatestRows)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmora

int main(int argc, char **argv)
{
    // Text needs fonts, fonts need an application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
