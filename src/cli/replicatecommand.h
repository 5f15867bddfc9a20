#pragma once

#include "cli/clicommand.h"

// kivcards-cli replicate PATH --ref N --option once|daily|weekly|fortnightly|
// monthly|weekdays|weeks-ahead [--count K] [--from YYYY-MM-DD] [--user LOGIN]
// [--warn-conflicts]: copies a saved card as the Replicate dialog does (the
// same run, the same checks; nobody is there to answer, so a booking
// question counts as No) and prints the copies made as JSON.
class ReplicateCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("replicate"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};
