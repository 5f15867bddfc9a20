/*
 * Implements the File menu's New, Save As and recently-used entries and the Edit menu's Compact on
 * top of the open project's database and session. Each command hands a lambda to
 * CommandRunner::runDeciding under its operation name, and the lambda's AfterCommand value decides
 * what happens once it returns (resume, refresh, rebuild the board, or nothing). New and Save As
 * share chooseCopyName for the target name and ProjectFiles::copyTo for the copy. Compact first
 * offers Save As, then reads the session's project path again, because the user may have opened
 * the copy meanwhile.
 */
#include "mainwindow/projectfilecommands.h"

#include "board/boardcommands.h"
#include "board/commandrunner.h"
#include "common/busypointer.h"
#include "common/dialogs.h"
#include "common/kiverror.h"
#include "store/projectlocation.h"
#include "store/appcontext.h"
#include "store/dailybackup.h"
#include "store/orgsettings.h"
#include "store/outputtarget.h"
#include "store/projectfiles.h"
#include "store/projectopener.h"
#include "store/userregistry.h"
#include "store/userview.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// The title of chooseCopyName's refusal when the chosen target is the open project.
const QString NoCanDoTitle = QStringLiteral("Sorry No Can Do!");
const QString OverwriteText = QStringLiteral("You are trying to overwrite the open project");
const QString ProjectFilter = QStringLiteral("mdb Files (*.mdb) |*.mdb");

}  // namespace

ProjectFileCommands::ProjectFileCommands(AppContext &context, BoardCommands &board, ProjectFileWindow &window)
    : m_context(context), m_board(board), m_window(window)
{
}

QString ProjectFileCommands::caption() const { return m_window.caption(); }

QString ProjectFileCommands::chooseCopyName(const QString &title, const QString &filter, const QString &abandonTitle,
                                            const QString &abandonText)
{
    Dialogs &dialogs = m_context.dialogs;
    const QString current = m_context.session.projectPath;
    // The open project must be there to be copied (error 53 otherwise).
    ProjectFiles::fileSize(current);
    // The save dialog starts at the open project's path, which the fileSize call above has just
    // checked.
    const std::optional<QString> chosen = dialogs.saveFile({title, filter, current});
    // A cancelled dialog and an empty name are both treated as abandoning: the message is shown
    // and the empty result tells the caller that no copy is to be made.
    if (!chosen || chosen->isEmpty()) {
        dialogs.message(abandonTitle, abandonText);
        return {};
    }
    // Both checks below use the name after withDefaultExtension, which is also the name copyTo
    // receives, so a name typed without the extension is compared as it will be written.
    const QString name = ProjectFiles::withDefaultExtension(*chosen);
    // The same file under another spelling (or another project open here)
    // would be replaced under the feet of everyone working in it: refused
    // as the same name is.
    if (ProjectFiles::isSameFile(name, current) || OutputTarget::isOpenProject(name)) {
        dialogs.message(NoCanDoTitle, OverwriteText);
        return {};
    }
    return name;
}

void ProjectFileCommands::newProject()
{
    // Returning Resume leaves the board and the open project as they were; the other values tell
    // the runner how far to refresh after the switch to the copy.
    CommandRunner(m_context, m_board).runDeciding(NewOperation, [this] {
        ProjectSession &session = m_context.session;
        Dialogs &dialogs = m_context.dialogs;
        const QString name = chooseCopyName(QStringLiteral("Create New Project"), QString(),
                                            QStringLiteral("Abandon Create New Project"),
                                            QStringLiteral("You have chosen to abandon Create New project"));
        if (name.isEmpty())
            return AfterCommand::Resume;
        {
            // Scoped so the busy pointer ends once the copy is written, before any message box
            // below asks the user something.
            BusyPointer wait;
            ProjectFiles(m_context.db).copyTo(name);
        }
        // From here on the session works on the copy, so the recently-used list gains the new name
        // and the menu is rebuilt from the settings.
        m_context.useProject(name);
        Mru::pushProject(m_context.settings, session, name);
        m_window.loadMruMenu();
        dialogs.message(QString(), QStringLiteral("All done, the project will now load!"));

        // The copy is opened with a fresh view (the window's refresh and tips included) before the
        // board loads; a highest panel of 0 means the load found nothing to show.
        ProjectOpener::resetViewState(session.settings, m_context.document);
        m_window.resetViewControls();
        m_board.reloadBoard();
        if (m_board.highestPanel() == 0)
            return AfterCommand::Nothing;  // the load has said why

        if (dialogs.message(caption(), QStringLiteral("Do you want to clear down the existing KivCards?"),
                            MessageIcon::Question, MessageButtons::YesNo)
            == DialogAnswer::Yes) {
            // Asked only after the board has loaded, so the cards are deleted from the new
            // project, not from the one copied.
            clearCards();
            dialogs.message(QString(), QStringLiteral("All KivCards deleted!"));
        }
        const QString created = QStringLiteral("A new Project ") + session.projectPath + QStringLiteral("\r\n");
        if (dialogs.message(caption(), QStringLiteral("Keep Existing Settings click [Yes], Restore Default Settings click [No]"),
                            MessageIcon::Question, MessageButtons::YesNo)
            == DialogAnswer::Yes) {
            dialogs.message(QString(), created + QStringLiteral("has been created with Existing Settings"));
            return AfterCommand::RefreshAndResume;
        }
        // When restoring the defaults does not succeed, the "Defaults Restored" message is skipped
        // and the board is only refreshed, not rebuilt.
        if (!OrgSettingsStore::restoreDefaults(m_context.db, session.userId, dialogs))
            return AfterCommand::RefreshAndResume;
        dialogs.message(QString(), created + QStringLiteral("has been created with Defaults Restored"));
        // The default panels replace the copied ones: the board is built anew.
        return AfterCommand::Reload;
    });
}

void ProjectFileCommands::clearCards()
{
    ProjectDatabase &db = m_context.db;
    // The commit is reached only when the DELETE ran without throwing; an error leaves it to the
    // runner to report.
    Transaction transaction(db);
    db.exec(QStringLiteral("DELETE FROM tblKivCards"));
    transaction.commit();
}

bool ProjectFileCommands::saveAs()
{
    // Set inside the lambda only after copyTo succeeded, so an abandon, a refusal or a failed copy
    // all leave it empty and saveAs returns false.
    QString copy;
    CommandRunner(m_context, m_board).runDeciding(SaveAsOperation, [this, &copy] {
        const QString name = chooseCopyName(QStringLiteral("Save This Project As?"), ProjectFilter,
                                            QStringLiteral("Abandon Save The Project"),
                                            QStringLiteral("You have chosen to abandon Saving This Project"));
        if (name.isEmpty())
            return AfterCommand::Resume;
        {
            BusyPointer wait;
            ProjectFiles(m_context.db).copyTo(name);
        }
        copy = name;
        m_context.dialogs.message(QString(), joinLines({QStringLiteral("The Project has been Saved as: "), name,
                                                        QStringLiteral(" and can now be opened")}));
        // The copy is only offered: the open project stays the one the title
        // names, and every write goes on going to it unless the user opens
        // the copy, which the Open dialog offers.
        return AfterCommand::Nothing;
    });
    const bool saved = !copy.isEmpty();
    if (saved) {
        // Run after the runner has finished, so the open dialog starts at the copy while the open
        // project stays unchanged until the user chooses there.
        m_board.openProjectAt(copy);
        m_board.backAtBoard();
    }
    return saved;
}

void ProjectFileCommands::compact()
{
    CommandRunner(m_context, m_board).runDeciding(CompactOperation, [this] {
        Dialogs &dialogs = m_context.dialogs;
        const QString title = caption() + QStringLiteral(" Compact the Database");
        {
            const QString path = m_context.session.projectPath;
            // The size before compaction, shown so the user can compare it with the size reported
            // afterwards.
            const qint64 size = ProjectFiles::fileSize(path);
            const QString text = joinLines({QStringLiteral("Before you do this I strongly advise that you save the database."),
                                            QString(), QStringLiteral("Please ensure that No One Else is using the database."),
                                            QString(), QFileInfo(path).absoluteFilePath(),
                                            QStringLiteral("The current size is: ") + QString::number(size)});
            if (dialogs.message(title, text, MessageIcon::None, MessageButtons::OkCancel) != DialogAnswer::Ok)
                return AfterCommand::Resume;
        }
        // The copy is only offered: whether or not one is made, the compaction goes on. saveAs
        // runs its own CommandRunner inside this one.
        saveAs();

        // The open project: the copy only when the user opened it.
        const QString path = m_context.session.projectPath;
        const QString fullPath = QFileInfo(path).absoluteFilePath();
        // The connection is pointed at the path read after Save As, so the project compacted is
        // the one now open.
        m_context.db.setPath(path);
        if (!othersAgree(title, fullPath)) {
            dialogs.message(title, joinLines({QStringLiteral("The database was not compacted."), fullPath}));
            return AfterCommand::Resume;
        }
        CompactOutcome outcome;
        {
            BusyPointer wait;
            // The busy timeout bounds how long the compaction waits for other users' locks before
            // it gives up.
            outcome = ProjectFiles(m_context.db).compact(DailyBackup::CompactBusyTimeoutMs);
        }
        // Each outcome gets its own message; InUse and Failed both leave the project as it was.
        switch (outcome.status) {
        case CompactOutcome::Status::Compacted:
            dialogs.message(QString(), joinLines({QStringLiteral("Database compacted as requested"), fullPath,
                                                  QStringLiteral("The New size is:") + QString::number(outcome.sizeAfter)}));
            break;
        case CompactOutcome::Status::InUse:
            dialogs.message(title, joinLines({QStringLiteral("The database was not compacted: another user is using it."),
                                              fullPath,
                                              QStringLiteral("Please ensure that No One Else is using the database, then try again.")}),
                            MessageIcon::Warning);
            break;
        case CompactOutcome::Status::Failed:
            dialogs.message(title, joinLines({QStringLiteral("The database could not be compacted:"), outcome.problem,
                                              fullPath,
                                              QStringLiteral("The project has not been changed and can still be used.")}),
                            MessageIcon::Warning);
            break;
        }
        // The board is not rebuilt; the next operation connects anew.
        return AfterCommand::Resume;
    });
}

bool ProjectFileCommands::othersAgree(const QString &title, const QString &fullPath)
{
    QStringList others;
    try {
        // Only users the registry records for today are found; an empty list skips the question
        // entirely.
        others = UserRegistry::othersAtWork(m_context.db, m_context.session.userId, QDate::currentDate());
    } catch (const KivError &) {
        return true;  // the compaction meets the same trouble and says what it was
    }
    if (others.isEmpty())
        return true;
    // With two users A and B at work the list reads "A, B"; only OK lets the compaction go ahead,
    // and Cancel or closing the box refuses it.
    const QString text = joinLines({QStringLiteral("Other users have this project open:"), others.join(QStringLiteral(", ")),
                                    fullPath, QString(),
                                    QStringLiteral("While it is compacted they may be slowed down or have to wait; "
                                                   "if one of them is writing, it will not be compacted."),
                                    QString(), QStringLiteral("Compact it now?")});
    return m_context.dialogs.message(title, text, MessageIcon::Question, MessageButtons::OkCancel) == DialogAnswer::Ok;
}

void ProjectFileCommands::openRecent(int index, const QString &path)
{
    bool missing = false;
    // missing is set before the throw, so after a failed run it tells a vanished file apart from
    // any other error the runner reported.
    const bool ran = CommandRunner(m_context, m_board).runDeciding(RecentOperation, [&] {
        if (!ProjectLocation::mayExist(path)) {
            missing = true;
            throw KivError(ErrorNumber::FileNotFound, QStringLiteral("File not found: %1").arg(path),
                           QStringLiteral("KivCards"));
        }
        // The project is opened and the refresh is unpaused before the menu and view controls are
        // rebuilt; Reload then builds the board from the new project.
        ProjectOpener(m_context).chooseRecent(index, path);
        m_context.document.flipPaused = false;
        m_window.loadMruMenu();
        m_window.resetViewControls();
        return AfterCommand::Reload;
    });
    // A missing project's entry stays; another project may be opened.
    if (!ran && missing)
        m_board.openProject();
}
