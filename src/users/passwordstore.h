#pragma once

#include <QString>

class SettingsStore;

// The workstation's users: one settings section per login (matched without
// regard to case) holding its "Password" and its "Strength". New passwords
// are stored hashed; a password still in the older scrambled form is read
// with the scramble key of the settings.
class PasswordStore {
public:
    enum class Check {
        UnknownLogin,  // no password stored for the login
        Wrong,
        Right,
    };

    struct Result {
        Check check = Check::UnknownLogin;
        bool oldForm = false;  // the stored password is still in the scrambled form
    };

    static inline const QString PasswordKey = QStringLiteral("Password");
    static inline const QString StrengthKey = QStringLiteral("Strength");

    explicit PasswordStore(SettingsStore &settings) : m_settings(settings) {}

    // Compares password with the one stored for login; upper and lower case
    // are distinct.
    Result check(const QString &login, const QString &password) const;

    // Stores password for login in the hashed form.
    void setPassword(const QString &login, const QString &password);

    // Whether login has a password stored: is a user of this workstation.
    bool isUser(const QString &login) const;
    // Whether any login has a password stored (the first-time set-up has
    // been made, or a user added).
    bool anyUser() const;

    // The user's rights as stored; a missing value reads as read-only.
    QString strength(const QString &login) const;

private:
    SettingsStore &m_settings;
};
