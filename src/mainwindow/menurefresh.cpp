#include "mainwindow/menurefresh.h"

#include "board/boardcommands.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

MenuRefreshResume::MenuRefreshResume(BoardCommands &board, const QList<QMenu *> &menus, QObject *parent)
    : QObject(parent), m_board(board)
{
    for (QMenu *menu : menus) {
        connect(menu, &QMenu::aboutToShow, this, [this] { m_commandChosen = false; });
        // Emitted before the command's own handler runs.
        connect(menu, &QMenu::triggered, this, [this] { m_commandChosen = true; });
        connect(menu, &QMenu::aboutToHide, this, &MenuRefreshResume::menuClosed);
    }
}

void MenuRefreshResume::menuClosed()
{
    // Looked at once the menu has gone and a chosen command has run.
    QTimer::singleShot(0, this, [this] {
        if (m_commandChosen || QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        m_board.backAtBoard();
    });
}
