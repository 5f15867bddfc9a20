#pragma once

#include "cli/clicommand.h"

// kivcards-cli generate PATH --cards N [--panels P] [--days D] [--seed S]
// [--end YYYY-MM-DD]: a large project for trials and benchmarks.
class GenerateCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("generate"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};
