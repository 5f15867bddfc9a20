#pragma once

#include "store/projectsettings.h"

#include <QString>

// The rights a user's "Strength" setting names.
namespace UserRights {
inline const QString Full = QStringLiteral("3");
inline const QString ReadOnly = QStringLiteral("1");
}  // namespace UserRights

// The run's project and user: which project is open (and the recently-used
// list), who is signed on and with what rights, and the project settings in
// force. The application owns one, in its AppContext.
struct ProjectSession {
    // Project and access.
    QString projectPath;
    QString providerName = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    QString iconPath;
    QString mruFile1, mruFile2, mruFile3, mruFile4;

    // The signed-on user.
    QString userId;
    QString userStrength;
    bool assistMode = false;
    bool abortStartup = false;
    QString cmdLineUser, cmdLinePassword;
    QString localeLanguage;

    ProjectSettings settings;

    bool isReadOnlyUser() const { return userStrength == UserRights::ReadOnly; }
    // "Colour" where the system speaks British English, else "Color".
    QString colourWord() const
    {
        return localeLanguage == QStringLiteral("ENG") ? QStringLiteral("Colour") : QStringLiteral("Color");
    }
};
