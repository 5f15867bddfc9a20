#pragma once

#include "cli/clicommand.h"

// kivcards-cli copy SOURCE DEST [--replace]: a whole project from a file to
// a server or back (store/projectcopy).
class CopyCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("copy"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};
