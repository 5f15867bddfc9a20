#pragma once

#include <QObject>
#include <QList>

class BoardCommands;
class QMenu;

// Opening a top-level menu pauses the refresh until the user is back at the
// board; a menu closed without a command (Escape, a click elsewhere) brings
// the user back once the menu is gone, unless a modal window or another menu
// is up by then. A command chosen from the menu takes over: it brings the
// user back itself when it is done.
class MenuRefreshResume : public QObject {
    Q_OBJECT
public:
    MenuRefreshResume(BoardCommands &board, const QList<QMenu *> &menus, QObject *parent = nullptr);

private:
    void menuClosed();

    BoardCommands &m_board;
    bool m_commandChosen = false;
};
