#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// The per-user settings that outlive a run, addressed by section and key like
// the old registry: application "KivCards", the section "KivCardSettings" and
// one section per login. A missing key reads as the empty text; a login finds
// its section whatever the case of its letters.
//
// A login's section is named after the login, except that "/" and "\" (which
// the settings file reads as nested sections) and "%" are written as %2F,
// %5C and %25, so every login has a section of its own. Logins that hold none
// of these keep the section they always had; a login with "%" written before
// this mapping is still found under its old name. The one login that cannot
// be stored is the program's own section name.
//
// The file holds password hashes, so it is created, and kept, readable and
// writable by its owner only (0600).
class SettingsStore {
public:
    // The user's own settings file.
    SettingsStore();
    // A settings file at a chosen path (tests, portable use).
    explicit SettingsStore(const QString &iniPath);
    ~SettingsStore();

    static inline const QString Application = QStringLiteral("KivCards");
    static inline const QString ProgramSection = QStringLiteral("KivCardSettings");

    QString value(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    bool hasSection(const QString &section) const;
    QStringList sections() const;

    // The program-wide section.
    QString program(const QString &key) const { return value(ProgramSection, key); }
    void setProgram(const QString &key, const QString &v) { setValue(ProgramSection, key, v); }

    // Whether login can have a section of its own (see above).
    static bool canStoreLogin(const QString &login);
    // The section name for login.
    static QString loginSection(const QString &login);

    // A login's own section (matched without regard to case).
    QString user(const QString &login, const QString &key) const;
    void setUser(const QString &login, const QString &key, const QString &v);

    // "Y"/"N" switches.
    bool userSwitch(const QString &login, const QString &key) const { return user(login, key) == QStringLiteral("Y"); }
    void setUserSwitch(const QString &login, const QString &key, bool on)
    {
        setUser(login, key, on ? QStringLiteral("Y") : QStringLiteral("N"));
    }

    QString fileName() const;
    void sync();

private:
    QString resolveSection(const QString &section) const;
    // The stored section a login reads and writes: its mapped name, or the
    // name an older settings file used for it.
    QString userSection(const QString &login) const;
    std::unique_ptr<QSettings> m_settings;
    bool m_madePrivate = false;  // the file exists with its owner's rights only
};
