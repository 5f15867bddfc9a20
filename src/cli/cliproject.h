#pragma once

#include "cli/clicommand.h"
#include "store/appcontext.h"
#include "store/scratchsettings.h"

#include <QString>

// A project used by one command of the command line: the user's options are
// read from a scratch copy of their settings file, so that what the program's
// code writes there stays out of the user's own file; messages go to the
// dialogs the command gives.
class CliProject {
public:
    CliProject(const QString &path, Dialogs &dialogs);

    AppContext &context() { return m_context; }
    SettingsStore &settings() { return m_settings.store(); }

private:
    ScratchSettings m_settings;
    AppContext m_context;
};

// True, after saying so on the error stream, when no project file is there.
bool projectFileMissing(const QString &path, CliStreams &streams);
