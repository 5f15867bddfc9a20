#include "mainwindow/boardinteraction.h"

#include "board/boardcanvas.h"
#include "board/boardview.h"
#include "board/dragdrop.h"
#include "board/panelrename.h"
#include "mainwindow/boardwindow.h"
#include "store/appcontext.h"

#include <QLineEdit>

BoardInteraction::BoardInteraction(AppContext &context, BoardWindow &board, QWidget *frame, MainWindowHooks hooks)
    : QObject(frame), m_context(context), m_board(board), m_frame(frame), m_hooks(std::move(hooks))
{
}

void BoardInteraction::attach(BoardView *view)
{
    connect(view, &BoardView::cardPressed, this, &BoardInteraction::cardPressed);
    connect(view, &BoardView::cardDragged, this, &BoardInteraction::cardDragged);
    connect(view, &BoardView::panelPressed, this, [this](int, double y) { panelPressed(y); });
    connect(view, &BoardView::panelDoubleClicked, this, [this](int panel, double) { panelDoubleClicked(panel); });
    connect(view, &BoardView::panelHeadingClicked, this, &BoardInteraction::panelHeadingClicked);
    updateDragButton();
}

void BoardInteraction::updateDragButton()
{
    if (BoardView *view = m_board.view())
        view->canvas()->setDragButton(CardPress::dragButton(m_context.state.swapButtons));
}

EditorBoard BoardInteraction::editorBoard() const
{
    return {m_hooks.displayedDate(), m_board.layout().headings};
}

EditorHooks BoardInteraction::editorHooks()
{
    EditorHooks hooks;
    hooks.suspendRefresh = m_hooks.suspendRefresh;
    hooks.refreshBoard = [this] { m_hooks.refreshBoard(); };
    hooks.showCardButton = [this](int) {
        if (BoardView *view = m_board.view())
            view->canvas()->setHiddenCard(0);
    };
    hooks.focusBoard = [this] {
        if (BoardView *view = m_board.view())
            view->focusSink()->setFocus();
        m_hooks.resumeRefresh();
    };
    return hooks;
}

void BoardInteraction::track(CardEditor *editor)
{
    m_editor = editor;
}

void BoardInteraction::cardPressed(int button, Qt::MouseButton mouseButton)
{
    switch (CardPress::forButton(mouseButton, m_context.state.swapButtons)) {
    case CardPress::Action::Open: {
        if (m_editor)
            return;
        m_hooks.suspendRefresh();
        CardEditor *editor = CardEditor::openCardButton(m_context, m_frame, editorBoard(), button, editorHooks());
        if (editor) {
            if (BoardView *view = m_board.view())
                view->canvas()->setHiddenCard(button);
            track(editor);
        }
        break;
    }
    case CardPress::Action::Drag:
        m_hooks.suspendRefresh();
        break;
    case CardPress::Action::None:
        break;
    }
}

void BoardInteraction::cardDragged(int button, int targetPanel, double yTwips)
{
    const DropOutcome outcome = DragDrop::applyDrop(m_context, button, targetPanel, yTwips, m_hooks.displayedDate());
    if (outcome.refreshBoard)
        m_hooks.refreshBoard();
    if (outcome.resumeRefresh)
        m_hooks.resumeRefresh();
}

void BoardInteraction::panelPressed(double yTwips)
{
    PanelPress::pressReporting(m_context, yTwips);
}

void BoardInteraction::panelDoubleClicked(int panel)
{
    if (m_editor)
        return;
    m_hooks.suspendRefresh();
    track(CardEditor::openNewCard(m_context, m_frame, editorBoard(), panel, editorHooks()));
}

void BoardInteraction::newCardFromToolbar()
{
    if (m_editor || !m_board.isLoaded())
        return;
    m_hooks.suspendRefresh();
    track(CardEditor::openNewCard(m_context, m_frame, editorBoard(), 1, editorHooks()));
}

void BoardInteraction::panelHeadingClicked(int panel)
{
    BoardView *view = m_board.view();
    if (!view || m_editor)
        return;
    m_hooks.suspendRefresh();
    QString heading = view->canvas()->heading(panel);
    if (renamePanel(m_context, panel, heading, m_frame))
        view->canvas()->setHeading(panel, heading);
    m_hooks.resumeRefresh();
}
