// Transferring cards, on the large project, beside the bare SQLite work it
// needs: about 10,000 cards (eleven days, all panels) into a new empty
// project, made afresh for every iteration. (The delete of a year of cards
// is measured with the other writes of many cards, bench_bulkwrites.)
#include "support/benchproject.h"

#include "store/sqlvalue.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "tools/transferrules.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int TransferDays = 11;

CardRange transferRange()
{
    const QDate to = BenchProject::lastDay();
    return {true, -1, to.addDays(1 - TransferDays), to};
}

// The OK of the Transfer dialog after the questions: the destination checked,
// counted, copied in one transaction.
void BM_TransferCards(benchmark::State &state)
{
    ProjectDatabase source(BenchProject::get().path);
    QTemporaryDir scratchDir;
    int iteration = 0;
    int copied = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString destination = QDir(scratchDir.path()).filePath(QStringLiteral("to-%1.mdb").arg(iteration++));
        Schema::createProject(destination, QStringLiteral("bench"));
        state.ResumeTiming();
        if (CardTransfer::destinationFileProblem(destination))
            state.SkipWithError("the new project was refused");
        CardTransfer::Request request;
        request.range = transferRange();
        const int count = CardTransfer::count(source, request);
        copied = CardTransfer::copy(source, destination, request, {QStringLiteral("bench"), QDate(2025, 7, 1)}, count,
                                    [](int percent) { benchmark::DoNotOptimize(percent); });
    }
    state.counters["cards"] = copied;
}
BENCHMARK(BM_TransferCards)->Unit(benchmark::kMillisecond);

// The bare work of a transfer: the same rows read from the project and
// inserted into a new one through one prepared statement in one transaction.
void BM_BareTransferCards(benchmark::State &state)
{
    ProjectDatabase source(BenchProject::get().path);
    QTemporaryDir scratchDir;
    const QString texts = Schema::cardTextColumns().join(QLatin1Char(','));
    const QString columns = QStringLiteral("Owning_Panel, Y_Coord, Completed, Card_Date, Removed, Colour, Kiv_Start,"
                                           " Start_Time, Kiv_End, End_Time, %1, Kiv_memo, Created_date, X_Coord,"
                                           " User_Id, Removed_Reason")
                                .arg(texts);
    const int columnCount = int(columns.count(QLatin1Char(',')) + 1);
    const QString marks = QStringList(columnCount, QStringLiteral("?")).join(QLatin1Char(','));
    const CardRange range = transferRange();
    int iteration = 0;
    int copied = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = QDir(scratchDir.path()).filePath(QStringLiteral("to-%1.mdb").arg(iteration++));
        Schema::createProject(path, QStringLiteral("bench"));
        state.ResumeTiming();
        ProjectDatabase destination(path);
        Transaction transaction(destination);
        QSqlQuery insert(destination.handle());
        insert.prepare(QStringLiteral("INSERT INTO tblKivCards (%1) VALUES (%2)").arg(columns, marks));
        QSqlQuery rows = source.exec(
            QStringLiteral("SELECT Owning_Panel, Y_Coord, Completed, Card_Date, Removed, Colour, Kiv_Start, Start_Time,"
                           " Kiv_End, End_Time, %1, Kiv_memo, '2025-07-01', 0, 'bench', 'Not Removed but Transferred'"
                           " FROM tblKivCards WHERE Owning_Panel < 99 AND Kiv_Start >= ? AND Kiv_Start <= ?"
                           " AND Removed = 0")
                .arg(texts),
            {SqlValue::date(range.from), SqlValue::date(range.to)});
        copied = 0;
        while (rows.next()) {
            for (int column = 0; column < columnCount; ++column)
                insert.bindValue(column, rows.value(column));
            insert.exec();
            ++copied;
        }
        rows.finish();
        insert.finish();
        transaction.commit();
    }
    state.counters["cards"] = copied;
}
BENCHMARK(BM_BareTransferCards)->Unit(benchmark::kMillisecond);

}  // namespace
