// Painting the busiest day's board, and opening the project all the way to
// a drawn board.
#include "support/benchboard.h"
#include "support/benchproject.h"

#include "board/boardcanvas.h"

#include <benchmark/benchmark.h>

namespace {

// A full paint of the board as it stands (what an expose of the whole board
// costs).
void BM_PaintBoard_Day(benchmark::State &state)
{
    const BenchBoard board(busyDayRequest());
    BoardCanvas canvas;
    QImage image;
    drawBoard(canvas, board.snapshot(), image);
    for (auto _ : state) {
        paintCanvas(canvas, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cards"] = board.snapshot().outcome.contents.cards.size();
    state.counters["pixels"] = double(image.width()) * image.height();
}
BENCHMARK(BM_PaintBoard_Day)->Unit(benchmark::kMillisecond);

// A refresh's new contents put on the canvas and painted.
void BM_PaintBoard_DayNewContents(benchmark::State &state)
{
    const BenchBoard board(busyDayRequest());
    BoardCanvas canvas;
    QImage image;
    drawBoard(canvas, board.snapshot(), image);
    for (auto _ : state) {
        canvas.setContents(board.snapshot().outcome.contents);
        paintCanvas(canvas, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cards"] = board.snapshot().outcome.contents.cards.size();
}
BENCHMARK(BM_PaintBoard_DayNewContents)->Unit(benchmark::kMillisecond);

// Opening the project to a drawn board: a new connection, the project check,
// the settings, the layout, the refresh and a full paint.
void BM_OpenToDrawnBoard(benchmark::State &state)
{
    BenchProject::get();  // made before the clock runs
    int cards = 0;
    for (auto _ : state) {
        const BenchBoard board(busyDayRequest());
        BoardCanvas canvas;
        QImage image;
        drawBoard(canvas, board.snapshot(), image);
        benchmark::DoNotOptimize(image.constBits());
        cards = int(board.snapshot().outcome.contents.cards.size());
    }
    state.counters["cards"] = cards;
}
BENCHMARK(BM_OpenToDrawnBoard)->Unit(benchmark::kMillisecond);

}  // namespace
