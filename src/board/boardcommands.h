#pragma once

#include "board/refreshpause.h"

#include <QDate>
#include <QString>

class QWidget;

// What the board offers to the commands and dialogs that work on it. The
// main window implements it; a command or dialog takes a BoardCommands &
// instead of hooks of its own, and runs through CommandRunner, which uses
// it for the pause - run - refresh - resume sequence.
class BoardCommands {
public:
    virtual ~BoardCommands() = default;

    // RefreshBoard: selects and places the cards of the displayed date and
    // redraws the board. Returns false after an error (already reported) or
    // when no board is loaded.
    virtual bool refreshBoard() = 0;
    // The board window's whole Load again, after the project's settings or
    // the project itself changed.
    virtual void reloadBoard() = 0;
    // The date the board shows (the board document's, which the main
    // window's date picker shows).
    virtual QDate displayedDate() const = 0;

    // The timed refresh off while the pause lives; it comes back when the
    // last pause ends (see RefreshPause).
    [[nodiscard]] virtual RefreshPause pauseRefresh() = 0;
    // The timed refresh off until the user is back at the board: the board's
    // focus box takes the focus, a menu closes without a command, or a
    // command ends with backAtBoard().
    virtual void pauseUntilBack() = 0;
    // The user is back at the board: the pause kept by pauseUntilBack() ends,
    // and the refresh runs again unless another pause lives.
    virtual void backAtBoard() = 0;

    // OpenProject: the open dialog, then the board loaded for the chosen
    // project.
    virtual void openProject() = 0;
    // OpenProject with the open dialog starting at startAt (a copy just
    // saved) instead of the open project.
    virtual void openProjectAt(const QString &startAt) = 0;

    // The board's highest panel number (0 without a board).
    virtual int highestPanel() const = 0;
    // The focus back to the board's focus box txtDummy: the user is back at
    // the board (backAtBoard()).
    virtual void focusBoard() = 0;
    // The card button not shown while its card is open in the editor (0:
    // every card shown).
    virtual void setHiddenCard(int cardButton) = 0;
    // The caption of panel heading lblPanel(panel) on the board shown.
    virtual void setPanelHeading(int panel, const QString &heading) = 0;
    // The user's mouse buttons for dragging and opening changed.
    virtual void dragButtonsChanged() = 0;

    // The window dialogs are shown over (nullptr: none).
    virtual QWidget *dialogParent() const = 0;
    // The program's own folder (icons, the Help folder).
    virtual QString programFolder() const = 0;
};
