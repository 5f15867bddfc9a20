#pragma once

#include <QPageLayout>
#include <QRect>
#include <QRectF>
#include <QSizeF>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;
class BoardView;
class Dialogs;
class PrintDialogs;

// How a picture is fitted to a page: the orientation by its shape (wider
// than tall prints landscape, square and taller portrait), then scaled to
// the printable area and centred. When the picture is relatively at least as
// wide as the page it takes the full width; otherwise the full height.
namespace PrintFit {

QPageLayout::Orientation orientationFor(const QSizeF &picture);
// Where the picture goes within a printable area of the given size (same
// unit as the result; the printable area's top-left is 0, 0).
QRectF fit(const QSizeF &picture, const QSizeF &printable);

}  // namespace PrintFit

// "Print Panels": a picture of the board as the board window shows it,
// painted by the board canvas's own painter (so it needs no screen and prints
// at the printer's resolution), on one page, fitted and centred.
namespace BoardPrint {

inline const QString PrinterTitle = QStringLiteral("Printer");
inline const QString AbandonedText = QStringLiteral("Printing Request Abandoned");
inline const QString AbandonedTitle = QStringLiteral("Abandon Print Panels");
inline const QString Operation = QStringLiteral("Print Panels");

// The part of the board surface the board window shows, in canvas pixels.
QRect visibleArea(const BoardView &view);

// Paints area of a widget onto a page of device: sets the orientation by the
// area's shape, then fits and centres it.
void paint(QWidget &widget, const QRect &area, QPagedPaintDevice &device);

// The whole command: the printer dialog, then the board printed once. A
// cancelled dialog says "Printing Request Abandoned" and prints nothing.
// Returns true when a page was printed. Throws KivError.
bool print(BoardView &view, PrintDialogs &printDialogs, Dialogs &dialogs);

}  // namespace BoardPrint
