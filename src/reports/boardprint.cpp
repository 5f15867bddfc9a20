/*
 * Fits a rectangle of the board surface onto one printed page and paints it there with the board's
 * own painter. PrintFit works on sizes alone: orientationFor picks the orientation, and fit is
 * called after the orientation is set, so that the device's width and height follow it.
 */
#include "reports/boardprint.h"

#include "board/boardpainter.h"
#include "common/kiverror.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace PrintFit {

QPageLayout::Orientation orientationFor(const QSizeF &picture)
{
    return picture.height() < picture.width() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QRectF fit(const QSizeF &picture, const QSizeF &printable)
{
    if (picture.isEmpty() || printable.isEmpty())
        return {};
    // Example: a 200x100 picture has ratio 2, and on a 100x100 page 2 is at least 1, so the target
    // is 100 wide and 50 high at (0, 25). Empty sizes return early, which also keeps the divisions
    // away from zero.
    const double ratio = picture.width() / picture.height();
    double width = 0;
    double height = 0;
    if (ratio >= printable.width() / printable.height()) {
        width = printable.width();
        height = printable.width() / ratio;
    } else {
        height = printable.height();
        width = printable.height() * ratio;
    }
    return QRectF((printable.width() - width) / 2.0, (printable.height() - height) / 2.0, width, height);
}

}  // namespace PrintFit

namespace BoardPrint {

void paint(const BoardPainter &board, const QRect &area, QPagedPaintDevice &device)
{
    // An empty area throws a KivError before the page orientation is touched.
    if (area.isEmpty())
        throw KivError(ErrorNumber::Unspecified, QStringLiteral("There is no board to print."),
                       QStringLiteral("KivCards"));
    device.setPageOrientation(PrintFit::orientationFor(QSizeF(area.size())));
    const QRectF target = PrintFit::fit(QSizeF(area.size()), QSizeF(device.width(), device.height()));
    // The board's own painting, scaled to the page: Qt draws it at the
    // page's resolution (a printer receives it as an image of that
    // resolution; a PDF file keeps its text).
    QPainter painter(&device);
    // Maps area's top-left to target's top-left and scales each axis by target over area. Because
    // fit keeps the picture's ratio, the two factors are equal.
    painter.translate(target.topLeft());
    painter.scale(target.width() / area.width(), target.height() / area.height());
    painter.translate(-area.topLeft());
    painter.setClipRect(area);
    board.paint(painter, area);
    painter.end();
}

QRect topLeftArea(const BoardPainter &board)
{
    // The viewport is converted to pixels by the board's scale and then clipped to the surface, so
    // a surface smaller than the window gives only the surface.
    const QRect viewport = board.scale().toPixels(QRectF(board.geometry().viewportRect()));
    return QRect(QPoint(0, 0), viewport.size()) & QRect(QPoint(0, 0), board.surfaceSize());
}

}  // namespace BoardPrint
