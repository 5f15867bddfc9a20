/*
 * Reads and writes user passwords in the settings. New passwords are always stored hashed. check
 * still accepts the older scrambled form and reports, in its second field, when the stored text
 * was not a hash. An empty password entry means the login has no user.
 */
#include "users/passwordstore.h"

#include "store/projectsession.h"
#include "store/settingsstore.h"
#include "users/passwordhash.h"
#include "users/scramble.h"

PasswordStore::Result PasswordStore::check(const QString &login, const QString &password) const
{
    const QString stored = m_settings.user(login, PasswordKey);
    if (stored.isEmpty())
        return {Check::UnknownLogin, false};
    if (PasswordHash::isHash(stored))
        return {PasswordHash::matches(stored, password) ? Check::Right : Check::Wrong, false};

    const QString unscrambled =
        Scramble::scrambleString(QStringLiteral("D"), Scramble::keyFrom(m_settings), stored);
    // A stored text that unscrambles to nothing is treated as no user, not as a password to
    // compare.
    if (unscrambled.isEmpty())
        return {Check::UnknownLogin, true};
    const bool same = PasswordHash::constantTimeEquals(unscrambled.toUtf8(), password.toUtf8());
    return {same ? Check::Right : Check::Wrong, true};
}

void PasswordStore::setPassword(const QString &login, const QString &password)
{
    m_settings.setUser(login, PasswordKey, PasswordHash::make(password));
    m_settings.sync();
}

bool PasswordStore::isUser(const QString &login) const { return !m_settings.user(login, PasswordKey).isEmpty(); }

bool PasswordStore::anyUser() const
{
    const QStringList sections = m_settings.sections();
    for (const QString &section : sections) {
        // The program's own section holds no user, so it is skipped whatever its letter case.
        if (section.compare(SettingsStore::ProgramSection, Qt::CaseInsensitive) != 0
            && !m_settings.value(section, PasswordKey).isEmpty())
            return true;
    }
    return false;
}

QString PasswordStore::strength(const QString &login) const
{
    const QString stored = m_settings.user(login, StrengthKey);
    // A login with no stored strength falls back to read-only rights.
    return stored.isEmpty() ? UserRights::ReadOnly : stored;
}
