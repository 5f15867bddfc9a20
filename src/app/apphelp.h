#pragma once

#include "common/helppage.h"

#include <QString>

// What kivcards says about itself: --help prints it, and the build renders
// the man page kivcards(1) from it.
namespace AppHelp {

// filesFolder: the move icons and Colours.vlx; manualFile: the manual's
// index page. The program names its own, the man page the installed ones.
HelpPage page(const QString &filesFolder, const QString &manualFile);

// "kivcards 1.2.3", what --version prints.
QString versionLine();

}  // namespace AppHelp
