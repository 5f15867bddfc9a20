#include "reports/boardprint.h"

#include "board/boardcanvas.h"
#include "board/boardview.h"
#include "common/dialogs.h"
#include "common/kiverror.h"
#include "reports/printdialogs.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QRegion>

namespace PrintFit {

QPageLayout::Orientation orientationFor(const QSizeF &picture)
{
    return picture.height() < picture.width() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QRectF fit(const QSizeF &picture, const QSizeF &printable)
{
    if (picture.isEmpty() || printable.isEmpty())
        return {};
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

QRect visibleArea(const BoardView &view)
{
    const BoardCanvas *canvas = view.canvas();
    const QWidget *viewport = view.viewport();
    const QRect shown(canvas->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    return shown & canvas->rect();
}

void paint(QWidget &widget, const QRect &area, QPagedPaintDevice &device)
{
    if (area.isEmpty())
        throw KivError(ErrorNumber::Unspecified, QStringLiteral("There is no board to print."),
                       QStringLiteral("KivCards"));
    device.setPageOrientation(PrintFit::orientationFor(QSizeF(area.size())));
    const QRectF target = PrintFit::fit(QSizeF(area.size()), QSizeF(device.width(), device.height()));
    // The canvas's own painting, scaled to the page: Qt draws it at the
    // page's resolution (a printer receives it as an image of that
    // resolution; a PDF file keeps its text).
    QPainter painter(&device);
    painter.translate(target.topLeft());
    painter.scale(target.width() / area.width(), target.height() / area.height());
    widget.render(&painter, QPoint(0, 0), QRegion(area), QWidget::DrawChildren);
    painter.end();
}

bool print(BoardView &view, PrintDialogs &printDialogs, Dialogs &dialogs)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!printDialogs.choosePrinter(printer, PrinterTitle)) {
        dialogs.message(AbandonedTitle, AbandonedText, MessageIcon::None, MessageButtons::Ok);
        return false;
    }
    paint(*view.canvas(), visibleArea(view), printer);
    return true;
}

}  // namespace BoardPrint
