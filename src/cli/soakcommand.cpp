/*
 * Holds two commands. Soak parses its limits into SoakOptions, checks how they combine, prepares
 * the project once, runs SoakDriver, then prints the report and writes it as indented JSON; it
 * exits 0 only when the report passes. Soak-worker parses one planner's options and returns
 * runSoakWorker's result.
 */
#include "cli/soakcommand.h"

#include "cli/cliarguments.h"
#include "cli/cliproject.h"
#include "cli/outputfile.h"
#include "common/kiverror.h"
#include "soak/soakdriver.h"
#include "soak/soakworker.h"
#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "store/projectlocation.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSaveFile>

#include <limits>

namespace {

// The ceiling for counts that are cast to int afterwards, so the casts cannot overflow.
const qint64 AnyCount = std::numeric_limits<int>::max();

// Upgrades an older project as every changing command does, and builds a
// file's word index, so that the planners' searches go through it.
void prepare(const QString &path, CliStreams &streams)
{
    ProjectDatabase db(path);
    prepareProject(db, streams, CliAccess::Changes);
    // The word index is built only for a project file; a server project is left as it is.
    if (!db.isServer())
        FullTextIndex::ensure(db);
}

bool writeJson(const QString &path, const QJsonObject &json)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(json).toJson(QJsonDocument::Indented));
    return file.commit();
}

}  // namespace

int SoakCommand::run(const QStringList &arguments, CliStreams &streams)
{
    const CliArguments args(arguments, {QStringLiteral("workers"), QStringLiteral("seconds"), QStringLiteral("kill-every"),
                                        QStringLiteral("restart-server-every"), QStringLiteral("server-data"),
                                        QStringLiteral("lock-every"), QStringLiteral("lock-seconds"),
                                        QStringLiteral("think-ms"), QStringLiteral("pause-ms"), QStringLiteral("seed"),
                                        QStringLiteral("journals"), QStringLiteral("json")});
    SoakOptions options;
    options.project = args.single(QStringLiteral("PROJECT"));
    // Defaults come from SoakOptions itself, and each given value is held to its range; for
    // example, --workers must be between 1 and 99.
    options.workers = int(args.integer(QStringLiteral("workers"), options.workers, 1, 99));
    options.seconds = int(args.integer(QStringLiteral("seconds"), options.seconds, 1, AnyCount));
    // These fault intervals default to 0, outside their range of 1 and up, so 0 means the flag was
    // not given; the checks below treat it as off.
    options.killEvery = int(args.integer(QStringLiteral("kill-every"), 0, 1, AnyCount));
    options.restartServerEvery = int(args.integer(QStringLiteral("restart-server-every"), 0, 1, AnyCount));
    options.serverData = args.text(QStringLiteral("server-data"));
    options.lockEvery = int(args.integer(QStringLiteral("lock-every"), 0, 1, AnyCount));
    options.lockSeconds = int(args.integer(QStringLiteral("lock-seconds"), options.lockSeconds, 1, 60));
    options.thinkMs = int(args.integer(QStringLiteral("think-ms"), options.thinkMs, 100, 600'000));
    options.pauseMs = int(args.integer(QStringLiteral("pause-ms"), options.pauseMs, 0, 600'000));
    // The seed is read as a signed number, so a given seed is at most the largest qint64 before it
    // becomes quint64.
    options.seed = quint64(args.integer(QStringLiteral("seed"), qint64(options.seed), 0, std::numeric_limits<qint64>::max()));
    options.journals = args.text(QStringLiteral("journals"));
    const QString json = args.text(QStringLiteral("json"));
    if (json.isEmpty())
        throw UsageError(QStringLiteral("--json OUT.json is required"));
    // A server URI has no project file. Server restarts need a server and its data folder, locking
    // needs a file, and the output-file check applies only to a file.
    const bool server = ProjectLocation::isServerUri(options.project);
    if (options.restartServerEvery > 0 && (!server || options.serverData.isEmpty()))
        throw UsageError(QStringLiteral("--restart-server-every needs a server project and --server-data DIR"));
    if (options.lockEvery > 0 && server)
        throw UsageError(QStringLiteral("--lock-every locks a project file; a server project has none"));
    if (!server)
        checkOutputFile(QStringLiteral("json"), json, options.project);
    // A missing project exits 2, apart from a failed soak's 1.
    if (projectFileMissing(options.project, streams))
        return 2;

    try {
        prepare(options.project, streams);
        SoakDriver driver(options, streams.err);
        const SoakReport report = driver.run();
        report.print(streams.out);
        // The report is printed before the JSON is written, so a failed write still leaves the
        // summary on stdout.
        if (!writeJson(json, report.json())) {
            streams.err << "kivcards-cli: " << json << ": cannot be written\n";
            return 1;
        }
        // A failed soak still writes its JSON; only the exit code and the pointer to the journals
        // differ.
        if (!report.passed())
            streams.err << "kivcards-cli: the soak failed; the journals are in " << driver.journalFolder() << "\n";
        return report.passed() ? 0 : 1;
    } catch (const KivError &error) {
        streams.err << "kivcards-cli: soak of " << options.project << ": " << error.description() << "\n";
        return 1;
    }
}

int SoakWorkerCommand::run(const QStringList &arguments, CliStreams &)
{
    const CliArguments args(arguments, {QStringLiteral("login"), QStringLiteral("process"), QStringLiteral("journal"),
                                        QStringLiteral("seed"), QStringLiteral("until"), QStringLiteral("first"),
                                        QStringLiteral("last"), QStringLiteral("think-ms"), QStringLiteral("pause-ms")});
    SoakWorkerOptions options;
    options.project = args.single(QStringLiteral("PROJECT"));
    options.login = args.text(QStringLiteral("login"));
    // --process defaults to 0, which no given value can be, so 0 in the check below means it was
    // missing.
    options.process = int(args.integer(QStringLiteral("process"), 0, 1, AnyCount));
    options.journal = args.text(QStringLiteral("journal"));
    options.seed = quint64(args.integer(QStringLiteral("seed"), 1, 0, std::numeric_limits<qint64>::max()));
    // --until is milliseconds since the epoch; without it the value is 0.
    options.until = QDateTime::fromMSecsSinceEpoch(args.integer(QStringLiteral("until"), 0, 0, std::numeric_limits<qint64>::max()));
    options.firstDay = args.date(QStringLiteral("first"), QDate::currentDate());
    // The last day defaults to the first, giving a one-day range.
    options.lastDay = args.date(QStringLiteral("last"), options.firstDay);
    options.thinkMs = int(args.integer(QStringLiteral("think-ms"), options.thinkMs, 100, 600'000));
    options.pauseMs = int(args.integer(QStringLiteral("pause-ms"), options.pauseMs, 0, 600'000));
    if (options.login.isEmpty() || options.journal.isEmpty() || options.process == 0)
        throw UsageError(QStringLiteral("--login, --process and --journal are required"));
    return runSoakWorker(options);
}
