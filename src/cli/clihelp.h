#pragma once

#include "common/helppage.h"

#include <QString>

// Everything kivcards-cli says about itself, in one table: each command's
// synopsis (its usage line), what it does and its options. --help prints
// it, a command's usage error quotes its synopsis, and the build renders
// the man page kivcards-cli(1) from it.
namespace CliHelp {

// The synopsis after "kivcards-cli " of the command named name ("new PATH");
// empty for a name the table does not hold.
QString synopsis(const QString &name);

// The names of the commands, in the order --help lists them.
QStringList commandNames();

HelpPage page();

// "kivcards-cli 1.2.3", what --version prints.
QString versionLine();

}  // namespace CliHelp
