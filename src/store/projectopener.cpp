/*
 * Handles the user's ways of picking a project (file dialog, recently-used entry, server location)
 * and checks a project's tables. Each way does the same three steps in order:
 * AppContext::useProject, an update of the four recently-used entries in the session and the
 * settings, then resetViewState. Loading the board is left to the caller.
 */
#include "store/projectopener.h"

#include "common/dialogs.h"
#include "common/kiverror.h"
#include "store/appcontext.h"
#include "store/schema.h"
#include "store/userview.h"

OpenChoice ProjectOpener::checkName(const QString &name)
{
    if (name.isEmpty())
        return OpenChoice::NoFile;
    // The case-sensitive match makes "X.MDB" a WrongFormat.
    if (!name.endsWith(QStringLiteral(".mdb"), Qt::CaseSensitive))
        return OpenChoice::WrongFormat;
    return OpenChoice::Chosen;
}

void ProjectOpener::resetViewState(ProjectSettings &settings, BoardDocument &document)
{
    settings.timeBanding = false;
    document.placement.slotsSaved = false;
    document.placement.outsideBandScope = false;
    document.placement.slotsExhausted = false;
    document.setFlipMode(false);
    document.setDateView(QString());
    document.setPeriodView(QString());
    document.options.refreshInterval = 0;
}

OpenChoice ProjectOpener::choose(const QString &startAt)
{
    Dialogs &dialogs = m_context.dialogs;
    ProjectSession &session = m_context.session;
    // With no startAt given, the dialog opens at the current project.
    const QString start = startAt.isEmpty() ? session.projectPath : startAt;
    const std::optional<QString> chosen = dialogs.openFile({DialogTitle, DialogFilter, start});
    if (!chosen) {
        dialogs.message(QStringLiteral("Open Project Cancelled"),
                        QStringLiteral("You have chosen to Cancel Open a Project"));
        return OpenChoice::Cancelled;
    }
    // The empty-name check only runs after a dialog that was not cancelled; a cancel gets its own
    // message.
    const OpenChoice choice = checkName(*chosen);
    if (choice == OpenChoice::WrongFormat) {
        dialogs.message(QStringLiteral("Sorry No Can Do!"),
                        QStringLiteral("You are trying to Open an incorrect file format"));
        return choice;
    }
    if (choice == OpenChoice::NoFile) {
        dialogs.message(QStringLiteral("Ooooppppsss"), QStringLiteral("You have not selected a file"));
        return choice;
    }

    m_context.useProject(*chosen);
    Mru::pushProject(m_context.settings, session, *chosen);
    resetViewState(session.settings, m_context.document);
    return OpenChoice::Chosen;
}

void ProjectOpener::chooseLocation(const QString &location)
{
    ProjectSession &session = m_context.session;
    m_context.useProject(location);
    Mru::pushProject(m_context.settings, session, location);
    resetViewState(session.settings, m_context.document);
}

void ProjectOpener::chooseRecent(int index, const QString &path)
{
    ProjectSession &session = m_context.session;
    m_context.useProject(path);
    // Entries from the chosen one up to the top move down one, and path goes first. Example with
    // index 2 on A,B,C,D: C is overwritten by B, giving C,A,B,D. Index 0 falls to default: the
    // order stays, but the list is still written back.
    switch (index) {
    case 3:
        session.mruFile4 = session.mruFile3;
        [[fallthrough]];
    case 2:
        session.mruFile3 = session.mruFile2;
        [[fallthrough]];
    case 1:
        session.mruFile2 = session.mruFile1;
        session.mruFile1 = path;
        break;
    default:
        break;
    }
    writeRecentList();
    resetViewState(session.settings, m_context.document);
}

void ProjectOpener::writeRecentList()
{
    const ProjectSession &session = m_context.session;
    SettingsStore &settings = m_context.settings;
    // The four entries are stored under the settings keys "A" to "D", in list order.
    settings.setProgram(QStringLiteral("A"), session.mruFile1);
    settings.setProgram(QStringLiteral("B"), session.mruFile2);
    settings.setProgram(QStringLiteral("C"), session.mruFile3);
    settings.setProgram(QStringLiteral("D"), session.mruFile4);
}

namespace ProjectFile {

void verify(ProjectDatabase &db)
{
    // The connection is opened before any table check, so an open failure is raised ahead of a
    // missing-table error.
    db.ensureOpen();
    for (const QString &table : Schema::requiredTables()) {
        // The check stops at the first missing table; later ones are not reported.
        if (!db.tableExists(table))
            throw KivError(ErrorNumber::TableMissing,
                           QStringLiteral("The project has no table '%1'; it may not be a KivCards project.").arg(table),
                           QStringLiteral("KivCards Database"));
    }
}

}  // namespace ProjectFile
