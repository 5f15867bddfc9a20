/*
 * Copies the given settings file, when it exists, into the run's own temporary directory and opens
 * the store on that copy.
 */
#include "store/scratchsettings.h"

#include <QFile>

ScratchSettings::ScratchSettings(const QString &copyOf)
{
    const QString path = m_dir.filePath(QStringLiteral("settings.ini"));
    if (!copyOf.isEmpty() && QFile::exists(copyOf))
        QFile::copy(copyOf, path);
    m_store = std::make_unique<SettingsStore>(path);
}
