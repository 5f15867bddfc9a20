#pragma once

#include "cli/clicommand.h"

// kivcards-cli export PATH --fields Kiv3,Kiv4,... [--date YYYY-MM-DD]
// [--period w|m|q|y] [--removed] [--user LOGIN] --csv OUT.csv: the report
// builder's CSV file. Without --date every card is taken; with it the cards
// of that date (or of its period). Exit 1 when there are no cards.
class ExportCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("export"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};
