/*
 * Holds the program's command table and its top-level dispatch: runCli answers help and --version
 * itself, finds the command named by the first word and runs it on the remaining words. The exit
 * code comes from the command, except that a UsageError prints the problem and that command's
 * usage line with code 2, and a KivError prints its description with code 1. Usage lines come from
 * the help table through synopsis(), so a command the table lacks is never listed.
 */
#include "cli/clicommands.h"

#include "cli/boardcommand.h"
#include "cli/cardcommand.h"
#include "cli/cliarguments.h"
#include "cli/clicommand.h"
#include "cli/clihelp.h"
#include "cli/compactcommand.h"
#include "cli/copycommand.h"
#include "cli/exportcommand.h"
#include "cli/findcommand.h"
#include "cli/generatecommand.h"
#include "cli/historycommand.h"
#include "cli/importcommand.h"
#include "cli/infocommand.h"
#include "cli/newcommand.h"
#include "cli/replicatecommand.h"
#include "cli/reportcommand.h"
#include "cli/soakcommand.h"
#include "cli/usercommand.h"
#include "common/kiverror.h"

#include <QTextStream>

#include <memory>
#include <vector>

namespace {

// The table's order is the order the usage lines are printed in.
std::vector<std::unique_ptr<CliCommand>> allCommands()
{
    std::vector<std::unique_ptr<CliCommand>> commands;
    commands.push_back(std::make_unique<NewCommand>());
    commands.push_back(std::make_unique<CopyCommand>());
    commands.push_back(std::make_unique<GenerateCommand>());
    commands.push_back(std::make_unique<BoardCommand>());
    commands.push_back(std::make_unique<CompactCommand>());
    commands.push_back(std::make_unique<FindCommand>());
    commands.push_back(std::make_unique<ReplicateCommand>());
    commands.push_back(std::make_unique<ReportCommand>());
    commands.push_back(std::make_unique<ExportCommand>());
    commands.push_back(std::make_unique<ImportCommand>());
    commands.push_back(std::make_unique<UserCommand>());
    commands.push_back(std::make_unique<InfoCommand>());
    commands.push_back(std::make_unique<UpgradeCommand>());
    commands.push_back(std::make_unique<HistoryCommand>());
    commands.push_back(std::make_unique<CardCommand>());
    commands.push_back(std::make_unique<SoakCommand>());
    commands.push_back(std::make_unique<SoakWorkerCommand>());
    return commands;
}

int usage(CliStreams &streams, const std::vector<std::unique_ptr<CliCommand>> &commands, const CliCommand *only,
          const QString &problem)
{
    if (!problem.isEmpty())
        streams.err << "kivcards-cli: " << problem << "\n";
    // The padding is as wide as "usage: ", so later lines line up under the first.
    const char *lead = "usage: ";
    for (const auto &command : commands) {
        // A command the help does not list (the soak's workers) has no usage line.
        if ((only && only != command.get()) || command->synopsis().isEmpty())
            continue;
        streams.err << lead << "kivcards-cli " << command->synopsis() << "\n";
        lead = "       ";
    }
    // The code is 2 whether or not a problem line was printed.
    return 2;
}

int help(CliStreams &streams)
{
    streams.out << CliHelp::page().text();
    return 0;
}

}  // namespace

QString CliCommand::synopsis() const { return CliHelp::synopsis(name()); }

int runCli(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    CliStreams streams{out, err};
    const auto commands = allCommands();

    // With no words at all every usage line is printed and the exit is 2, with no problem line.
    if (arguments.isEmpty())
        return usage(streams, commands, nullptr, {});
    if (arguments.first() == QStringLiteral("--help") || arguments.first() == QStringLiteral("help"))
        return help(streams);
    if (arguments.first() == QStringLiteral("--version")) {
        streams.out << CliHelp::versionLine() << "\n";
        return 0;
    }
    CliCommand *command = nullptr;
    // Names are compared exactly, case included.
    for (const auto &each : commands)
        if (each->name() == arguments.first())
            command = each.get();
    if (!command)
        return usage(streams, commands, nullptr, QStringLiteral("unknown command %1").arg(arguments.first()));

    try {
        return command->run(arguments.mid(1), streams);
    } catch (const UsageError &error) {
        // Only the failing command's usage follows its problem.
        return usage(streams, commands, command, error.message());
    } catch (const KivError &error) {
        // A KivError the command does not handle itself ends here with exit 1; other exception
        // types pass on to the caller.
        err << "kivcards-cli: " << error.description() << "\n";
        return 1;
    }
}
