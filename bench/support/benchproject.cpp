/*
 * Finds or generates the shared bench project, and reads from it the day with the most live cards
 * and that day's Monday-to-Sunday week. cachePath picks the file from the environment or from the
 * cache folder. load generates the file when it is missing and then queries it. get keeps the
 * result in a function-local static, so generation and the query run once per process. indexedPath
 * builds the word index into that same file the first time it is asked for.
 */
#include "support/benchproject.h"

#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "store/projectgenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

QString cachePath()
{
    const QString chosen = qEnvironmentVariable("KIVCARDS_BENCH_PROJECT");
    if (!chosen.isEmpty())
        return chosen;
    // With the constants this is bench-1000000-cards-50-panels.mdb, so a change of card or panel
    // count gets its own file.
    return QDir(QStringLiteral(KIVCARDS_BENCH_CACHE_DIR))
        .filePath(QStringLiteral("bench-%1-cards-%2-panels.mdb").arg(BenchProject::Cards).arg(BenchProject::Panels));
}

void generate(const QString &path)
{
    GeneratorOptions options;
    options.cards = BenchProject::Cards;
    options.panels = BenchProject::Panels;
    options.days = BenchProject::Days;
    options.seed = BenchProject::Seed;
    options.lastDay = BenchProject::lastDay();
    options.userId = QStringLiteral("bench");

    std::fprintf(stderr, "Generating %d cards into %s ...\n", options.cards, qPrintable(path));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Made under a temporary name, so that an interrupted run leaves no
    // half-made cache behind.
    const QString partial = path + QStringLiteral(".partial");
    // A leftover from an interrupted run is removed first, so the generator starts on an empty
    // path.
    QFile::remove(partial);
    QElapsedTimer timer;
    timer.start();
    ProjectGenerator(options).generate(partial);
    // The rename happens only after generation returns, so the final name appears only for a
    // finished file.
    QFile::rename(partial, path);
    std::fprintf(stderr, "Generated in %.1f s\n", double(timer.elapsed()) / 1000.0);
}

BenchProject load()
{
    BenchProject project;
    project.path = cachePath();
    if (!QFile::exists(project.path))
        generate(project.path);

    ProjectDatabase db(project.path);
    // Removed = 0 counts live cards only; a tie in count goes to the later date through "1 DESC".
    const auto busiest = db.first(QStringLiteral(
        "SELECT Kiv_Start, count(*) FROM tblKivCards WHERE Removed = 0 GROUP BY Kiv_Start ORDER BY 2 DESC, 1 DESC LIMIT 1"));
    // With no live cards busyDay stays a null QDate and busyDayCards stays 0.
    if (busiest) {
        project.busyDay = QDate::fromString(busiest->value(0).toString(), Qt::ISODate);
        project.busyDayCards = busiest->value(1).toInt();
    }
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday (3) steps back 2 days to
    // its Monday.
    project.weekStart = project.busyDay.addDays(1 - project.busyDay.dayOfWeek());
    project.weekEnd = project.weekStart.addDays(6);
    std::fprintf(stderr, "Bench project %s: busiest day %s with %d cards\n", qPrintable(project.path),
                 qPrintable(project.busyDay.toString(Qt::ISODate)), project.busyDayCards);
    return project;
}

}  // namespace

const BenchProject &BenchProject::get()
{
    // The function-local static is initialised once, on the first call.
    static const BenchProject project = load();
    return project;
}

const QString &BenchProject::indexedPath()
{
    static const QString path = [] {
        const BenchProject &project = get();
        ProjectDatabase db(project.path);
        // The index is built in place in the same file, so the path returned is the one get() also
        // hands out.
        if (!FullTextIndex::isPresent(db)) {
            const qint64 before = QFileInfo(project.path).size();
            QElapsedTimer timer;
            timer.start();
            const IndexBuild build = FullTextIndex::ensure(db);
            // The database is closed before the file size is read again for the message.
            db.close();
            std::fprintf(stderr, "Word index of %lld cards built in %.1f s; the file grew from %.1f MB to %.1f MB\n",
                         build.cards, double(timer.elapsed()) / 1000.0, double(before) / 1048576.0,
                         double(QFileInfo(project.path).size()) / 1048576.0);
        }
        return project.path;
    }();
    return path;
}
