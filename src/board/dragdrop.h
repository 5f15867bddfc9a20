#pragma once

#include <QDate>
#include <QString>
#include <Qt>

#include "board/editorrequest.h"

class BoardDocument;
struct AppContext;
struct ProjectSettings;

// The mouse rules of the board: pressing a card (open or drag, by the user's
// swap choice), pressing a panel (where a new card would start), and
// dropping a dragged card on a panel (panel change, re-timing on a
// time-banded board, Deduce Date, the stored height). The board view reports
// what the mouse did; these rules decide what it means.
namespace CardPress {

inline const QString Operation = QStringLiteral("cmdKivCard Click");

enum class Action { None, Open, Drag };

// Without swapButtons the left button opens and the right one drags; with it
// the reverse. Other buttons do nothing.
Action forButton(Qt::MouseButton button, bool swapButtons);
Qt::MouseButton dragButton(bool swapButtons);

// What the editor is asked to open for a pressed card button: the card the
// board shows on it (cardRef 0 when the button shows no card).
EditorRequest openRequest(const BoardDocument &document, int button);

// The picture shown while a card is dragged: the user's "moveicon" file when
// it exists, else the program's own move icon, else empty (the card's
// outline is dragged).
QString dragIcon(const AppContext &context, const QString &programFolder);

}  // namespace CardPress

namespace PanelPress {

inline const QString Operation = QStringLiteral("Mouse Down");

// A press at height y (twips from the panel's top) kept as the board's
// press: its y (at least 950 without time banding) and the time of day under
// it, timeBandStart + ((y - 600) / slotSpacing / timeBandUnits) bands, cut to
// whole minutes. Fails with error 11 when slotSpacing or timeBandUnits is 0
// (the height is kept first).
void press(BoardDocument &document, const ProjectSettings &settings, double y);

// press() with its errors reported under "Mouse Down"; false after an error.
bool pressReporting(AppContext &context, double y);

}  // namespace PanelPress

// What the board has to do after a drop.
struct DropOutcome {
    bool moved = false;          // the card was written to its new place
    bool refreshBoard = false;   // RefreshBoard for the displayed date
    bool backAtBoard = false;    // the user is back at the board: its refresh may come back

    bool operator==(const DropOutcome &) const = default;
};

namespace DragDrop {

inline const QString Operation = QStringLiteral("During Drag and Drop");
inline const QString FlipTitle = QStringLiteral("Sorry No Drag and Drop in Flip mode");
inline const QString FlipText = QStringLiteral("It is inadvisable to Drag KivCards in Re Analyse mode");

// A card changed by another user since the board showed it is not moved: the
// user is told and may refresh the board (Yes).
inline const QString ChangedTitle = QStringLiteral("KivCard Changed");
QString changedText();

// The drop of card button `button` on panel targetPanel at height yTwips of
// that panel, on a board showing `displayed`. Refused in flip mode and for a
// read-only user (nothing moves). Otherwise: Owning_Panel := targetPanel; on a
// time-banded board the card starts at the time under the drop and keeps its
// duration; with Deduce Date in a week, month or year view it takes the
// panel's date and keeps its length in days (the month view's "next month"
// message leaves the dates); X_Coord := 0; Y_Coord := the height (950 at the
// top of a board without time banding); the board's press (its y) goes back
// to 0. The card is read again and the move planned under the write lock, and
// written only over the Row_Version the board showed (cardVersions). A card
// another user has open in the editor does not move: the save's lock message
// is shown and the refresh resumes. A card changed since the board showed it
// does not move either: the user is told and may refresh the board; a card
// deleted meanwhile is said to be gone and the board refreshed. Errors are
// reported under "During Drag and Drop" and nothing is written.
DropOutcome applyDrop(AppContext &context, int button, int targetPanel, double yTwips, const QDate &displayed);

}  // namespace DragDrop
