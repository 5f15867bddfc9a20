#pragma once

#include <QFont>
#include <QRect>
#include <QString>

// The board's title as it is painted: centred over the panels' span as the
// view shows it, in the largest size from the title font's own down to
// SmallestPointSize at which it and its shadow fit the view, and cut with an
// ellipsis when even that is too wide. Everything in the canvas's pixels.
struct BoardTitle {
    static constexpr double SmallestPointSize = 12.0;
    static constexpr double PointStep = 0.75;

    QFont font;
    QString text;     // the title, or its start and an ellipsis
    QRect rect;       // where the text goes on the surface
    QRect shadowRect; // the shadow: the same, shadowShift to the right

    // panels: the panels' span on the surface (its horizontal extent counts);
    // view: the band of the surface the view shows at the left, from the
    // title's top down to the panels; shadowShift: the shadow's offset to the
    // right. The room is the widest stretch of the view centred over the part
    // of the panels in it, less the shadow's offset at either end.
    static BoardTitle fit(const QString &title, const QFont &font, const QRect &panels, const QRect &view,
                          int shadowShift);
    // The room fit() fills with text, centred where the title is centred.
    static QRect room(const QRect &panels, const QRect &view, int shadowShift);
};
