#pragma once

#include "users/firsttimesetup.h"

#include <QString>
#include <QStringList>

#include <functional>

class KivError;
class QLocale;
struct AppContext;

// The sign-on of start-up: sets the session's userId (and userStrength and
// assistMode when it knows them), or sets abortStartup when the user gave up.
// It reads the login and password given on the command line from the session.
using SignOnStep = std::function<void(AppContext &)>;

// The abbreviated language name of a locale as the program has always used
// it, upper-cased: "ENG" for British English, "ENU" for American English,
// "DEU", "FRA" ... Empty for the C locale.
QString abbreviatedLanguageName(const QLocale &locale);

// "Lucida Console" when that font is installed, else "MS Sans Serif".
QString smallFontNameFor(const QStringList &installedFamilies);

// The project made when start-up finds none named: the first-time set-up's
// starter project, "Data/KivCards.mdb" in the user's data folder (older
// set-ups made it in the program's folder; that place is still recognised).
namespace StarterProject {

inline const QString RelativePath = QStringLiteral("Data/KivCards.mdb");

// True for either of the two places a starter project may live.
bool isStarterPath(const QString &path, const InstallFolders &folders);

}  // namespace StarterProject

// The main window's Load: the settings store, the command line, the sign-on,
// the locale and the user's rights, then the check that the project exists.
// The menus and the toolbar are the window's part; this class holds the rules.
class StartupSequence {
public:
    StartupSequence(AppContext &context, SignOnStep signOn, InstallFolders folders);

    // Everything up to the check of the project file. When no project is
    // named at all, the starter project is made (or taken when it exists) and
    // becomes the most recent one. Returns false when the start-up was
    // abandoned (the sign-on was cancelled or failed): the program then ends.
    // Throws KivError when a step fails.
    bool run(const QString &commandLine);

    // The project file must exist (error 53 otherwise).
    void checkProjectFile() const;

    // The start-up's own failure messages. Returns true when the open-project
    // dialog is to follow (a missing file).
    bool reportFailure(const KivError &error) const;

private:
    void ensureStarterProject();

    AppContext &m_context;
    SignOnStep m_signOn;
    InstallFolders m_folders;
};
