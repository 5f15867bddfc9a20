/*
 * Runs every board command the same way: it pauses the refresh, runs the body under the error
 * report, then takes the step the body chose. run wraps a plain body as runDeciding with a fixed
 * step, and step only guards a sub-step under a pause already held.
 */
#include "board/commandrunner.h"

#include "board/boardcommands.h"
#include "common/errorreport.h"
#include "store/appcontext.h"

bool CommandRunner::run(const QString &operation, const std::function<void()> &body, AfterCommand after)
{
    return runDeciding(operation, [&body, after] {
        body();
        return after;
    });
}

bool CommandRunner::runDeciding(const QString &operation, const std::function<AfterCommand()> &body)
{
    RefreshPause pause = m_board.pauseRefresh();
    m_board.pauseUntilBack();
    AfterCommand after = AfterCommand::Nothing;
    bool replaced = false;
    const bool ran = ErrorReport(m_context, [this] { m_board.openProject(); }).guard(operation, [&] {
        try {
            after = body();
        } catch (const KivError &error) {
            // The flag is set before rethrowing so the guard still reports the error; the reload
            // waits until after that report.
            replaced = error.number() == ErrorNumber::ProjectReplaced;
            throw;
        }
    });
    if (replaced) {
        // The pause ends before the reload, so the board's Load can start the refresh again.
        pause.end();
        m_board.reloadBoard();  // the board shows the file now at the project's path
    }
    // On failure finish is skipped, so pauseUntilBack keeps the refresh off.
    if (!ran)
        return false;
    pause.end();
    finish(after);
    return true;
}

bool CommandRunner::step(const QString &operation, const std::function<void()> &body)
{
    return ErrorReport(m_context).guard(operation, body);
}

void CommandRunner::finish(AfterCommand after)
{
    switch (after) {
    case AfterCommand::RefreshAndResume:
        m_board.refreshBoard();
        m_board.backAtBoard();
        break;
    case AfterCommand::Refresh:
        m_board.refreshBoard();
        break;
    case AfterCommand::Reload:
        m_board.reloadBoard();
        break;
    case AfterCommand::Resume:
        m_board.backAtBoard();
        break;
    case AfterCommand::Nothing:
        break;
    }
}
