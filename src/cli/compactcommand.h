#pragma once

#include "cli/clicommand.h"

// kivcards-cli compact PATH: compacts a project file in place, the way the
// program does, and prints its size before and after. Refused while another
// user holds the file. It changes the file, so it needs a signed-on user with
// full rights.
class CompactCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("compact"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};
