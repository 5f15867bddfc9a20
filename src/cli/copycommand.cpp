/*
 * Runs copy. It checks that the source file exists unless the source is a server address.
 * ProjectCopy then copies the whole project, and the command prints each table's row count,
 * tab-separated, before one summary line.
 */
#include "cli/copycommand.h"

#include "cli/cliarguments.h"
#include "common/kiverror.h"
#include "store/projectcopy.h"
#include "store/projectlocation.h"

#include <QFile>

int CopyCommand::run(const QStringList &arguments, CliStreams &streams)
{
    QStringList rest = arguments;
    // --replace is removed before parsing because the parser is given no option names. Every
    // occurrence is removed, so giving it twice has the same effect as once.
    const bool replace = rest.removeAll(QStringLiteral("--replace")) > 0;
    const CliArguments parsed(rest, {});
    if (parsed.positional().size() != 2)
        throw UsageError(QStringLiteral("copy takes a SOURCE and a DEST"));
    const QString source = parsed.positional().at(0);
    const QString destination = parsed.positional().at(1);
    if (!ProjectLocation::isServerUri(source) && !QFile::exists(source)) {
        streams.err << "kivcards-cli: " << source << ": no such project file\n";
        return 1;
    }
    try {
        // Any KivError from the copy, whether on reading SOURCE or writing DEST, ends in the catch
        // below with exit code 1 and nothing printed to standard output.
        const QList<ProjectCopy::TableCount> counts = ProjectCopy(source, destination, replace).run();
        for (const ProjectCopy::TableCount &count : counts)
            streams.out << count.table << "\t" << count.rows << "\n";
        streams.out << "Copied " << ProjectLocation::display(source) << " to " << ProjectLocation::display(destination)
                    << "\n";
        return 0;
    } catch (const KivError &error) {
        streams.err << "kivcards-cli: " << error.description() << "\n";
        return 1;
    }
}
