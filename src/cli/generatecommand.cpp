/*
 * Generates a project of synthetic cards from the --cards, --panels, --days, --seed and --end
 * options, refuses an existing path and prints a summary with the elapsed time in milliseconds.
 */
#include "cli/generatecommand.h"

#include "cli/cliarguments.h"
#include "cli/newcommand.h"
#include "store/projectgenerator.h"

#include <QElapsedTimer>
#include <QFile>

#include <limits>

int GenerateCommand::run(const QStringList &arguments, CliStreams &streams)
{
    const CliArguments args(arguments, {QStringLiteral("cards"), QStringLiteral("panels"), QStringLiteral("days"),
                                        QStringLiteral("seed"), QStringLiteral("end")});
    const QString path = args.single(QStringLiteral("PATH"));
    if (!args.has(QStringLiteral("cards")))
        throw UsageError(QStringLiteral("--cards is required"));

    GeneratorOptions options;
    // --cards is required and may be 0 up to 100,000,000; each other option falls back to the
    // GeneratorOptions default and is range-checked, e.g. --days may be at most 36,600.
    options.cards = int(args.integer(QStringLiteral("cards"), 0, 0, 100'000'000));
    options.panels = int(args.integer(QStringLiteral("panels"), options.panels, 1, ProjectGenerator::MaxPanels));
    options.days = int(args.integer(QStringLiteral("days"), options.days, 1, 366 * 100));
    // The seed is read as a non-negative qint64 and then widened to unsigned.
    options.seed = quint64(args.integer(QStringLiteral("seed"), qint64(options.seed), 0,
                                        std::numeric_limits<qint64>::max()));
    options.lastDay = args.date(QStringLiteral("end"), options.lastDay);
    options.userId = cliUserId();

    // Unlike new, there is no server-URI exception here: any existing path is refused with exit 1
    // before anything is generated.
    if (QFile::exists(path))
        return refuseExistingFile(path, streams);

    // The timer covers only the generation, not the argument checks.
    QElapsedTimer timer;
    timer.start();
    const GeneratedProject project = ProjectGenerator(options).generate(path);
    streams.out << "Generated " << project.cards << " cards on " << project.panels << " panels of "
                << project.slotsPerPanel << " slots (panel size " << project.panelsNum << ") from "
                << project.firstDay.toString(Qt::ISODate) << " to " << project.lastDay.toString(Qt::ISODate)
                << " in " << path << " (" << timer.elapsed() << " ms)\n";
    // The busiest-day line is printed only when the generator reports a valid day.
    if (project.busiestDay.isValid())
        streams.out << "Busiest day: " << project.busiestDay.toString(Qt::ISODate) << " with "
                    << project.busiestDayCards << " cards\n";
    return 0;
}
