// Importing 100,000 cards from a CSV file into the large project, beside the
// bare SQLite work it needs: the prepared INSERT of the same rows' values in
// one transaction. The import is measured whole (reading and checking the
// file, then writing every card through the card writer) and its reading
// and checking alone. Both sides write with the word index's triggers in
// place; every run is rolled back, so the cached project stays as it was.
#include "support/bareinsert.h"
#include "support/benchproject.h"

#include "reports/csvwriter.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/projectdatabase.h"
#include "tools/cardimport.h"
#include "tools/importrow.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 100'000;

// The file: what a planning office's spreadsheet holds for a job, written
// as the program's export writes it (quoted cells, a guarded formula-like
// phone number, a memo on one card in ten).
const QString &csvFile()
{
    static const QString path = [] {
        const QString file = QDir(QFileInfo(BenchProject::indexedPath()).absolutePath())
                                 .filePath(QStringLiteral("import-100k.csv"));
        CsvWriter writer(file);
        writer.writeRow({QStringLiteral("Owning_Panel"), QStringLiteral("Kiv_Start"), QStringLiteral("Kiv_End"),
                         QStringLiteral("Start_Time"), QStringLiteral("End_Time"), QStringLiteral("Kiv3"),
                         QStringLiteral("Kiv4"), QStringLiteral("Kiv5"), QStringLiteral("Kiv6"),
                         QStringLiteral("Colour"), QStringLiteral("Kiv_memo")});
        const QDate first = QDate::currentDate().addDays(1);
        for (int i = 0; i < Rows; ++i) {
            const QString day = first.addDays(i % 60).toString(Qt::ISODate);
            writer.writeRow({QString::number(1 + i % BenchProject::Panels), day, day, QStringLiteral("09:00:00"),
                             QStringLiteral("10:30:00"), QStringLiteral("Job %1").arg(i),
                             QStringLiteral("O'Brien & Co, \"Works\""), QStringLiteral("Zürich depot"),
                             QStringLiteral("+44 20 7946 %1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                             QStringLiteral("16744703"),
                             i % 10 == 0 ? QStringLiteral("Ring first,\r\nthen the gate code") : QString()});
        }
        writer.commit();
        return file;
    }();
    return path;
}

ImportPlan checkedPlan(ProjectDatabase &db)
{
    const ImportPlan plan = CardImport::plan(csvFile(), ImportBoard::read(db, QStringLiteral("bench"), QDate::currentDate()));
    if (!plan.ok() || plan.cards.size() != Rows)
        qFatal("the benchmark's file does not import: %s", qPrintable(CardImport::problemLines(plan).join(u'\n')));
    return plan;
}

void BM_Import_ReadAndCheck100k(benchmark::State &state)
{
    ProjectDatabase db(BenchProject::indexedPath());
    qsizetype cards = 0;
    for (auto _ : state)
        cards = checkedPlan(db).cards.size();
    state.counters["cards"] = double(cards);
}

void BM_Import_Whole100k(benchmark::State &state)
{
    ProjectDatabase db(BenchProject::indexedPath());
    int rows = 0;
    for (auto _ : state) {
        const ImportPlan plan = checkedPlan(db);
        CardWriter writer(db, CardHistory::Kind::Import);
        CardImport::insert(writer, db, plan);
        rows = writer.rowsChanged();
    }  // rolled back
    state.counters["cards"] = rows;
}

void BM_BareSql_Insert100k(benchmark::State &state)
{
    ProjectDatabase db(BenchProject::indexedPath());
    // The same rows, with the same columns and values the import binds.
    BareInsert::measure(state, db, checkedPlan(db).cards);
}

}  // namespace

BENCHMARK(BM_BareSql_Insert100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import_ReadAndCheck100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import_Whole100k)->Unit(benchmark::kMillisecond)->Iterations(3);
