#pragma once

#include "cli/clicommand.h"

// kivcards-cli find PATH TERM... [--or] [--date YYYY-MM-DD]: the cards whose
// text holds the terms (all of them, or any with --or; on one date with
// --date), as JSON on standard output, by the Find dialog's own search. A
// bad argument (more than FindSearch::MaxTerms terms included), a missing
// file or a file that is not a project ends with exit code 2 and one line on
// standard error.
class FindCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("find"); }
    int run(const QStringList &arguments, CliStreams &streams) override;
};
