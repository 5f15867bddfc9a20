/*
 * Works as a small state machine driven by submit. Each press checks the login and current
 * password again, then moves Current → NewPassword → Confirm. The hash is stored only when the
 * confirmation equals the remembered new password. A mismatch or a stored change calls restart, so
 * the next try begins at the first step. Wrong current passwords are counted on the shared
 * AttemptCounter.
 */
#include "users/passwordchange.h"

#include "users/signoncheck.h"

PasswordChange::PasswordChange(SettingsStore &settings, AttemptCounter &attempts)
    : m_store(settings), m_attempts(attempts)
{
}

void PasswordChange::restart()
{
    m_step = Step::Current;
    m_newPassword.clear();
    m_verifiedLogin.clear();
    m_verifiedPassword.clear();
}

Notice PasswordChange::cancelled()
{
    return {QStringLiteral("KivCards Lite Change Password Cancelled"), QStringLiteral("Your Password has not been changed"),
            MessageIcon::Warning};
}

bool PasswordChange::currentIsVerified(const QString &login, const QString &current) const
{
    // An empty verified login means nothing has been verified yet, so no login can match it.
    return !m_verifiedLogin.isEmpty() && login == m_verifiedLogin && current == m_verifiedPassword;
}

PasswordChange::Outcome PasswordChange::submit(const QString &login, const QString &current, const QString &entry)
{
    if (login.isEmpty())
        return {Result::LoginMissing, {SignOnCheck::loginMissing()}};
    if (current.size() < MinPasswordLength)
        return {Result::CurrentTooShort,
                {{QStringLiteral("Password not Present or Invalid"),
                  QStringLiteral("You must provide a password with a minimum of 6 characters")}}};

    // Once a pair is verified the stored hash is not read again; changing the login or the current
    // box between steps forces a fresh check.
    if (!currentIsVerified(login, current)) {
        switch (m_store.check(login, current).check) {
        case PasswordStore::Check::UnknownLogin:
            return {Result::UnknownLogin, {SignOnCheck::unknownLogin()}};
        case PasswordStore::Check::Wrong: {
            const QList<Notice> notices = m_attempts.failOrLockOut();
            // exhausted() is read after failOrLockOut has counted this failure, so the third wrong
            // password already gives LockedOut.
            return {m_attempts.exhausted() ? Result::LockedOut : Result::WrongCurrent, notices};
        }
        case PasswordStore::Check::Right:
            m_verifiedLogin = login;
            m_verifiedPassword = current;
            break;
        }
    }

    switch (m_step) {
    case Step::Current:
        m_step = Step::NewPassword;
        return {Result::AskNew, {}};
    case Step::NewPassword:
        // The comparison is with the current password as typed, which was verified just above.
        if (entry == current)
            return {Result::SameAsOld,
                    {{QStringLiteral("Same Password used"), QStringLiteral("New Password is the same as the old")}}};
        if (entry.size() < MinPasswordLength)
            return {Result::NewTooShort, {}};
        m_newPassword = entry;
        m_step = Step::Confirm;
        return {Result::AskConfirm, {}};
    case Step::Confirm:
        break;
    }

    // An empty remembered password counts as a mismatch, so an empty confirmation can never store
    // it.
    if (m_newPassword.isEmpty() || entry != m_newPassword) {
        restart();
        return {Result::Mismatch,
                {{QStringLiteral("Passwords do not agree"),
                  joinLines({QStringLiteral("Passwords have not been changed"),
                             QStringLiteral("You are the weakest link Goodbye!!!")})}}};
    }
    m_store.setPassword(login, m_newPassword);
    restart();
    return {Result::Changed, {{QStringLiteral("Change Passwords"), QStringLiteral("Password Changed Successfully")}}};
}
