#pragma once

#include "cli/clicommand.h"

// kivcards-cli info PATH: what a project file is, as JSON, without changing
// it: its schema version and the program's, whether it needs an upgrade,
// whether it opens read-only here, its cards and panels, its word index and
// its journal mode.
class InfoCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("info"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};

// kivcards-cli upgrade PATH: brings a project file to this program's version
// (the copy beside it first) and builds its word index, then prints what it
// did as JSON. Exit code 1 with a one-line message when it cannot.
class UpgradeCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("upgrade"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};
