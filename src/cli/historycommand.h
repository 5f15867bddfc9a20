#pragma once

#include "cli/clicommand.h"

// kivcards-cli history PATH --ref N | --since YYYY-MM-DD [--user LOGIN]:
// the card history as JSON, newest first: one card's changes, or every
// change made since a day (by one login when --user is given). Reads only.
class HistoryCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("history"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};
