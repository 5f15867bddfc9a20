#pragma once

#include "users/attemptcounter.h"
#include "common/notice.h"
#include "users/passwordstore.h"

class SettingsStore;
struct ProjectSession;

// The sign-on's rule: checks a login and password against the workstation's
// users, counts wrong passwords, and on success signs the user on in the
// session. A login the store does not know is not counted as a wrong
// password.
class SignOnCheck {
public:
    enum class Result {
        LoginMissing,
        LoginNotStorable,  // the login cannot have settings of its own
        PasswordTooShort,
        UnknownLogin,
        WrongPassword,
        LockedOut,  // the last allowed attempt was wrong: start-up ends
        SignedOn,
    };

    struct Outcome {
        Result result;
        QList<Notice> notices;
    };

    static constexpr int MinPasswordLength = 6;

    SignOnCheck(SettingsStore &settings, ProjectSession &session);

    // One press of OK. On success sets userId, userStrength and, when asked
    // for, assistMode; a password still stored in the older form is replaced
    // by its hash.
    Outcome submit(const QString &login, const QString &password, bool assist);

    int failedAttempts() const { return m_attempts.failures(); }

    static Notice loginMissing();
    // A login that cannot be stored among the settings (the program's own
    // section name), refused at set-up and at sign-on.
    static Notice loginNotStorable(const QString &login);
    static Notice unknownLogin();
    // Cancelling the sign-on.
    static Notice cancelled();

private:
    PasswordStore m_store;
    ProjectSession &m_session;
    AttemptCounter m_attempts;
};
