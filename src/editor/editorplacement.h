#pragma once

#include <QRect>
#include <QSize>

// Where the card editor's parts lie, in twips from the top-left of the main
// window's inner area: the top part, the lower part hanging below it 1600 to
// the right, and the dark shadow behind each, offset down and to the right.
// The place depends only on the main window's size, never on the card.
struct EditorPlacement {
    static constexpr QSize TopSize{7005, 2025};
    static constexpr QSize BaseSize{3885, 4590};
    static constexpr QSize BaseShadowSize{3885, 4605};
    static constexpr unsigned ShadowColour = 0x404040;  // 0x00BBGGRR

    QRect top, topShadow, base, baseShadow;

    // For a main window whose inner area is inner (twips).
    static EditorPlacement centredIn(const QSize &inner);

    // The four rectangles together.
    QRect bounds() const { return top.united(topShadow).united(base).united(baseShadow); }
    // The same placement moved so that bounds() starts at (0, 0).
    EditorPlacement local() const;

    // The editor's window (screen pixels) moved as little as it takes to lie
    // inside the screen's available area. A window wider or taller than the
    // area is cut to it, keeping its left or top edge on the area's: the
    // editor then scrolls, and the window grows by scrollBarExtent across the
    // cut, as far as the area allows, for the scroll bar. An empty area leaves
    // the window where it is.
    static QRect keptInside(const QRect &window, const QRect &available, int scrollBarExtent = 0);
};
