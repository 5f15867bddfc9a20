#pragma once

#include "common/notice.h"

#include <optional>

class KivError;
class SettingsStore;
struct AppContext;

// Where the program is installed and where the user may keep files.
struct InstallFolders {
    QString program;   // the program's own files: beside it in a build, else where installed
    QString userData;  // the user's writable data folder

    // The running program's files (common/installlayout) and the user's
    // application data folder.
    static InstallFolders current();
};

// The first-time set-up's rule: checks the first user's login and password,
// then creates the user, the program-wide settings and, when missing, the
// starter project.
class FirstTimeSetUp {
public:
    enum class Result {
        LoginMissing,
        LoginNotStorable,  // the login cannot have settings of its own
        PasswordLength,  // empty, shorter than 6 or longer than 24
        Mismatch,        // the confirmation differs: both boxes are emptied
        Done,
    };

    struct Outcome {
        Result result;
        QList<Notice> notices;
    };

    static constexpr int MinPasswordLength = 6;
    static constexpr int MaxPasswordLength = 24;

    FirstTimeSetUp(AppContext &context, InstallFolders folders);

    // One press of OK. On success the user section and "KivCardSettings" are
    // written and userId, userStrength and iconPath set, and projectPath when
    // no project was named at the start. Throws
    // KivError when the starter project cannot be made; nothing is written
    // then.
    Outcome submit(const QString &login, const QString &password, const QString &confirmation, bool readOnly);

    // The checks of a new user's login and password (typed twice): the
    // refusal, or nothing when they may be stored. Shared by every way a
    // user is added.
    static std::optional<Outcome> checkAccount(const QString &login, const QString &password,
                                               const QString &confirmation);
    // Writes a new user's section: the password's hash, the rights
    // ("3" or "1") and the options every new user starts with.
    static void writeUser(SettingsStore &settings, const QString &login, const QString &password,
                          const QString &strength, const QString &programFolder);

    // The starter project: "Data/KivCards.mdb" in the user's data folder
    // (QStandardPaths::AppDataLocation), wherever the program is installed.
    // Creates the Data folder.
    static QString starterProjectPath(const InstallFolders &folders);

    static Notice cancelled();
    static Notice unexpectedError(const KivError &error);

private:
    AppContext &m_context;
    InstallFolders m_folders;
};
