#pragma once

#include "cli/clicommand.h"

// kivcards-cli import PATH --csv IN.csv --user LOGIN [--dry-run]: adds the
// KivCards of a CSV file (the export's, or a spreadsheet's with the same
// headings) to a project, every card checked as the card editor checks a
// card it saves, all written in one transaction or none. With --dry-run
// every check is made and nothing is written. Exit 1 when a line of the file
// is refused (each named with its line) or the project cannot take them.
class ImportCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("import"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};
