/*
 * Connects a board view's press, drag, double-click and heading signals to the card editor, to
 * drag-and-drop and to panel rename. Every path that opens an editor checks m_editor first, so at
 * most one editor is open at a time. Each of those paths pauses the board refresh with
 * pauseUntilBack and hands over the last panel press with takePress; the drop path resumes or
 * refreshes through CommandRunner afterwards.
 */
#include "mainwindow/boardinteraction.h"

#include "board/boardcanvas.h"
#include "board/boardcommands.h"
#include "board/commandrunner.h"
#include "board/boardview.h"
#include "board/dragdrop.h"
#include "mainwindow/panelrename.h"
#include "mainwindow/boardwindow.h"
#include "store/appcontext.h"

#include <QPixmap>

#include <utility>

BoardInteraction::BoardInteraction(AppContext &context, BoardWindow &board, BoardCommands &commands,
                                   CardPrinter &printer, QWidget *frame)
    : QObject(frame), m_context(context), m_board(board), m_frame(frame), m_commands(commands), m_printer(printer)
{
}

void BoardInteraction::attach(BoardView *view)
{
    connect(view, &BoardView::cardPressed, this, &BoardInteraction::cardPressed);
    connect(view, &BoardView::cardDragged, this, &BoardInteraction::cardDragged);
    // The panel number is not used here; only the height of the press in twips is passed on.
    connect(view, &BoardView::panelPressed, this, [this](int, double y) { panelPressed(y); });
    connect(view, &BoardView::panelDoubleClicked, this, [this](int panel, double) { panelDoubleClicked(panel); });
    connect(view, &BoardView::panelHeadingClicked, this, &BoardInteraction::panelHeadingClicked);
    // Applied at once, so a new view starts with the current button setting.
    updateDragButton();
}

void BoardInteraction::updateDragButton()
{
    if (BoardView *view = m_board.view())
        view->canvas()->setDragButton(CardPress::dragButton(m_context.document.options.swapButtons));
}

EditorBoard BoardInteraction::editorBoard() const
{
    return {m_commands.displayedDate(), m_board.layout().headings};
}

PanelPoint BoardInteraction::takePress()
{
    // The press goes with the editor that opens now: its save places a new
    // card there, and no later editor takes it again.
    return std::exchange(m_context.document.press, PanelPoint{});
}

void BoardInteraction::track(CardEditor *editor)
{
    // m_editor is a QPointer, so it becomes null when the editor is destroyed and the board can
    // then open another one.
    m_editor = editor;
    if (editor)
        connect(editor, &CardEditor::saved, this, &BoardInteraction::cardSaved);
}

void BoardInteraction::cardPressed(int button, Qt::MouseButton mouseButton)
{
    switch (CardPress::forButton(mouseButton, m_context.document.options.swapButtons)) {
    case CardPress::Action::Open: {
        // A press while an editor is open is ignored, as are the other ways of opening one.
        if (m_editor)
            return;
        m_commands.pauseUntilBack();
        CardEditor *editor = CardEditor::openCardButton(m_context, m_frame, editorBoard(), button, &m_commands,
                                                        &m_printer, takePress());
        // Only an editor that opened hides its card on the canvas and is tracked; when the open is
        // refused, the card stays shown.
        if (editor) {
            if (BoardView *view = m_board.view())
                view->canvas()->setHiddenCard(button);
            track(editor);
        }
        break;
    }
    case CardPress::Action::Drag:
        m_commands.pauseUntilBack();
        // The user's move icon as the pointer, read afresh for each drag.
        if (BoardView *view = m_board.view())
            view->canvas()->setDragIcon(QPixmap(CardPress::dragIcon(m_context, m_commands.programFolder())));
        break;
    case CardPress::Action::None:
        break;
    }
}

void BoardInteraction::cardDragged(int button, int targetPanel, double yTwips)
{
    const DropOutcome outcome = DragDrop::applyDrop(m_context, button, targetPanel, yTwips, m_commands.displayedDate());
    // A failed drop leaves the refresh paused (since the press) until the user
    // is back at the board; a refused one (the card held or changed
    // elsewhere) brings the user back.
    AfterCommand after = AfterCommand::Nothing;
    // A refresh wins over a plain resume when the outcome asks for both.
    if (outcome.refreshBoard)
        after = AfterCommand::RefreshAndResume;
    else if (outcome.backAtBoard)
        after = AfterCommand::Resume;
    CommandRunner(m_context, m_commands).finish(after);
}

void BoardInteraction::panelPressed(double yTwips)
{
    PanelPress::pressReporting(m_context, yTwips);
}

void BoardInteraction::panelDoubleClicked(int panel)
{
    if (m_editor)
        return;
    m_commands.pauseUntilBack();
    // track also accepts nullptr, which clears m_editor when the editor did not open.
    track(CardEditor::openNewCard(m_context, m_frame, editorBoard(), panel, &m_commands, &m_printer, takePress()));
}

void BoardInteraction::newCardFromToolbar(int panel)
{
    // Unlike the double-click path, which can only come from a loaded view, these calls check that
    // a board is loaded.
    if (m_editor || !m_board.isLoaded())
        return;
    m_commands.pauseUntilBack();
    track(CardEditor::openNewCard(m_context, m_frame, editorBoard(), panel, &m_commands, &m_printer, takePress()));
}

CardEditor *BoardInteraction::openCard(qint64 ref)
{
    if (m_editor)
        return nullptr;
    m_commands.pauseUntilBack();
    track(CardEditor::openCard(m_context, m_frame, editorBoard(), ref, &m_commands, &m_printer, takePress()));
    // Returns the tracked pointer, which is nullptr when the editor did not open.
    return m_editor;
}

void BoardInteraction::newCardFromTemplate(qint64 templateRef)
{
    if (m_editor || !m_board.isLoaded())
        return;
    m_commands.pauseUntilBack();
    track(CardEditor::openFromTemplate(m_context, m_frame, editorBoard(), templateRef, &m_commands, &m_printer,
                                       takePress()));
}

void BoardInteraction::panelHeadingClicked(int panel)
{
    BoardView *view = m_board.view();
    if (!view || m_editor)
        return;
    // The rename runs under a RefreshPause that is ended explicitly before backAtBoard, so the
    // board hears the user is back only once the pause is over.
    RefreshPause pause = m_commands.pauseRefresh();
    QString heading = view->canvas()->heading(panel);
    // The canvas heading is set only when renamePanel returns true.
    if (renamePanel(m_context, panel, heading, m_frame))
        view->canvas()->setHeading(panel, heading);
    pause.end();
    m_commands.backAtBoard();
}
