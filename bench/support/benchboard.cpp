/*
 * Loads one board snapshot of the bench project through an AppContext built on scratch settings
 * and collecting dialogs, then lets benchmarks refresh or paint it. The constructor opens the
 * project and makes the snapshot. refresh reuses the snapshot's date, panel count and slot count.
 * drawBoard gives the canvas its layout and contents before arranging it, because arrange sets the
 * canvas size that paintCanvas then matches.
 */
#include "support/benchboard.h"

#include "board/boardcanvas.h"
#include "support/benchproject.h"

BenchBoard::BenchBoard(const BoardRequest &request, const QString &location)
    : m_context(m_settings.store(), m_dialogs)
{
    // An empty location falls back to the generated bench project.
    m_context.useProject(location.isEmpty() ? BenchProject::get().path : location);
    m_snapshot = BoardSnapshotMaker(m_context).make(request);
}

RefreshOutcome BenchBoard::refresh()
{
    return BoardRefresher(m_context).refresh(m_snapshot.date, m_snapshot.layout.geometry.panelCount(),
                                             m_snapshot.layout.geometry.slotCount());
}

BoardRequest busyDayRequest(const QString &periodView)
{
    BoardRequest request;
    request.date = BenchProject::get().busyDay;
    request.periodView = periodView;
    return request;
}

void paintCanvas(BoardCanvas &canvas, QImage &image)
{
    // The image is reallocated only when the canvas size changes, so repeated paints reuse it.
    if (image.size() != canvas.size())
        image = QImage(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.render(&image);
}

void drawBoard(BoardCanvas &canvas, const BoardSnapshot &snapshot, QImage &image)
{
    canvas.setLayout(snapshot.layout);
    canvas.setContents(snapshot.outcome.contents);
    canvas.arrange(BenchBoard::WindowTwips.width(), BenchBoard::WindowTwips.height());
    paintCanvas(canvas, image);
}
