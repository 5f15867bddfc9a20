#include "cli/cliproject.h"

#include "store/settingsstore.h"

#include <QFile>

CliProject::CliProject(const QString &path, Dialogs &dialogs)
    : m_settings(SettingsStore().fileName()), m_context(m_settings.store(), dialogs)
{
    m_context.useProject(path);
}

bool projectFileMissing(const QString &path, CliStreams &streams)
{
    if (QFile::exists(path))
        return false;
    streams.err << "kivcards-cli: " << path << ": no such project file\n";
    return true;
}
