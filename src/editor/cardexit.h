#pragma once

#include <QDate>
#include <QString>

struct AppContext;

// Leaving the card editor without saving (btnExit, "Exit No Change"): the
// user's card lock is cleared and, when the
// Replicate dialog made cards on the board's date, the board is to be
// redrawn. Errors are reported under "KivTop Exit" and the editor stays open.
struct ExitOutcome {
    bool closed = false;        // the editor closes
    bool refreshBoard = false;  // redraw the board (refreshAfterEdit was on; it is now off)
};

namespace CardExit {

inline const QString Operation = QStringLiteral("KivTop Exit");

ExitOutcome run(AppContext &context, const QDate &today);

}  // namespace CardExit
