#pragma once

#include "cli/clicommand.h"

// kivcards-cli report PATH --kind cards|listing|card|board [--date YYYY-MM-DD]
// [--ref N] [--user LOGIN] [--period none|w|m|q|y] [--dateview OP] --pdf OUT:
// the day reports, the card report or the board print, rendered into a PDF
// file as the program prints them. Exit 1 when there are no cards.
class ReportCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("report"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};
