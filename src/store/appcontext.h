#pragma once

#include "common/dialogs.h"
#include "store/boarddocument.h"
#include "store/projectdatabase.h"
#include "store/projectsession.h"
#include "store/settingsstore.h"

// What every part of the program works with: the project session (project,
// user, settings in force), the board document, the settings store, the
// shared project connection and the dialogs. The application (or a test)
// owns one and hands it down by reference.
struct AppContext {
    AppContext(SettingsStore &settingsStore, Dialogs &dialogsImpl) : settings(settingsStore), dialogs(dialogsImpl) {}

    ProjectSession session;
    BoardDocument document;
    SettingsStore &settings;
    Dialogs &dialogs;
    ProjectDatabase db;

    // Points the shared connection at the project in session.projectPath.
    void useProject(const QString &path)
    {
        session.projectPath = path;
        db.setPath(path);
    }
};
