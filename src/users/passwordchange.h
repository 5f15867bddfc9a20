#pragma once

#include "users/attemptcounter.h"
#include "common/notice.h"
#include "users/passwordstore.h"

class SettingsStore;

// The change-password rule, one step per press of OK: the login and current
// password are checked each time; then the new password is asked for, then
// its confirmation, and only a confirmed new password is stored (hashed).
// Wrong current passwords are counted by a counter that outlives one showing
// of the dialog.
class PasswordChange {
public:
    enum class Step { Current, NewPassword, Confirm };

    enum class Result {
        LoginMissing,
        CurrentTooShort,
        UnknownLogin,
        WrongCurrent,
        LockedOut,    // the wrong current password used up the attempts: the dialog closes
        AskNew,       // the current password is right: ask for the new one
        SameAsOld,
        NewTooShort,  // ignored without a message
        AskConfirm,
        Mismatch,     // the confirmation differs: nothing is changed, the dialog closes
        Changed,      // the new password is stored, the dialog closes
    };

    struct Outcome {
        Result result;
        QList<Notice> notices;
        bool closesDialog() const
        {
            return result == Result::LockedOut || result == Result::Mismatch || result == Result::Changed;
        }
    };

    static constexpr int MinPasswordLength = 6;

    PasswordChange(SettingsStore &settings, AttemptCounter &attempts);

    // Back to the first step, forgetting a new password typed so far.
    void restart();
    Step step() const { return m_step; }

    // entry is the new-password box (the new password at Step::NewPassword,
    // its confirmation at Step::Confirm).
    Outcome submit(const QString &login, const QString &current, const QString &entry);

    static Notice cancelled();

private:
    bool currentIsVerified(const QString &login, const QString &current) const;

    PasswordStore m_store;
    AttemptCounter &m_attempts;
    Step m_step = Step::Current;
    QString m_newPassword;
    // The login and password last found right, so that the later steps do not
    // pay for the slow hash again.
    QString m_verifiedLogin;
    QString m_verifiedPassword;
};
