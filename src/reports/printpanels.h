#pragma once

#include "reports/boardprint.h"

class BoardView;
class Dialogs;
class PrintDialogs;

// The "Print Panels" command on the board window.
namespace BoardPrint {

// The part of the board surface the board window shows, in canvas pixels.
QRect visibleArea(const BoardView &view);

// The whole command: the printer dialog, then the board printed once. A
// cancelled dialog says "Printing Request Abandoned" and prints nothing.
// Returns true when a page was printed. Throws KivError.
bool print(BoardView &view, PrintDialogs &printDialogs, Dialogs &dialogs);

}  // namespace BoardPrint
