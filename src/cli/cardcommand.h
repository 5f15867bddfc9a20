#pragma once

#include "cli/clicommand.h"

// kivcards-cli card PATH --ref N | --new --set FIELD=VALUE ... --user LOGIN:
// changes a saved card, or adds one, exactly as the card editor's save does
// (the same checks and messages: posting into the past, the card lock, the
// overbooking questions answered No, the field rules, the change marker),
// and prints {"ref": N}. Exit 1 with the program's message when a check
// refuses; 2 for arguments that do not fit.
class CardCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("card"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};
