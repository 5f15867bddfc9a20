#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class BoardCommands;
class DeleteDialog;
struct AppContext;

// "Remove Old KivCards", the Edit menu's "De&lete" and toolbar button 8:
// refused for a read-only user; otherwise a warning naming the project file
// and its size, the offer to save a copy of the project first (Save As), and
// then the Delete KivCards dialog.
class DeleteCommand {
public:
    static inline const QString Operation = QStringLiteral("Delete Click");

    // saveAs runs the project's Save As (the user may save a copy or abandon
    // it); panelHeadings gives the board's panel headings in panel order.
    DeleteCommand(AppContext &context, BoardCommands &board, std::function<void()> saveAs,
                  std::function<QStringList()> panelHeadings);

    // The dialog when it was opened, else nullptr.
    DeleteDialog *run();

private:
    AppContext &m_context;
    BoardCommands &m_board;
    std::function<void()> m_saveAs;
    std::function<QStringList()> m_panelHeadings;
};
