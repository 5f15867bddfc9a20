/*
 * Creates an empty project, refusing any existing local file, and provides the login and the
 * refusal message shared with generate.
 */
#include "cli/newcommand.h"

#include "cli/cliarguments.h"
#include "store/projectlocation.h"
#include "store/schema.h"

#include <QFile>

QString cliUserId()
{
    // The USER environment variable, or "kivcards" when it is not set.
    return qEnvironmentVariable("USER", QStringLiteral("kivcards"));
}

int refuseExistingFile(const QString &path, CliStreams &streams)
{
    streams.err << "kivcards-cli: " << path << " already exists; choose a new file name.\n";
    return 1;
}

int NewCommand::run(const QStringList &arguments, CliStreams &streams)
{
    const QString path = CliArguments(arguments, {}).single(QStringLiteral("PATH"));
    // Server URIs skip the existence check; a local path that exists is refused with exit 1.
    if (!ProjectLocation::isServerUri(path) && QFile::exists(path))
        return refuseExistingFile(path, streams);
    Schema::createProject(path, cliUserId());
    streams.out << "Created project " << ProjectLocation::display(path) << "\n";
    return 0;
}
