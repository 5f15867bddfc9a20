#include "board/wheelscroll.h"

#include "board/boardview.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

std::optional<int> WheelScrollRule::newValue(int rotation, int value, int minimum, int maximum, bool barVisible)
{
    if (!barVisible)
        return std::nullopt;
    const int amount = rotation * TwipsPerRotationUnit;
    const int target = value - amount;
    if (rotation < 0) {
        // Toward the user: down the board, but never past the end.
        if (target < maximum)
            return target;
        return std::nullopt;
    }
    // Away from the user: up the board; a turn that would pass the top
    // stops at the top.
    if (minimum < target)
        return target;
    return 0;
}

WheelScroller::WheelScroller(QScrollBar &verticalBar, QObject *parent) : QObject(parent), m_bar(verticalBar) {}

WheelScroller *WheelScroller::attach(BoardView &view)
{
    auto *scroller = new WheelScroller(*view.verticalScrollBar(), &view);
    connect(&view, &BoardView::wheelTurned, scroller, [scroller](int rotation) { scroller->turn(rotation); });
    return scroller;
}

void WheelScroller::turn(int rotation)
{
    const std::optional<int> value =
        WheelScrollRule::newValue(rotation, m_bar.value(), m_bar.minimum(), m_bar.maximum(), !m_bar.isHidden());
    if (value)
        m_bar.setValue(*value);
}

bool WheelScroller::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        turn(static_cast<QWheelEvent *>(event)->angleDelta().y());
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
