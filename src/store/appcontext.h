#pragma once

#include "common/dialogs.h"
#include "store/programstate.h"
#include "store/projectdatabase.h"
#include "store/settingsstore.h"

// What every part of the program works with: the run's state, the settings
// store, the shared project connection and the dialogs. The application (or a
// test) owns one and hands it down by reference.
struct AppContext {
    AppContext(SettingsStore &settingsStore, Dialogs &dialogsImpl) : settings(settingsStore), dialogs(dialogsImpl) {}

    ProgramState state;
    SettingsStore &settings;
    Dialogs &dialogs;
    ProjectDatabase db;

    // Points the shared connection at the project in state.projectPath.
    void useProject(const QString &path)
    {
        state.projectPath = path;
        db.setPath(path);
    }
};
