// The bulk card writer on the large project, beside the bare SQLite work it
// needs: a change of one column on every card of a panel, and 10,000 new
// cards. Both sides write with the word index's triggers in place, as every
// project has them once it has been searched. Every run is rolled back, so the
// cached project stays as it was.
#include "support/bareinsert.h"
#include "support/benchproject.h"

#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/orgsettings.h"
#include "store/projectdatabase.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

constexpr int Panel = 7;
constexpr int NewCards = 10'000;

CardRecord sampleCard(int i)
{
    CardRecord card;
    card.owningPanel = 1 + i % BenchProject::Panels;
    card.kivStart = card.kivEnd = BenchProject::lastDay().addDays(-(i % 30));
    card.startTime = QTime(9, 0);
    card.endTime = QTime(10, 30);
    card.text(3) = QStringLiteral("Job %1").arg(i);
    card.text(4) = QStringLiteral("O'Brien & Co");
    card.colour = 0x00FF80FF;
    card.userId = QStringLiteral("bench");
    return card;
}

void BM_BatchWriter_UpdatePanel(benchmark::State &state)
{
    ProjectDatabase db(BenchProject::indexedPath());
    int rows = 0;
    for (auto _ : state) {
        CardWriter writer(db, CardHistory::Kind::Update);
        rows = writer.updateWhere({{QStringLiteral("Kiv20"), QStringLiteral("checked")}},
                                  QStringLiteral("Owning_Panel = ?"), {Panel});
    }  // rolled back
    state.counters["cards"] = rows;
}

void BM_BareSql_UpdatePanel(benchmark::State &state)
{
    ProjectDatabase db(BenchProject::indexedPath());
    QSqlDatabase handle = db.handle();
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery(handle).exec(QStringLiteral("BEGIN IMMEDIATE"));
        QSqlQuery update(handle);
        update.prepare(QStringLiteral("UPDATE tblKivCards SET Kiv20 = ? WHERE Owning_Panel = ?"));
        update.bindValue(0, QStringLiteral("checked"));
        update.bindValue(1, Panel);
        update.exec();
        rows = update.numRowsAffected();
        update.finish();
        QSqlQuery(handle).exec(QStringLiteral("ROLLBACK"));
    }
    state.counters["cards"] = rows;
}

void BM_BatchWriter_Insert10k(benchmark::State &state)
{
    ProjectDatabase db(BenchProject::indexedPath());
    QList<CardRecord> cards;
    for (int i = 0; i < NewCards; ++i)
        cards << sampleCard(i);
    int rows = 0;
    for (auto _ : state) {
        CardWriter writer(db, CardHistory::Kind::Update);
        for (const CardRecord &card : cards)
            writer.insert(card);
        rows = writer.rowsChanged();
    }  // rolled back
    state.counters["cards"] = rows;
}

void BM_BareSql_Insert10k(benchmark::State &state)
{
    ProjectDatabase db(BenchProject::indexedPath());
    // The same columns and values the writer binds.
    QList<CardRecord> cards;
    for (int i = 0; i < NewCards; ++i)
        cards << sampleCard(i);
    BareInsert::measure(state, db, cards);
}

}  // namespace

BENCHMARK(BM_BareSql_UpdatePanel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchWriter_UpdatePanel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSql_Insert10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchWriter_Insert10k)->Unit(benchmark::kMillisecond)->Iterations(3);
