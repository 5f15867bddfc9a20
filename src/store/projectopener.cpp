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
    if (!name.endsWith(QStringLiteral(".mdb"), Qt::CaseSensitive))
        return OpenChoice::WrongFormat;
    return OpenChoice::Chosen;
}

void ProjectOpener::resetViewState(ProgramState &state)
{
    state.timeBanding = false;
    state.slotsSaved = false;
    state.outsideBandScope = false;
    state.slotsExhausted = false;
    state.flipMode = false;
    state.dateView.clear();
    state.periodView.clear();
    state.refreshInterval = 0;
}

OpenChoice ProjectOpener::choose()
{
    Dialogs &dialogs = m_context.dialogs;
    ProgramState &state = m_context.state;
    const QString start = state.openDialogStart.isEmpty() ? state.projectPath : state.openDialogStart;
    state.openDialogStart.clear();
    const std::optional<QString> chosen = dialogs.openFile({DialogTitle, DialogFilter, start});
    if (!chosen) {
        dialogs.message(QStringLiteral("Open Project Cancelled"),
                        QStringLiteral("You have chosen to Cancel Open a Project"));
        return OpenChoice::Cancelled;
    }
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
    Mru::pushProject(m_context.settings, m_context.state, *chosen);
    resetViewState(m_context.state);
    return OpenChoice::Chosen;
}

void ProjectOpener::chooseRecent(int index, const QString &path)
{
    ProgramState &state = m_context.state;
    m_context.useProject(path);
    switch (index) {
    case 3:
        state.mruFile4 = state.mruFile3;
        [[fallthrough]];
    case 2:
        state.mruFile3 = state.mruFile2;
        [[fallthrough]];
    case 1:
        state.mruFile2 = state.mruFile1;
        state.mruFile1 = path;
        break;
    default:
        break;
    }
    writeRecentList();
    resetViewState(state);
}

void ProjectOpener::writeRecentList()
{
    const ProgramState &state = m_context.state;
    SettingsStore &settings = m_context.settings;
    settings.setProgram(QStringLiteral("A"), state.mruFile1);
    settings.setProgram(QStringLiteral("B"), state.mruFile2);
    settings.setProgram(QStringLiteral("C"), state.mruFile3);
    settings.setProgram(QStringLiteral("D"), state.mruFile4);
}

namespace ProjectFile {

void verify(ProjectDatabase &db)
{
    db.ensureOpen();
    for (const QString &table : Schema::requiredTables()) {
        if (!db.tableExists(table))
            throw KivError(ErrorNumber::TableMissing,
                           QStringLiteral("The project has no table '%1'; it may not be a KivCards project.").arg(table),
                           QStringLiteral("KivCards Database"));
    }
}

}  // namespace ProjectFile
