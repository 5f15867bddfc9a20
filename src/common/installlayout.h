#pragma once

#include <QString>

// Where the files the program ships with are. Run from its build folder,
// they are beside the program: Icons/, Colours.vlx and the manual in Help/.
// Installed under a prefix, the program is <prefix>/bin/kivcards, the icons
// and Colours.vlx are in <prefix>/share/kivcards and the manual in
// <prefix>/share/doc/kivcards/manual. The build sets both relative paths.
namespace InstallLayout {

// The folder of the move icons and Colours.vlx for a program in programDir:
// the installed folder when it exists, else programDir itself.
QString filesFolder(const QString &programDir);

// The manual's folder for that files folder: its Help folder when there is
// one, the installed manual's folder for an installed files folder (whether
// or not the manual is there), else the Help folder it would have.
QString manualFolder(const QString &filesFolder);

// The manual's first page in that folder (Help and --help both name it).
QString manualPage(const QString &filesFolder);

}  // namespace InstallLayout
