#include "editor/editorplacement.h"

EditorPlacement EditorPlacement::centredIn(const QSize &inner)
{
    const int midX = inner.width() / 2;
    const int midY = inner.height() / 2;
    EditorPlacement placement;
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
