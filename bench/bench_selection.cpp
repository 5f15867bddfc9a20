// The board's selection and placement on the large project, beside the bare
// SQLite query that returns the same rows: the busiest day, and its week.
//
// Two bare queries per view: the columns a board needs to place and show its
// cards (the baseline the refresh is held to), and every column, as the
// board's SQL texts of old ask for them.
#include "support/benchboard.h"
#include "support/benchproject.h"

#include "store/sqlvalue.h"
#include "store/projectdatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

namespace {

const QString BoardColumns = QStringLiteral(
    "Kiv_Ref, Owning_Panel, Kiv_Start, Start_Time, End_Time, Colour, Completed, Y_Coord, Kiv3, Kiv4, Kiv5, Kiv6");
const QString EveryColumn = QStringLiteral("*");

const QString DaySelection = QStringLiteral(
    "FROM tblKivCards WHERE Kiv_Start = ? AND Removed = 0 ORDER BY Owning_Panel, Kiv_Start, Kiv_Ref");
const QString WeekSelection = QStringLiteral(
    "FROM tblKivCards WHERE Kiv_Start >= ? AND Kiv_Start <= ? AND Removed = 0 ORDER BY Owning_Panel, Kiv_Ref");

QVariantList dayValues(const BenchProject &project) { return {SqlValue::date(project.busyDay)}; }
QVariantList weekValues(const BenchProject &project)
{
    return {SqlValue::date(project.weekStart), SqlValue::date(project.weekEnd)};
}

// Runs the query and reads every value of every row.
int readEveryValue(QSqlQuery query)
{
    const int columns = query.record().count();
    int rows = 0;
    while (query.next()) {
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(query.value(column));
        ++rows;
    }
    return rows;
}

void bareQuery(benchmark::State &state, const QString &columns, const QString &selection,
               QVariantList (*values)(const BenchProject &))
{
    const BenchProject &project = BenchProject::get();
    ProjectDatabase db(project.path);
    const QString sql = QStringLiteral("SELECT ") + columns + QLatin1Char(' ') + selection;
    int rows = 0;
    for (auto _ : state)
        rows = readEveryValue(db.exec(sql, values(project)));
    state.counters["cards"] = rows;
}

// RefreshBoard as the refresh timer runs it: select, read, place.
void refreshRepeatedly(benchmark::State &state, const QString &periodView)
{
    BenchBoard board(busyDayRequest(periodView));
    RefreshOutcome outcome;
    for (auto _ : state) {
        outcome = board.refresh();
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["placed"] = outcome.contents.cards.size();
    state.counters["messages"] = board.dialogs().messages().size();
}

void BM_BareQuery_Day(benchmark::State &state) { bareQuery(state, BoardColumns, DaySelection, dayValues); }
void BM_BareQuery_DayEveryColumn(benchmark::State &state) { bareQuery(state, EveryColumn, DaySelection, dayValues); }
void BM_BoardRefresh_Day(benchmark::State &state) { refreshRepeatedly(state, PeriodView::None); }
BENCHMARK(BM_BareQuery_Day)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQuery_DayEveryColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardRefresh_Day)->Unit(benchmark::kMillisecond);

// A week holds more cards than the panels' slots: placement stops at the
// first full panel and the slot calculation speaks (once; it stays quiet
// until the project is opened again).
void BM_BareQuery_Week(benchmark::State &state) { bareQuery(state, BoardColumns, WeekSelection, weekValues); }
void BM_BareQuery_WeekEveryColumn(benchmark::State &state) { bareQuery(state, EveryColumn, WeekSelection, weekValues); }
void BM_BoardRefresh_Week(benchmark::State &state) { refreshRepeatedly(state, PeriodView::Week); }
BENCHMARK(BM_BareQuery_Week)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQuery_WeekEveryColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardRefresh_Week)->Unit(benchmark::kMillisecond);

}  // namespace
