#pragma once

#include "cli/clicommand.h"

// kivcards-cli new PATH: an empty project with the default settings.
class NewCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("new"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};

// The login a command-line run writes into a project it makes.
QString cliUserId();

// Says that path exists and returns exit code 1; a new project never
// replaces a file.
int refuseExistingFile(const QString &path, CliStreams &streams);
