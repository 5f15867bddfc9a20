/*
 * Places the board title. room picks the widest stretch of the view centred over the visible part
 * of the panels. fit shrinks the font by PointStep until the title fits that stretch, elides what
 * is still too wide, and centres the text there.
 */
#include "board/boardtitle.h"

#include <QFontMetrics>

#include <algorithm>

QRect BoardTitle::room(const QRect &panels, const QRect &view, int shadowShift)
{
    // The part of the panels in the view; all of the view when none is.
    int left = std::max(panels.left(), view.left());
    int right = std::min(panels.left() + panels.width(), view.left() + view.width());
    // With no panels, or none inside the view, the title is centred over the whole view.
    if (panels.width() <= 0 || right <= left) {
        left = view.left();
        right = view.left() + view.width();
    }
    // Twice the centre, so that an odd span keeps its half pixel.
    const int centre2 = left + right;
    // Twice the distance to the nearer view edge gives the widest symmetric span. For example,
    // left 10 and right 21 give centre2 31; a view at 0 of width 40 gives min(31, 49) = 31, and a
    // shadowShift of 2 leaves 27 at x (31-27)/2 = 2.
    const int half2 = std::min(centre2 - 2 * view.left(), 2 * (view.left() + view.width()) - centre2)
        - 2 * shadowShift;
    const int width = std::max(0, half2);
    return QRect((centre2 - width) / 2, view.top(), width, view.height());
}

BoardTitle BoardTitle::fit(const QString &title, const QFont &font, const QRect &panels, const QRect &view,
                           int shadowShift)
{
    const QRect space = room(panels, view, shadowShift);
    BoardTitle shown;
    shown.font = font;
    shown.text = title;
    // A font without a point size starts at SmallestPointSize, so the loop below never runs.
    const double largest = font.pointSizeF() > 0 ? font.pointSizeF() : SmallestPointSize;
    int width = QFontMetrics(shown.font).horizontalAdvance(title);
    // Sizes are tried downward, e.g. 15 then 14.25, 13.5, 12.75, 12.0, stopping at the first that
    // fits. The 0.001 tolerance keeps 12.0 reachable despite rounding in the repeated subtraction.
    for (double size = largest - PointStep; width > space.width() && size >= SmallestPointSize - 0.001;
         size -= PointStep) {
        shown.font.setPointSizeF(size);
        width = QFontMetrics(shown.font).horizontalAdvance(title);
    }
    const QFontMetrics metrics(shown.font);
    // Still too wide at the smallest size: the text is cut with an ellipsis to the room's width,
    // and its real width is remeasured for centring.
    if (width > space.width()) {
        shown.text = metrics.elidedText(title, Qt::ElideRight, space.width());
        width = metrics.horizontalAdvance(shown.text);
    }
    const int centre2 = 2 * space.left() + space.width();
    shown.rect = QRect((centre2 - width) / 2, space.top(), width, metrics.height());
    shown.shadowRect = shown.rect.translated(shadowShift, 0);
    return shown;
}
