#pragma once

#include "cli/clicommand.h"

#include <optional>

class CliArguments;

// The view options board and report share: --period none|w|m|q|y and
// --dateview; nothing when not given. A value that is not one is a UsageError.
std::optional<QString> periodOption(const CliArguments &args);
std::optional<QString> dateViewOption(const CliArguments &args);

// kivcards-cli board PATH [--date YYYY-MM-DD] [--user LOGIN]
// [--period none|w|m|q|y] [--dateview "=|<=|>=|<|>"] [--flip FIELD]: the
// cards the board shows for a date, as JSON on standard output; with --flip
// the board re-analysed by that card column.
class BoardCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("board"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};
