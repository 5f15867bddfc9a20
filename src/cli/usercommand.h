#pragma once

#include "cli/clicommand.h"

// kivcards-cli user add LOGIN --rights full|read-only [--user LOGIN]: adds a
// user to this workstation's settings, as the first-time set-up does. While
// the settings hold no user the first one is added without a sign-on (its
// password from KIVCARDS_PASSWORD or typed twice on the terminal); after
// that only a signed-on full user adds users (--user with KIVCARDS_PASSWORD,
// the new user's password from KIVCARDS_NEW_PASSWORD or the terminal).
class UserCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("user"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};
