/*
 * Computes where the editor's four parts lie and keeps its window on screen. centredIn places the
 * parts around the centre of the main window's inner area. local() shifts them so their union
 * starts at the origin. keptInside moves or cuts the finished pixel window to fit the available
 * screen area.
 */
#include "editor/editorplacement.h"

#include <algorithm>

EditorPlacement EditorPlacement::centredIn(const QSize &inner)
{
    const int midX = inner.width() / 2;
    const int midY = inner.height() / 2;
    EditorPlacement placement;
    // With an inner area of 10000×8000 the middle is (5000, 4000). The top part then starts at
    // (3300, 1960) and ends at y 3985, and the base starts at (4900, 4000), 1600 to the right of
    // the top part.
    placement.top = QRect(QPoint(midX - 1700, midY - 2040), TopSize);
    placement.topShadow = QRect(QPoint(midX - 1600, midY - 1910), TopSize);
    placement.base = QRect(QPoint(midX - 100, midY), BaseSize);
    placement.baseShadow = QRect(QPoint(midX, midY + 100), BaseShadowSize);
    return placement;
}

EditorPlacement EditorPlacement::local() const
{
    const QPoint origin = bounds().topLeft();
    EditorPlacement moved = *this;
    for (QRect *rect : {&moved.top, &moved.topShadow, &moved.base, &moved.baseShadow})
        rect->translate(-origin);
    return moved;
}

QRect EditorPlacement::keptInside(const QRect &window, const QRect &available, int scrollBarExtent)
{
    if (available.isEmpty())
        return window;
    // A scroll bar for a cut height takes width, which may cut the width too,
    // and the other way round.
    QSize needed = window.size();
    // Two passes let each scroll bar's extra width or height be checked against the other side.
    // For example, 800×900 inside 1000×700 with extent 20 needs 820×900 and ends as 820×700.
    for (int pass = 0; pass < 2; ++pass) {
        needed = window.size() + QSize(needed.height() > available.height() ? scrollBarExtent : 0,
                                       needed.width() > available.width() ? scrollBarExtent : 0);
    }
    // Bounding the size first keeps each clamp's upper limit at or above its lower one, so a cut
    // window sits on the area's left or top edge.
    const QSize size = needed.boundedTo(available.size());
    const int left = std::clamp(window.left(), available.left(), available.right() + 1 - size.width());
    const int top = std::clamp(window.top(), available.top(), available.bottom() + 1 - size.height());
    return QRect(QPoint(left, top), size);
}
