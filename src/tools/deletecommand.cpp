/*
 * Runs the board's Delete command. A user who lacks the Delete right is turned away first.
 * Otherwise, inside a deciding command run, it checks that the project file exists, shows the
 * save-first warning with the file's path and size, runs the Save As callback, and opens the
 * Delete KivCards dialog. An ObjectRequired error from any of those steps becomes the abandoned
 * notice, and every other KivError is rethrown.
 */
#include "tools/deletecommand.h"

#include "board/boardcommands.h"
#include "board/commandrunner.h"
#include "store/appcontext.h"
#include "tools/deletedialog.h"
#include "users/userrights.h"

#include <QFileInfo>
#include <QWidget>

DeleteCommand::DeleteCommand(AppContext &context, BoardCommands &board, std::function<void()> saveAs,
                             std::function<QStringList()> panelHeadings)
    : m_context(context), m_board(board), m_saveAs(std::move(saveAs)), m_panelHeadings(std::move(panelHeadings))
{
}

DeleteDialog *DeleteCommand::run()
{
    if (UserRights::refuse(m_context, UserRights::Guarded::Delete))
        return nullptr;
    DeleteDialog *dialog = nullptr;
    // dialog is captured by reference, so the pointer set inside the lambda is what run() returns.
    // It stays nullptr when the file check or the abandon path stops first.
    CommandRunner(m_context, m_board).runDeciding(Operation, [this, &dialog] {
        try {
            const QFileInfo file(m_context.session.projectPath);
            if (!file.isFile())
                throw KivError(ErrorNumber::FileNotFound,
                               QStringLiteral("File not found: %1").arg(m_context.session.projectPath));
            // The warning's caption is the board's top-level window title, or "KivCards" when the
            // board has no dialog parent.
            const QWidget *window = m_board.dialogParent() ? m_board.dialogParent()->window() : nullptr;
            const QString caption = window ? window->windowTitle() : QStringLiteral("KivCards");
            showNotice(m_context.dialogs,
                       CardDeletion::saveFirstWarning(file.absoluteFilePath(), file.size(), caption));
            if (m_saveAs)
                m_saveAs();
            dialog = DeleteDialog::open(m_context, m_board, m_panelHeadings ? m_panelHeadings() : QStringList());
        } catch (const KivError &error) {
            // Only ObjectRequired is treated as the user abandoning.
            if (error.number() != ErrorNumber::ObjectRequired)
                throw;
            showNotice(m_context.dialogs, CardDeletion::abandoned());
        }
        // The dialog keeps the refresh off while it shows.
        return dialog ? AfterCommand::Nothing : AfterCommand::Resume;
    });
    return dialog;
}
