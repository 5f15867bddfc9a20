#include "store/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <optional>

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The file holds password hashes: only its owner may read it. It is made
// empty with those rights before the settings first write it (a rewrite keeps
// the rights of the file it replaces), and an older, wider file is narrowed.
// Without create, a missing file is left missing.
void keepPrivate(const QString &path, bool create)
{
    QFile file(path);
    if (!file.exists()) {
        if (!create)
            return;
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return;
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly))
            return;
        file.close();
    }
    constexpr QFileDevice::Permissions Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (file.permissions() & Others)
        file.setPermissions(OwnerOnly);
}

// The stored section whose name is section's, whatever the case of its
// letters.
std::optional<QString> storedSection(const QSettings &settings, const QString &section)
{
    const QStringList groups = settings.childGroups();
    for (const QString &group : groups) {
        if (group.compare(section, Qt::CaseInsensitive) == 0)
            return group;
    }
    return std::nullopt;
}

}  // namespace

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, Application, Application))
{
    keepPrivate(m_settings->fileName(), false);
}

SettingsStore::SettingsStore(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
    keepPrivate(m_settings->fileName(), false);
}

SettingsStore::~SettingsStore()
{
    sync();
}

QString SettingsStore::resolveSection(const QString &section) const
{
    return storedSection(*m_settings, section).value_or(section);
}

QString SettingsStore::value(const QString &section, const QString &key) const
{
    if (section.isEmpty() || key.isEmpty())
        return {};
    m_settings->beginGroup(resolveSection(section));
    const QString result = m_settings->value(key).toString();
    m_settings->endGroup();
    return result;
}

void SettingsStore::setValue(const QString &section, const QString &key, const QString &value)
{
    if (!m_madePrivate) {
        keepPrivate(m_settings->fileName(), true);
        m_madePrivate = true;
    }
    m_settings->beginGroup(resolveSection(section));
    m_settings->setValue(key, value);
    m_settings->endGroup();
}

bool SettingsStore::hasSection(const QString &section) const
{
    return storedSection(*m_settings, section).has_value();
}

bool SettingsStore::canStoreLogin(const QString &login)
{
    return !login.isEmpty() && login.compare(ProgramSection, Qt::CaseInsensitive) != 0;
}

QString SettingsStore::loginSection(const QString &login)
{
    QString section;
    section.reserve(login.size());
    for (const QChar c : login) {
        if (c == QLatin1Char('%'))
            section += QStringLiteral("%25");
        else if (c == QLatin1Char('/'))
            section += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\'))
            section += QStringLiteral("%5C");
        else
            section += c;
    }
    return section;
}

QString SettingsStore::userSection(const QString &login) const
{
    const QString section = loginSection(login);
    if (section == login || hasSection(section))
        return section;
    // A login with "%" from before the mapping kept its name as its section.
    // A name holding %25, %2F or %5C could be another login's mapped section,
    // so only a name without them is taken.
    const bool legacyName = !login.contains(QLatin1Char('/')) && !login.contains(QLatin1Char('\\'))
                            && !login.contains(QStringLiteral("%25"), Qt::CaseInsensitive)
                            && !login.contains(QStringLiteral("%2F"), Qt::CaseInsensitive)
                            && !login.contains(QStringLiteral("%5C"), Qt::CaseInsensitive);
    if (legacyName && hasSection(login))
        return login;
    return section;
}

QString SettingsStore::user(const QString &login, const QString &key) const
{
    if (!canStoreLogin(login))
        return {};
    return value(userSection(login), key);
}

void SettingsStore::setUser(const QString &login, const QString &key, const QString &v)
{
    // The program's own section never takes a login's values.
    if (!canStoreLogin(login))
        return;
    setValue(userSection(login), key, v);
}

QStringList SettingsStore::sections() const { return m_settings->childGroups(); }

QString SettingsStore::fileName() const { return m_settings->fileName(); }

void SettingsStore::sync()
{
    m_settings->sync();
    keepPrivate(m_settings->fileName(), false);
}
