#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// The per-user settings that outlive a run, addressed by section and key like
// the old registry: application "KivCards", the section "KivCardSettings" and
// one section per login. A missing key reads as the empty text; a login finds
// its section whatever the case of its letters.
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

    // A login's own section (matched without regard to case).
    QString user(const QString &login, const QString &key) const { return value(login, key); }
    void setUser(const QString &login, const QString &key, const QString &v) { setValue(login, key, v); }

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
    std::unique_ptr<QSettings> m_settings;
};
