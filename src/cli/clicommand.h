#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTextStream>

// Where a command writes: results to out, messages and errors to err.
struct CliStreams {
    QTextStream &out;
    QTextStream &err;

    // Writes UTF-8 text (a JSON document) to out as it is, without decoding
    // it into a string first.
    void writeOut(const QByteArray &utf8)
    {
        out.flush();
        if (QIODevice *device = out.device())
            device->write(utf8);
        else
            out << utf8;
    }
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
