// What the card history costs on the large project, each beside the same work
// without it: one card's save (one guarded UPDATE and its commit), a bulk
// change of about 10,000 cards in one statement, and the listing of a card
// with 1,000 entries.
#include "support/benchproject.h"

#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/projectdatabase.h"
#include "store/schemaupgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

// A copy of the bench project brought to today's version, with history on
// or with its triggers dropped.
QString projectCopy(bool history)
{
    const QString source = BenchProject::indexedPath();
    const QString path = QFileInfo(source).dir().filePath(history ? QStringLiteral("bench-history-on.mdb")
                                                                  : QStringLiteral("bench-history-off.mdb"));
    if (!QFileInfo::exists(path)) {
        QFile::copy(source, path);
        ProjectDatabase db(path);
        SchemaUpgrade(db).run();
        if (!history) {
            for (const char *trigger : {"trgCardHistoryInsert", "trgCardHistoryUpdate", "trgCardHistoryDelete"})
                db.exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger)));
        }
    }
    return path;
}

void BM_Save(benchmark::State &state)
{
    ProjectDatabase db(projectCopy(state.range(0) != 0));
    db.setUserLogin(QStringLiteral("bench"));
    const qint64 ref = 500000;
    qint64 version = db.scalar(QStringLiteral("SELECT Row_Version FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toLongLong();
    int n = 0;
    for (auto _ : state) {
        CardWriter writer(db, CardHistory::Kind::Save);
        if (writer.update(ref, {{QStringLiteral("Kiv20"), QStringLiteral("saved %1").arg(++n)}}, version) != 1)
            state.SkipWithError("the save did not go through");
        writer.commit();
        ++version;
    }
}
BENCHMARK(BM_Save)->ArgName("history")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// About 10,000 cards (one panel over a year) changed in one statement.
void BM_BulkChange(benchmark::State &state)
{
    ProjectDatabase db(projectCopy(state.range(0) != 0));
    db.setUserLogin(QStringLiteral("bench"));
    int n = 0;
    qint64 cards = 0;
    for (auto _ : state) {
        CardWriter writer(db, CardHistory::Kind::Replace);
        cards = writer.updateWhere({{QStringLiteral("Kiv19"), QStringLiteral("bulk %1").arg(++n)}},
                                   QStringLiteral("Owning_Panel BETWEEN 1 AND 3 AND Kiv_Start BETWEEN '2024-01-01' AND '2024-12-31'"));
        writer.commit();
    }
    state.counters["cards"] = double(cards);
}
BENCHMARK(BM_BulkChange)->ArgName("history")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_HistoryOfACardWith1000Entries(benchmark::State &state)
{
    ProjectDatabase db(projectCopy(true));
    const qint64 ref = 400000;
    if (CardHistory::forCard(db, ref).size() < 1000) {
        CardWriter writer(db, CardHistory::Kind::Save);
        for (int i = 0; i < 1000; ++i)
            writer.update(ref, {{QStringLiteral("Kiv18"), QStringLiteral("entry %1").arg(i)}});
        writer.commit();
    }
    qsizetype listed = 0;
    for (auto _ : state) {
        const QList<CardHistory::Entry> entries = CardHistory::forCard(db, ref);
        QStringList lines;
        for (const CardHistory::Entry &entry : entries)
            lines << CardHistory::describe(entry);
        listed = lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["entries"] = double(listed);
}
BENCHMARK(BM_HistoryOfACardWith1000Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
