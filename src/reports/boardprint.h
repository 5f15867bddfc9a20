#pragma once

#include <QPageLayout>
#include <QRect>
#include <QRectF>
#include <QSizeF>

class QPagedPaintDevice;
class BoardPainter;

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
// painted by the board's own painter (so it needs no screen and prints at
// the printer's resolution), on one page, fitted and centred. The command
// with its printer dialog is in reports/printpanels.h.
namespace BoardPrint {

inline const QString PrinterTitle = QStringLiteral("Printer");
inline const QString AbandonedText = QStringLiteral("Printing Request Abandoned");
inline const QString AbandonedTitle = QStringLiteral("Abandon Print Panels");
inline const QString Operation = QStringLiteral("Print Panels");

// Paints area (pixels of the board surface) of the board onto a page of
// device: sets the orientation by the area's shape, then fits and centres it.
void paint(const BoardPainter &board, const QRect &area, QPagedPaintDevice &device);

// What a board window arranged as board is shows before it is scrolled: the
// top-left corner of the surface, as big as the window's viewport (pixels).
QRect topLeftArea(const BoardPainter &board);

}  // namespace BoardPrint
