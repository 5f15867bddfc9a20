/*
 * Opens a project for one command, and provides the checks each command runs first: whether a
 * project is there, and whether its schema may be used as asked.
 */
#include "cli/cliproject.h"

#include "store/projectdatabase.h"
#include "store/projectlocation.h"
#include "store/projectopener.h"
#include "store/schemaupgrade.h"
#include "store/settingsstore.h"

#include <QFile>

CliProject::CliProject(const QString &path, Dialogs &dialogs)
    : m_settings(SettingsStore().fileName()), m_context(m_settings.store(), dialogs)
{
    // m_context is built from m_settings.store(). That works only because m_settings is declared
    // before m_context in the class, and members are built in declaration order. The project path
    // is handed to the context after both exist.
    m_context.useProject(path);
}

bool projectFileMissing(const QString &path, CliStreams &streams)
{
    if (ProjectLocation::isServerUri(path) || QFile::exists(path))
        return false;
    streams.err << "kivcards-cli: " << path << ": no such project file\n";
    return true;
}

void prepareProject(ProjectDatabase &db, CliStreams &streams, CliAccess access)
{
    ProjectFile::verify(db);
    const ProjectSchema::Opening opening = ProjectSchema::prepare(db, access == CliAccess::Changes);
    if (opening.access == SchemaAccess::ReadOnlyNewer)
        streams.err << "kivcards-cli: " << db.displayName() << ": " << opening.notice << "\n";
}
