/*
 * Checks one sign-on attempt in a fixed order: login present, login storable, password length,
 * then the stored password. Input faults therefore never reach the store or the attempt count.
 * Only a wrong password for a known login is counted. Success writes the user into the shared
 * ProjectSession.
 */
#include "users/signoncheck.h"

#include "store/projectsession.h"
#include "store/settingsstore.h"

SignOnCheck::SignOnCheck(SettingsStore &settings, ProjectSession &session) : m_store(settings), m_session(session) {}

Notice SignOnCheck::loginMissing()
{
    return {QStringLiteral("Login Missing"), QStringLiteral("You must provide a Login")};
}

Notice SignOnCheck::loginNotStorable(const QString &login)
{
    return {QStringLiteral("Login Not Allowed"),
            joinLines({QStringLiteral("The login ") + login + QStringLiteral(" can not be used,"),
                       QStringLiteral("it is the name of the program's own settings."),
                       QStringLiteral("Please choose another login.")}),
            MessageIcon::Warning};
}

Notice SignOnCheck::unknownLogin()
{
    return {QStringLiteral("KivCards Lite Sign On"), QStringLiteral("Your logon appears to be incorrect, please check it")};
}

Notice SignOnCheck::cancelled()
{
    return {QStringLiteral("KivCards Lite Sign On"),
            QStringLiteral("You must supply a logon and password for the system to work"), MessageIcon::Warning};
}

SignOnCheck::Outcome SignOnCheck::submit(const QString &login, const QString &password, bool assist)
{
    if (login.isEmpty())
        return {Result::LoginMissing, {loginMissing()}};
    if (!SettingsStore::canStoreLogin(login))
        return {Result::LoginNotStorable, {loginNotStorable(login)}};
    // Length is counted in UTF-16 units: "abcde" (5) is refused, a six-character password goes on
    // to the store.
    if (password.size() < MinPasswordLength)
        return {Result::PasswordTooShort,
                {{QStringLiteral("Password not Present or Invalid"),
                  QStringLiteral("You must provide a password with a minimum of 6 characters")}}};

    const PasswordStore::Result stored = m_store.check(login, password);
    switch (stored.check) {
    case PasswordStore::Check::UnknownLogin:
        return {Result::UnknownLogin, {unknownLogin()}};
    case PasswordStore::Check::Wrong: {
        // failOrLockOut is called first and exhausted() is read afterwards. The wrong attempt that
        // uses up the last allowance therefore returns LockedOut together with that call's
        // notices.
        const QList<Notice> notices = m_attempts.failOrLockOut();
        return {m_attempts.exhausted() ? Result::LockedOut : Result::WrongPassword, notices};
    }
    case PasswordStore::Check::Right:
        break;
    }

    // The old form can only be replaced here, after a right answer, because hashing needs the
    // plain password just checked.
    if (stored.oldForm)
        m_store.setPassword(login, password);
    m_session.userId = login;
    m_session.userStrength = m_store.strength(login);
    // An unchecked box leaves assistMode as it was; it is only ever set true here.
    if (assist)
        m_session.assistMode = true;
    return {Result::SignedOn, {}};
}
