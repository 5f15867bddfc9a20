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

class ProjectDatabase;

// Whether a command changes the project or only reads it.
enum class CliAccess { Reads, Changes };

// What every command does before it works on a project: checks that the file
// is a project and checks its version as opening it in the program does. A
// command that changes the project upgrades an older file; one that only
// reads reads it as it is (read-only) when it can, and refuses it otherwise.
// A newer file is opened read-only, which is said on the error stream.
// Throws KivError.
void prepareProject(ProjectDatabase &db, CliStreams &streams, CliAccess access);

// True, after saying so on the error stream, when no project file is there.
bool projectFileMissing(const QString &path, CliStreams &streams);
