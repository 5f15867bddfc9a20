// The large project on a PostgreSQL server, each command beside the bare SQL
// it needs on the same server in the same run: the copy of the whole project
// from its file (beside a bare COPY of the cards from a CSV file), the busy
// day's board, a search of every date for a rare word and for a common
// surname (beside the bare trigram query returning the same cards), a guarded
// card save (beside the bare guarded UPDATE), and the time from another
// connection's commit to its announcement here.
//
// The server is named by KIVCARDS_BENCH_SERVER, a URI of an empty database
// (scripts/pg-test-server.sh starts a throwaway one; run-benchmarks.sh does
// that for this program). The project is copied there once per run.
#include "support/benchboard.h"
#include "support/benchproject.h"

#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/projectcopy.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "store/serverchanges.h"
#include "tools/findquery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString RareWord = QStringLiteral("60655");
const QString CommonSurname = QStringLiteral("Patel");

QString serverUri() { return qEnvironmentVariable("KIVCARDS_BENCH_SERVER"); }

// The project copied to the server once, with the time it took.
const QString &serverProject()
{
    static const QString uri = [] {
        const QString target = serverUri();
        if (target.isEmpty())
            qFatal("KIVCARDS_BENCH_SERVER names no server database");
        QElapsedTimer timer;
        timer.start();
        ProjectCopy(BenchProject::indexedPath(), target, true).run();
        std::printf("copy of the %d-card project to the server: %.1f s\n", BenchProject::Cards,
                    double(timer.elapsed()) / 1000.0);
        ProjectDatabase db(target);
        db.exec(QStringLiteral("ANALYZE"));
        return target;
    }();
    return uri;
}

QList<qint64> found(ProjectDatabase &db, const QString &term)
{
    FindCriteria criteria;
    criteria.pressAnd(term, FindScope::AllDates, BenchProject::lastDay());
    QList<qint64> refs;
    for (const FindHit &hit : FindSearch::run(db, criteria, FindScope::AllDates, BenchProject::lastDay()))
        refs << hit.ref;
    return refs;
}

int bareFind(ProjectDatabase &db, const QString &term)
{
    QSqlQuery query = db.exec(QStringLiteral("SELECT Kiv_Ref, Owning_Panel, Kiv_Start, Kiv3, Kiv4, Kiv5, Colour"
                                             " FROM tblKivCards WHERE %1 ILIKE ? ORDER BY Kiv_Ref")
                                  .arg(Schema::finditAllTextSql()),
                              {QStringLiteral("%") + term + QStringLiteral("%")});
    int rows = 0;
    while (query.next()) {
        for (int i = 0; i < 7; ++i)
            benchmark::DoNotOptimize(query.value(i));
        ++rows;
    }
    return rows;
}

void BM_CopyBareCsv(benchmark::State &state)
{
    serverProject();
    // The cards as CSV (untimed), then COPY into a plain table of the same shape.
    const QString csv = QStringLiteral("/tmp/kivcards-bench-cards.csv");
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), BenchProject::indexedPath(),
                                            QStringLiteral("SELECT * FROM tblKivCards")});
    shell.waitForStarted();
    shell.waitForFinished(-1);
    QFile file(csv);
    file.open(QIODevice::WriteOnly);
    file.write(shell.readAllStandardOutput());
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ReadOther);
    ProjectDatabase db(serverProject());
    for (auto _ : state) {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS bench_bare_cards"));
        db.exec(QStringLiteral("CREATE TABLE bench_bare_cards (LIKE tblKivCards)"));
        db.exec(QStringLiteral("COPY bench_bare_cards FROM '%1' WITH (FORMAT csv)").arg(csv));
    }
    db.exec(QStringLiteral("DROP TABLE IF EXISTS bench_bare_cards"));
    QFile::remove(csv);
}

void BM_ServerBoardRefresh(benchmark::State &state)
{
    BenchBoard board(busyDayRequest(), serverProject());
    for (auto _ : state)
        benchmark::DoNotOptimize(board.refresh());
}

void BM_ServerBoardBareQuery(benchmark::State &state)
{
    ProjectDatabase db(serverProject());
    for (auto _ : state) {
        QSqlQuery query = db.exec(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Start = ? AND Removed = 0"
                                                 " ORDER BY Owning_Panel, Y_Coord"),
                                  {BenchProject::get().busyDay.toString(Qt::ISODate)});
        int rows = 0;
        while (query.next())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
}

void BM_ServerFind(benchmark::State &state, const QString &term)
{
    ProjectDatabase db(serverProject());
    for (auto _ : state)
        benchmark::DoNotOptimize(found(db, term));
    state.counters["cards"] = double(found(db, term).size());
}

void BM_ServerFindBare(benchmark::State &state, const QString &term)
{
    ProjectDatabase db(serverProject());
    int rows = 0;
    for (auto _ : state)
        rows = bareFind(db, term);
    state.counters["cards"] = rows;
}

qint64 middleRef(ProjectDatabase &db)
{
    return db.scalar(QStringLiteral("SELECT Kiv_Ref FROM tblKivCards ORDER BY Kiv_Ref OFFSET 500000 LIMIT 1")).toLongLong();
}

void BM_ServerCardSave(benchmark::State &state)
{
    ProjectDatabase db(serverProject());
    db.setUserLogin(QStringLiteral("bench"));
    const qint64 ref = middleRef(db);
    int i = 0;
    for (auto _ : state) {
        const qint64 version =
            db.scalar(QStringLiteral("SELECT Row_Version FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toLongLong();
        CardWriter writer(db, CardHistory::Kind::Save);
        writer.update(ref, {{QStringLiteral("Kiv6"), QStringLiteral("Saved %1").arg(++i)}}, version);
        writer.commit();
    }
}

void BM_ServerCardSaveBare(benchmark::State &state)
{
    ProjectDatabase db(serverProject());
    const qint64 ref = middleRef(db);
    int i = 0;
    for (auto _ : state) {
        const qint64 version =
            db.scalar(QStringLiteral("SELECT Row_Version FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toLongLong();
        Transaction transaction(db);
        db.exec(QStringLiteral("UPDATE tblKivCards SET Kiv6 = ? WHERE Kiv_Ref = ? AND Row_Version = ?"),
                {QStringLiteral("Bare %1").arg(++i), ref, version});
        transaction.commit();
    }
}

// Another connection commits a card; the time until this one hears of it.
void BM_ServerNotification(benchmark::State &state)
{
    ProjectDatabase mine(serverProject());
    ProjectDatabase other(serverProject());
    const qint64 ref = middleRef(other);
    ServerChanges changes;
    changes.watch(mine);
    std::vector<double> waits;
    int i = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&changes, &ServerChanges::changed, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        CardWriter writer(other, CardHistory::Kind::Save);
        writer.update(ref, {{QStringLiteral("Kiv6"), QStringLiteral("Other %1").arg(++i)}});
        writer.commit();
        timer.start();
        loop.exec();
        waits.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(waits.begin(), waits.end());
    state.counters["median_ms"] = waits.at(waits.size() / 2);
    state.counters["worst_ms"] = waits.back();
}

}  // namespace

BENCHMARK(BM_CopyBareCsv)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ServerBoardRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerBoardBareQuery)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ServerFind, rare, RareWord)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ServerFindBare, rare, RareWord)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ServerFind, surname, CommonSurname)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ServerFindBare, surname, CommonSurname)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerCardSave)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_ServerCardSaveBare)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_ServerNotification)->Unit(benchmark::kMillisecond)->Iterations(100);
