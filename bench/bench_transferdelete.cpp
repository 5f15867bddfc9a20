// Removing old cards and transferring cards, on the large project, beside the
// bare SQLite work each needs.
//
// Delete: the last year of cards (about 150,000) in a start-date range, all
// panels, from a fresh copy of the large project in every iteration (the copy
// made while the clock is stopped), so that every run deletes the same cards
// from the same file. Transfer: about 10,000 cards (eleven days,
// all panels) into a new empty project, made afresh for every iteration.
#include "support/benchproject.h"

#include "store/sqlvalue.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "tools/deleterules.h"
#include "tools/transferrules.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int TransferDays = 11;
constexpr int DeleteIterations = 3;

// A copy of the large project in a scratch folder beside it, removed at exit.
class ProjectCopy {
public:
    explicit ProjectCopy(const QString &name)
        : m_dir(QFileInfo(BenchProject::get().path).absolutePath() + QStringLiteral("/scratch-XXXXXX"))
    {
        m_path = m_dir.filePath(name);
        restore();
    }
    // The copy as the large project is now.
    void restore()
    {
        QFile::remove(m_path);
        QFile::copy(BenchProject::get().path, m_path);
    }
    const QString &path() const { return m_path; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The year ending on the project's last day.
CardRange yearRange()
{
    const QDate to = BenchProject::lastDay();
    return {true, -1, to.addYears(-1).addDays(1), to};
}

// Starts an iteration on a fresh copy, the clock stopped meanwhile.
void freshCopy(benchmark::State &state, ProjectCopy &copy, ProjectDatabase &db)
{
    state.PauseTiming();
    db.close();
    copy.restore();
    db.ensureOpen();
    state.ResumeTiming();
}

CardRange transferRange()
{
    const QDate to = BenchProject::lastDay();
    return {true, -1, to.addDays(1 - TransferDays), to};
}

// The OK of the Delete dialog after the question: count, then the delete in
// its transaction.
void BM_DeleteYear(benchmark::State &state)
{
    ProjectCopy copy(QStringLiteral("delete.mdb"));
    ProjectDatabase db(copy.path());
    int deleted = 0;
    for (auto _ : state) {
        freshCopy(state, copy, db);
        CardDeletion::Request request;
        request.range = yearRange();
        const int count = CardDeletion::count(db, request, QStringLiteral("bench"));
        deleted = CardDeletion::remove(db, request, QStringLiteral("bench"), count, [](int percent) {
                      benchmark::DoNotOptimize(percent);
                  }).deleted;
    }
    state.counters["cards"] = deleted;
}
BENCHMARK(BM_DeleteYear)->Unit(benchmark::kMillisecond)->Iterations(DeleteIterations);

// The same cards gone with one DELETE in one transaction.
void BM_BareDeleteYear(benchmark::State &state)
{
    ProjectCopy copy(QStringLiteral("bare-delete.mdb"));
    ProjectDatabase db(copy.path());
    int deleted = 0;
    for (auto _ : state) {
        freshCopy(state, copy, db);
        const CardRange range = yearRange();
        Transaction transaction(db);
        deleted = db.exec(QStringLiteral("DELETE FROM tblKivCards WHERE Owning_Panel < 99 AND Kiv_Start >= ?"
                                         " AND Kiv_Start <= ?"),
                          {SqlValue::date(range.from), SqlValue::date(range.to)})
                      .numRowsAffected();
        transaction.commit();
    }
    state.counters["cards"] = deleted;
}
BENCHMARK(BM_BareDeleteYear)->Unit(benchmark::kMillisecond)->Iterations(DeleteIterations);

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
