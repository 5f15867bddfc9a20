// Opening the large project in the real main window, from the sign-on's OK
// (the password checked) to the board drawn on the screen: the first open of
// a day, whose backup copy and compaction follow the drawn board on a thread
// of their own, beside the second open of the same day, which has neither.
// Each open waits, off the clock, for the day's work to end before the
// window goes. Then the day's copy itself, beside the bare VACUUM INTO.
#include "support/benchproject.h"

#include "board/boardview.h"
#include "common/collectingdialogs.h"
#include "mainwindow/boardwindow.h"
#include "mainwindow/housekeepingstatus.h"
#include "mainwindow/mainwindow.h"
#include "store/appcontext.h"
#include "store/dailybackup.h"
#include "store/dailyhousekeeping.h"
#include "store/projectdatabase.h"
#include "store/scratchsettings.h"
#include "users/passwordstore.h"
#include "users/signoncheck.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString Login = QStringLiteral("bench");
const QString Password = QStringLiteral("Secret1");

// The workstation's settings: the bench user with full rights and a
// password, the project the most recent one.
struct Workstation {
    ScratchSettings settings;
    CollectingDialogs dialogs;

    Workstation()
    {
        SettingsStore &store = settings.store();
        store.setProgram(QStringLiteral("MaxMRU"), QStringLiteral("4"));
        store.setProgram(QStringLiteral("MRUList"), QStringLiteral("ABCD"));
        store.setProgram(QStringLiteral("A"), BenchProject::indexedPath());
        store.setUser(Login, QStringLiteral("Strength"), QStringLiteral("3"));
        PasswordStore(store).setPassword(Login, Password);
    }
};

QString todaysCopy()
{
    return BackupPlan::forProject(BenchProject::indexedPath(), QDate::currentDate()).backupPath;
}

// One start of the program: the sign-on's OK starts the clock, the board
// painted stops it. Returns the seconds between.
double openToDrawnBoard(Workstation &workstation, int &messages)
{
    AppContext context(workstation.settings.store(), workstation.dialogs);
    QElapsedTimer clock;
    MainWindowOptions options;
    options.signOn = [&](AppContext &signingOn) {
        clock.start();
        SignOnCheck(signingOn.settings, signingOn.session).submit(Login, Password, false);
    };
    auto window = std::make_unique<MainWindow>(context, options);
    window->resize(1920, 1080);
    window->show();
    window->start(QString());
    BoardView *view = window->board().view();
    const QPixmap drawn = view ? view->grab() : QPixmap();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    benchmark::DoNotOptimize(drawn.cacheKey());

    // Off the clock: the day's work, which starts once the window is back in
    // its event loop, ends before the window goes.
    QEventLoop loop;
    QObject::connect(&window->housekeeping().runner(), &HousekeepingRunner::finished, &loop, &QEventLoop::quit);
    loop.exec();
    messages = int(workstation.dialogs.messages().size());
    window.reset();
    return seconds;
}

void BM_FirstOpenOfTheDay(benchmark::State &state)
{
    Workstation workstation;
    int messages = 0;
    for (auto _ : state) {
        QFile::remove(todaysCopy());
        state.SetIterationTime(openToDrawnBoard(workstation, messages));
    }
    state.counters["copy_made"] = QFile::exists(todaysCopy()) ? 1 : 0;
    state.counters["messages"] = messages;
    QFile::remove(todaysCopy());
}

void BM_SecondOpenOfTheDay(benchmark::State &state)
{
    Workstation workstation;
    int messages = 0;
    openToDrawnBoard(workstation, messages);  // the day's first open, off the clock
    for (auto _ : state)
        state.SetIterationTime(openToDrawnBoard(workstation, messages));
    state.counters["messages"] = messages;
    QFile::remove(todaysCopy());
}

// The day's copy itself, off the window's thread once the board is drawn:
// page by page (other users' saves go on between slices) beside the one
// statement copy the board's load used to wait for.
void BM_DailyCopy_PageByPage(benchmark::State &state)
{
    for (auto _ : state) {
        QFile::remove(todaysCopy());
        const DailyHousekeeping::Outcome outcome =
            DailyHousekeeping(BenchProject::indexedPath(), QDate::currentDate()).run();
        if (!outcome.copied)
            state.SkipWithError("no copy was made");
        state.counters["compacted"] = outcome.compacted ? 1 : 0;
    }
    state.counters["file_mb"] = double(QFileInfo(todaysCopy()).size()) / 1048576.0;
    QFile::remove(todaysCopy());
}

void BM_BareVacuumInto(benchmark::State &state)
{
    ProjectDatabase db(BenchProject::indexedPath());
    for (auto _ : state) {
        QFile::remove(todaysCopy());
        db.exec(QStringLiteral("VACUUM INTO ?"), {todaysCopy()});
    }
    QFile::remove(todaysCopy());
}

}  // namespace

BENCHMARK(BM_DailyCopy_PageByPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_BareVacuumInto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FirstOpenOfTheDay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SecondOpenOfTheDay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
