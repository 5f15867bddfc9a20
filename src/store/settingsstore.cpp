#include "store/settingsstore.h"

#include <QSettings>

#include <optional>

namespace {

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
}

SettingsStore::SettingsStore(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

SettingsStore::~SettingsStore() = default;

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
    m_settings->beginGroup(resolveSection(section));
    m_settings->setValue(key, value);
    m_settings->endGroup();
}

bool SettingsStore::hasSection(const QString &section) const
{
    return storedSection(*m_settings, section).has_value();
}

QStringList SettingsStore::sections() const { return m_settings->childGroups(); }

QString SettingsStore::fileName() const { return m_settings->fileName(); }

void SettingsStore::sync() { m_settings->sync(); }
