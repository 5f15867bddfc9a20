#include "cli/clicommands.h"

#include "common/kiverror.h"
#include "store/schema.h"

#include <QFile>
#include <QTextStream>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

int usage()
{
    err() << "usage: kivcards-cli new PATH\n";
    err().flush();
    return 2;
}

int newProject(const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    const QString path = args.first();
    if (QFile::exists(path)) {
        err() << "kivcards-cli: " << path << " already exists; choose a new file name.\n";
        err().flush();
        return 1;
    }
    try {
        Schema::createProject(path, qEnvironmentVariable("USER", QStringLiteral("kivcards")));
    } catch (const KivError &error) {
        err() << "kivcards-cli: " << error.description() << "\n";
        err().flush();
        return 1;
    }
    out() << "Created project " << path << "\n";
    out().flush();
    return 0;
}

}  // namespace

int runCli(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return usage();
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QStringLiteral("new"))
        return newProject(rest);
    return usage();
}
