// Re-analysis on the large project: regrouping the busiest day's board by a
// text field (Kiv4, twenty distinct values) and drawing the regrouped board,
// beside the bare SQLite work it cannot do without: emptying tblFlip and one
// INSERT of the field's distinct values, ranked, over every card (into the
// stored table in a write transaction, and into a temporary one as the
// program does), and the program's regrouping without the board.
#include "support/benchboard.h"
#include "support/benchproject.h"

#include "board/boardcanvas.h"
#include "board/reanalyse.h"
#include "store/projectdatabase.h"

#include <QImage>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

const QString Field = QStringLiteral("Kiv4");

void BM_BareGroupInsert_Kiv4(benchmark::State &state)
{
    ProjectDatabase db(BenchProject::get().path);
    int values = 0;
    for (auto _ : state) {
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        db.exec(QStringLiteral("DELETE FROM tblFlip"));
        db.exec(QStringLiteral("INSERT INTO tblFlip (flipfield, rank) SELECT Kiv4, row_number() OVER (ORDER BY Kiv4)"
                               " FROM (SELECT DISTINCT Kiv4 FROM tblKivCards WHERE Removed = 0)"));
        db.exec(QStringLiteral("COMMIT"));
        values = db.scalar(QStringLiteral("SELECT count(*) FROM tblFlip")).toInt();
    }
    state.counters["panels"] = values;
}

// The same regrouping as bare SQL on a connection's own temporary tblFlip, as
// the program does it: emptied, then the distinct values inserted, ranked.
void BM_BareDistinctRegroup_Kiv4(benchmark::State &state)
{
    ProjectDatabase db(BenchProject::get().path);
    db.exec(QStringLiteral("CREATE TEMP TABLE tblFlip (Flip_Id INTEGER PRIMARY KEY, flipfield, rank INTEGER)"));
    int values = 0;
    for (auto _ : state) {
        db.exec(QStringLiteral("DELETE FROM temp.tblFlip"));
        db.exec(QStringLiteral("INSERT INTO temp.tblFlip (flipfield, rank) SELECT Kiv4, row_number() OVER (ORDER BY Kiv4)"
                               " FROM (SELECT DISTINCT Kiv4 FROM tblKivCards WHERE Removed = 0)"));
        values = db.scalar(QStringLiteral("SELECT count(*) FROM temp.tblFlip")).toInt();
    }
    state.counters["panels"] = values;
}

// The program's regrouping alone, without the board's refresh and drawing.
void BM_Regroup_Kiv4(benchmark::State &state)
{
    ProjectDatabase db(BenchProject::get().path);
    int values = 0;
    for (auto _ : state)
        values = int(ReanalyseBoard::regroup(db, Field, false).size());
    state.counters["panels"] = values;
}

// The busiest day's board, loaded as the command line loads it, then
// re-analysed by the field and drawn whole, again and again.
class FlipBench : public ReanalyseBoard::Board {
public:
    FlipBench() : context(settings.store(), dialogs)
    {
        context.useProject(BenchProject::get().path);
        snapshot = BoardSnapshotMaker(context).make(busyDayRequest());
    }

    bool refreshBoard() override
    {
        snapshot.outcome = BoardRefresher(context).refresh(snapshot.date, snapshot.layout.geometry.panelCount(),
                                                           snapshot.layout.geometry.slotCount());
        return true;
    }
    int panelCount() const override { return snapshot.layout.geometry.panelCount(); }
    void setHeading(int panel, const QString &heading) override { snapshot.layout.headings[panel - 1] = heading; }

    bool reanalyseAndDraw()
    {
        context.document.setFlipMode(false);
        context.document.setFlipField(Field);
        const bool regrouped = ReanalyseBoard(context, *this).run() == ReanalyseBoard::Result::Regrouped;
        drawBoard(canvas, snapshot, image);
        return regrouped;
    }

    ScratchSettings settings;
    CollectingDialogs dialogs;
    AppContext context;
    BoardSnapshot snapshot;
    BoardCanvas canvas;
    QImage image;
};

// Every re-analysis after the first of the run: no pause.
void BM_ReanalyseAndDraw_Kiv4(benchmark::State &state)
{
    FlipBench bench;
    bench.context.document.flipPaused = true;
    bool regrouped = false;
    for (auto _ : state)
        regrouped = bench.reanalyseAndDraw();
    if (!regrouped)
        state.SkipWithError("the re-analysis was refused or failed");
    state.counters["placed"] = bench.snapshot.outcome.contents.cards.size();
    state.counters["messages"] = bench.dialogs.messages().size();
}

// The first re-analysis of a run, with its two-second pause.
void BM_ReanalyseAndDraw_FirstWithPause(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<FlipBench>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(bench->reanalyseAndDraw());
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_BareGroupInsert_Kiv4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDistinctRegroup_Kiv4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Regroup_Kiv4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReanalyseAndDraw_Kiv4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReanalyseAndDraw_FirstWithPause)->Unit(benchmark::kMillisecond)->Iterations(1);
