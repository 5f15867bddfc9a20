/*
 * Prints the part of the board canvas the view shows, after the user picks a printer.
 */
#include "reports/printpanels.h"

#include "board/boardcanvas.h"
#include "board/boardview.h"
#include "common/dialogs.h"
#include "reports/printdialogs.h"

#include <QPrinter>

namespace BoardPrint {

QRect visibleArea(const BoardView &view)
{
    const BoardCanvas *canvas = view.canvas();
    const QWidget *viewport = view.viewport();
    // The viewport's top-left corner is mapped into canvas coordinates; the intersection trims the
    // rectangle where the viewport is larger than the canvas.
    const QRect shown(canvas->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    return shown & canvas->rect();
}

bool print(BoardView &view, PrintDialogs &printDialogs, Dialogs &dialogs)
{
    QPrinter printer(QPrinter::HighResolution);
    // On cancel the user is told and nothing is painted.
    if (!printDialogs.choosePrinter(printer, PrinterTitle)) {
        dialogs.message(AbandonedTitle, AbandonedText, MessageIcon::None, MessageButtons::Ok);
        return false;
    }
    paint(view.canvas()->painter(), visibleArea(view), printer);
    return true;
}

}  // namespace BoardPrint
