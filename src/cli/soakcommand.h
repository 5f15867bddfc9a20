#pragma once

#include "cli/clicommand.h"

// kivcards-cli soak PROJECT --workers N --seconds S ... --json OUT.json:
// planners' processes at work on one project under faults, then the check
// of what they left (soak/soakdriver.h).
class SoakCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("soak"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};

// kivcards-cli soak-worker PROJECT ...: one of the soak's planners, started
// by the soak itself (not listed in the help).
class SoakWorkerCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("soak-worker"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};
