#pragma once

#include "users/firsttimesetup.h"

class QWidget;
struct AppContext;

// The start-up's sign-on: a workstation never set up ("iconpath" empty) gets
// the first-time set-up, every other the sign-on. Returns true with userId,
// userStrength (and assistMode when asked for) set; after a set-up also
// iconPath and projectPath. Returns false with abortStartup set when the user
// cancelled or failed to sign on: the program then ends.
bool runSignOn(AppContext &context, QWidget *parent);
bool runSignOn(AppContext &context, QWidget *parent, const InstallFolders &folders);
