#pragma once

#include "editor/cardeditor.h"

#include <QDate>
#include <QObject>
#include <QPointer>

class BoardCommands;
class BoardView;
class BoardWindow;
struct AppContext;

// What a person does on the board itself: pressing a card opens it in the
// editor or starts a drag, a drop moves the card, a press in a panel keeps the
// time under the pointer, a double-click (or toolbar button 5) creates a card.
// The rules are the editor's and the drag-and-drop's; this class connects them
// to the board view and to the main window's refresh.
class BoardInteraction : public QObject {
    Q_OBJECT
public:
    BoardInteraction(AppContext &context, BoardWindow &board, BoardCommands &commands, CardPrinter &printer,
                     QWidget *frame);

    // Connects a freshly loaded board view.
    void attach(BoardView *view);

    // Toolbar button 5: a new card in panel (1).
    void newCardFromToolbar(int panel);
    // A card chosen by its reference (a row of the Find dialog); the editor,
    // or nullptr when it did not open.
    CardEditor *openCard(qint64 ref);
    // A value chosen in the fast-create box: a new card from its template.
    void newCardFromTemplate(qint64 templateRef);

    // Keeps the drag button in step with "Swap Drag + Open Buttons".
    void updateDragButton();

    // The editor open now, if any.
    CardEditor *openEditor() const { return m_editor; }

signals:
    // An editor opened from the board saved its card.
    void cardSaved(qint64 ref);

private:
    void cardPressed(int button, Qt::MouseButton mouseButton);
    void cardDragged(int button, int targetPanel, double yTwips);
    void panelPressed(double yTwips);
    void panelDoubleClicked(int panel);
    void panelHeadingClicked(int panel);
    void track(CardEditor *editor);
    // The board's last press on a panel, handed to the editor that opens.
    PanelPoint takePress();
    EditorBoard editorBoard() const;

    AppContext &m_context;
    BoardWindow &m_board;
    QWidget *m_frame;
    BoardCommands &m_commands;
    QPointer<CardEditor> m_editor;
    CardPrinter &m_printer;
};
