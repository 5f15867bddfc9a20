#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// Where a command writes: results to out, messages and errors to err.
struct CliStreams {
    QTextStream &out;
    QTextStream &err;
};

// One kivcards-cli command. run() returns the exit code (0 done, 1 refused
// or failed); it throws UsageError for arguments that do not fit and
// KivError for a project it cannot use.
class CliCommand {
public:
    virtual ~CliCommand() = default;
    virtual QString name() const = 0;
    // The synopsis after "kivcards-cli ", e.g. "new PATH", from the help
    // table (cli/clihelp).
    QString synopsis() const;
    virtual int run(const QStringList &arguments, CliStreams &streams) = 0;
};
