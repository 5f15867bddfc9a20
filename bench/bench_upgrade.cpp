// Bringing the large project from the first version of the file (no change
// marker, no word index) to today's: the upgrade on opening and the board the
// user who opened it then sees, and the word index built afterwards in short
// steps. All the while another user saves a card every 20 ms; the longest any
// of those saves waited is reported beside each figure. The bare work beside:
// SQLite's page copy of the file, and the whole index built in one
// transaction (what the build's steps add up to, with no one able to save).
#include "support/benchproject.h"

#include "board/boardsnapshot.h"
#include "common/collectingdialogs.h"
#include "store/appcontext.h"
#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "store/projectopener.h"
#include "store/schemaupgrade.h"
#include "store/scratchsettings.h"
#include "store/nativeconnection.h"
#include "store/sqlitesnapshot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <thread>

#include <benchmark/benchmark.h>

namespace {

// The bench project as the first version wrote it, made once beside it.
const QString &firstVersionPath()
{
    static const QString path = [] {
        const QString source = BenchProject::indexedPath();
        const QString target = QFileInfo(source).dir().filePath(QStringLiteral("bench-v1.mdb"));
        if (QFileInfo::exists(target))
            return target;
        std::fprintf(stderr, "Making the first-version copy of the bench project ...\n");
        const QString partial = target + QStringLiteral(".making");
        QFile::remove(partial);
        QFile::copy(source, partial);
        {
            ProjectDatabase db(partial);
            FullTextIndex::drop(db);
            for (const char *statement :
                 {"DROP TRIGGER trgKivCardsRowVersion", "ALTER TABLE tblKivCards DROP COLUMN Row_Version",
                  "ALTER TABLE tblUsers DROP COLUMN lockstamp", "PRAGMA user_version = 1", "VACUUM"})
                db.exec(QString::fromLatin1(statement));
        }
        QFile::rename(partial, target);
        return target;
    }();
    return path;
}

QString workCopy()
{
    const QString work = QFileInfo(firstVersionPath()).dir().filePath(QStringLiteral("bench-upgrading.mdb"));
    for (const QString &name : QDir(QFileInfo(work).path()).entryList({QStringLiteral("bench-upgrading*")}))
        QFile::remove(QFileInfo(work).dir().filePath(name));
    QFile::copy(firstVersionPath(), work);
    return work;
}

// Another user saving one card every 20 ms, noting the longest wait.
class Colleague {
public:
    explicit Colleague(const QString &path)
        : m_thread([this, path] {
              ProjectDatabase db(path);
              qint64 ref = 1;
              while (!m_stop) {
                  QElapsedTimer timer;
                  timer.start();
                  try {
                      Transaction transaction(db);
                      db.exec(QStringLiteral("UPDATE tblKivCards SET Kiv20 = ? WHERE Kiv_Ref = ?"),
                              {QStringLiteral("saved %1").arg(ref), ref});
                      transaction.commit();
                      ++saves;
                  } catch (const KivError &) {
                      ++refused;
                  }
                  longestWaitMs = std::max<qint64>(longestWaitMs, timer.elapsed());
                  ref += 997;
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~Colleague() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    std::atomic<qint64> longestWaitMs{0};
    std::atomic<int> saves{0};
    std::atomic<int> refused{0};

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void report(benchmark::State &state, Colleague &colleague)
{
    colleague.stop();
    state.counters["colleagueLongestWaitMs"] = double(colleague.longestWaitMs);
    state.counters["colleagueSaves"] = double(colleague.saves);
    state.counters["colleagueRefused"] = double(colleague.refused);
}

// The opening of the first-version file by a full user: its upgrade (the
// copy first), then the board of the busiest day.
void BM_Upgrade_OpenToBoard(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = workCopy();
        Colleague colleague(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state.ResumeTiming();

        ScratchSettings settings;
        CollectingDialogs dialogs;
        AppContext context(settings.store(), dialogs);
        context.useProject(path);
        QElapsedTimer timer;
        timer.start();
        ProjectFile::verify(context.db);
        const ProjectSchema::Opening opening = ProjectSchema::prepare(context.db, true);
        const qint64 upgradeMs = timer.elapsed();
        BoardRequest request;
        request.date = BenchProject::get().busyDay;
        const BoardSnapshot board = BoardSnapshotMaker(context).make(request);
        benchmark::DoNotOptimize(board);
        state.PauseTiming();
        if (!opening.upgrade.upgraded())
            state.SkipWithError("the file was not upgraded");
        state.counters["upgradeMs"] = double(upgradeMs);
        state.counters["boardDrawnMs"] = double(timer.elapsed());
        report(state, colleague);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Upgrade_OpenToBoard)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The word index built after that opening, in steps, while the colleague saves.
void BM_Upgrade_WordIndexInSteps(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = workCopy();
        {
            ProjectDatabase db(path);
            SchemaUpgrade(db).run();
        }
        Colleague colleague(path);
        state.ResumeTiming();
        ProjectDatabase db(path);
        const IndexBuild build = FullTextIndex::ensure(db);
        state.PauseTiming();
        if (build.outcome != IndexBuild::Outcome::Built)
            state.SkipWithError(qPrintable(build.reason));
        state.counters["cards"] = double(build.cards);
        report(state, colleague);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Upgrade_WordIndexInSteps)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Bare: SQLite's page copy of the first-version file.
void BM_Bare_PageCopy(benchmark::State &state)
{
    const QString target = QFileInfo(firstVersionPath()).dir().filePath(QStringLiteral("bench-pagecopy.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        ProjectDatabase db(firstVersionPath());
        db.setReadOnly(true);
        db.ensureOpen();
        state.ResumeTiming();
        SqlitePageCopy copy(NativeConnection::of(db), target);
        copy.step(-1);
        copy.finish(SqlitePageCopy::Sync::Now);
    }
    QFile::remove(target);
}
BENCHMARK(BM_Bare_PageCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Bare: the whole word index in one transaction, as the builds before
// stepping did (no one can save meanwhile).
void BM_Bare_WordIndexOneTransaction(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = workCopy();
        ProjectDatabase db(path);
        SchemaUpgrade(db).run();
        state.ResumeTiming();
        Transaction transaction(db);
        db.exec(QStringLiteral("INSERT INTO ftsFindText (rowid, Alltext) SELECT Kiv_Ref, Alltext FROM qryFindit"));
        transaction.commit();
    }
}
BENCHMARK(BM_Bare_WordIndexOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
