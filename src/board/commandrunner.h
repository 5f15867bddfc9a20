#pragma once

#include <QString>

#include <functional>

class BoardCommands;
struct AppContext;

// What the board does once a command has run without error.
enum class AfterCommand {
    RefreshAndResume,  // RefreshBoard, then the user is back at the board
    Refresh,           // RefreshBoard only (the refresh comes back with the board's focus)
    Reload,            // the board's whole Load (which starts the refresh when it is on)
    Resume,            // the user is back at the board only
    Nothing,           // the board stays as it is, the refresh off until the user is back
};

// Runs a command of a menu, the toolbar or a dialog the one way every command
// runs: pause the refresh, run the body, and either hand a KivError to the
// error report under the command's operation name (nothing more happens), or
// do what `after` says. A body that decides for itself returns the step.
// When the project file was replaced by another file, the board is loaded
// again from the file now at the path once the error has been reported.
//
// The command's own pause lasts while the body runs, so a command it runs
// inside (Save As inside Compact) cannot bring the refresh back under it. The
// refresh then stays off until the user is back at the board (pauseUntilBack)
// unless the step, or the body, brings the user back.
//
//     CommandRunner(context, board).run(QStringLiteral("Count Click"), [&] { ... });
class CommandRunner {
public:
    CommandRunner(AppContext &context, BoardCommands &board) : m_context(context), m_board(board) {}

    // Returns false when the body failed (the error has been reported).
    bool run(const QString &operation, const std::function<void()> &body,
             AfterCommand after = AfterCommand::RefreshAndResume);
    bool runDeciding(const QString &operation, const std::function<AfterCommand()> &body);

    // A step of a command or dialog already under way (a control's handler,
    // a dialog's load or resize): the dialog or command holds the pause and
    // does the step after; an error is reported under operation and nothing
    // more happens. Returns false when the body failed.
    bool step(const QString &operation, const std::function<void()> &body);

    // The step after a command that has run.
    void finish(AfterCommand after);

private:
    AppContext &m_context;
    BoardCommands &m_board;
};
