/*
 * A widget that shows a board through m_painter, which holds layout, contents and scale, and turns
 * mouse and key input into signals about cards, panels and headings. setLayout, setContents and
 * arrange feed the painter, then resize or repaint. Hit tests map widget points to surface points
 * and ask the painter or the geometry. State carried between events: the focus card (button and
 * ref), the pressed heading, and a drag (card number, grab offset, pointer position) that any new
 * layout or contents cancels.
 */
#include "board/boardcanvas.h"

#include "board/keyboardfocus.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

BoardCanvas::BoardCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picInside"));
    // Qt does not erase the background before painting, so paintEvent must cover the whole area it
    // is given, which m_painter.paint does for the event rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The canvas never takes key focus, so keys reach it only through keyboardCommand.
    setFocusPolicy(Qt::NoFocus);
}

void BoardCanvas::setLayout(const BoardLayout &layout)
{
    // The drag is cancelled before the layout changes, because dragOutline takes its size from the
    // card's rectangle.
    cancelDrag();
    // The scale is recomputed from the device each time a layout is set.
    m_painter.setScale(TwipScale::forDevice(*this));
    m_painter.setLayout(layout);
    update();
}

void BoardCanvas::setContents(const BoardContents &contents)
{
    cancelDrag();
    m_painter.setContents(contents);
    // The focus stays with its card wherever the refresh put it.
    m_focusButton = 0;
    // The focus follows the card's ref, not its button number. If ref 17 was button 4 and the
    // refresh made it button 9, the focus moves to 9. If no card has ref 17, the focus is cleared.
    for (const PlacedCard &card : contents.cards) {
        if (m_focusRef != 0 && card.ref == m_focusRef)
            m_focusButton = card.button;
    }
    if (m_focusButton == 0)
        m_focusRef = 0;
    update();
}

void BoardCanvas::updateFocusCard()
{
    // A button not on the board gives a null rectangle, and nothing is repainted.
    const QRect rect = cardRect(m_focusButton);
    if (!rect.isNull())
        update(rect);
}

void BoardCanvas::setFocusCard(int button)
{
    if (button == m_focusButton)
        return;
    // The old focus rectangle is repainted before the change and the new one after, so both frames
    // are redrawn.
    updateFocusCard();
    const int index = m_painter.indexOf(button);
    // A button not on the board clears the focus: both button and ref become 0.
    m_focusButton = index < 0 ? 0 : button;
    m_focusRef = index < 0 ? 0 : contents().cards.at(index).ref;
    updateFocusCard();
}

void BoardCanvas::setFocusShown(bool shown)
{
    if (shown == m_focusShown)
        return;
    m_focusShown = shown;
    updateFocusCard();
}

bool BoardCanvas::keyboardCommand(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int next = KeyboardFocus::next(contents().cards, m_focusButton, Qt::Key(key));
        // next is 0 when no card lies in that direction, and the key is then reported as
        // unhandled.
        if (next == 0)
            return false;
        setFocusCard(next);
        emit focusCardMoved(next);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // With no focus card, or with the focus on the hidden card, Enter does nothing.
        if (m_focusButton == 0 || m_focusButton == hiddenCard())
            return false;
        // Enter acts as a press with the button that does not drag: with left as the drag button
        // it emits right; with any other drag button it emits left.
        const Qt::MouseButton open = m_dragButton == Qt::LeftButton ? Qt::RightButton : Qt::LeftButton;
        emit cardPressed(m_focusButton, open);
        return true;
    }
    default:
        return false;
    }
}

void BoardCanvas::arrange(int innerWidth, int innerHeight)
{
    m_painter.arrange(innerWidth, innerHeight);
    // The widget takes the size of the painter's surface, as arranged for the given inner size.
    resize(m_painter.surfaceSize());
    update();
}

void BoardCanvas::setTitle(const QString &title)
{
    m_painter.setTitle(title);
    update();
}

void BoardCanvas::setHeading(int panel, const QString &heading)
{
    m_painter.setHeading(panel, heading);
    // A heading change repaints only that heading's rectangle.
    update(headingRect(panel));
}

QString BoardCanvas::heading(int panel) const
{
    const QStringList &headings = m_painter.layout().headings;
    // Panels are numbered from 1, and any panel outside 1 to the heading count gives an empty
    // string.
    return panel >= 1 && panel <= headings.size() ? headings.at(panel - 1) : QString();
}

void BoardCanvas::setHiddenCard(int button)
{
    // The old hidden card's rectangle is read before the change, so both the old and the new place
    // are repainted.
    const QRect before = cardRect(hiddenCard());
    m_painter.setHiddenCard(button);
    update(before);
    update(cardRect(button));
}

// --- hit-testing -----------------------------------------------------------

int BoardCanvas::cardIndexAt(const QPoint &pos) const
{
    // The result is an index into contents().cards, or negative where no card is hit.
    return m_painter.cardIndexAt(surfaceAt(pos));
}

int BoardCanvas::cardAt(const QPoint &pos) const
{
    const int index = cardIndexAt(pos);
    // A result of 0 means no card is under the point.
    return index < 0 ? 0 : contents().cards.at(index).button;
}

int BoardCanvas::panelAt(const QPoint &pos) const { return geometry().panelAt(surfaceAt(pos)); }

int BoardCanvas::headingAt(const QPoint &pos) const { return geometry().headingAt(surfaceAt(pos)); }

double BoardCanvas::panelYAt(const QPoint &pos) const { return geometry().panelY(surfaceAt(pos)); }

QTime BoardCanvas::timeAt(const QPoint &pos) const { return geometry().timeAtPanelY(panelYAt(pos)); }

QRect BoardCanvas::cardRect(int button) const { return m_painter.cardRect(button); }

QRect BoardCanvas::panelRect(int panel) const { return m_painter.panelRect(panel); }

QRect BoardCanvas::headingRect(int panel) const { return m_painter.headingRect(panel); }

bool BoardCanvas::isOnScreen(const QPoint &pos) const
{
    QRect visible = rect();
    // The visible part is the canvas rectangle cut to the parent's area in canvas coordinates. A
    // canvas placed at (-100, -50) in its parent shows only from (100, 50) onwards.
    if (parentWidget())
        visible &= QRect(mapFromParent(QPoint(0, 0)), parentWidget()->size());
    return visible.contains(pos);
}

// --- events ----------------------------------------------------------------

bool BoardCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = cardIndexAt(help->pos());
        const QString tip = index < 0 ? QString() : contents().cards.at(index).toolTip;
        if (tip.isEmpty()) {
            QToolTip::hideText();
            // An empty tip hides any shown tooltip. true is still returned, so QWidget::event
            // never handles the tooltip event.
            event->ignore();
        } else {
            // Passing the card's rectangle makes the tip disappear once the pointer leaves that
            // card.
            QToolTip::showText(help->globalPos(), tip, this, m_painter.cardRectAt(index));
        }
        return true;
    }
    return QWidget::event(event);
}

void BoardCanvas::press(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int index = cardIndexAt(pos);
    if (index >= 0) {
        const int button = contents().cards.at(index).button;
        setFocusCard(button);
        // Only the drag button starts a drag. The grab offset keeps the outline under the pointer
        // where it was grabbed: a card at (100, 40) pressed at (110, 45) has grab (10, 5), so the
        // pointer at (200, 80) puts the outline at (190, 75).
        if (event->button() == m_dragButton) {
            m_dragButtonNumber = button;
            m_dragGrab = pos - m_painter.cardRectAt(index).topLeft();
            m_dragPos = pos;
            showDragPointer();
        }
        // cardPressed is emitted for any button, after the focus has moved to the card.
        emit cardPressed(button, event->button());
        return;
    }
    if (const int panel = headingAt(pos)) {
        // A heading counts as clicked only on release over the same heading, so the press only
        // records it.
        m_pressedHeading = panel;
        return;
    }
    if (const int panel = panelAt(pos))
        emit panelPressed(panel, panelYAt(pos));
}

void BoardCanvas::mousePressEvent(QMouseEvent *event)
{
    // Cleared first, so a press elsewhere leaves no earlier heading pending.
    m_pressedHeading = 0;
    press(event);
}

void BoardCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressedHeading = 0;
    const QPoint pos = event->position().toPoint();
    if (cardIndexAt(pos) >= 0) {
        press(event);  // a card takes the second click as another press
        return;
    }
    // A double-click on a heading does nothing.
    if (headingAt(pos))
        return;
    const int panel = panelAt(pos);
    // Only a left double-click on a panel is reported.
    if (panel && event->button() == Qt::LeftButton)
        emit panelDoubleClicked(panel, panelYAt(pos));
}

void BoardCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!isDragging())
        return;
    const QRect before = dragOutline();
    m_dragPos = event->position().toPoint();
    // The old and the new outline areas are both repainted, each with a pixel of margin.
    update(before.adjusted(-1, -1, 1, 1));
    update(dragOutline().adjusted(-1, -1, 1, 1));
}

void BoardCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (isDragging() && event->button() == m_dragButton) {
        // The card number is kept before cancelDrag sets it to 0.
        const int button = m_dragButtonNumber;
        cancelDrag();
        // Only a drop on a panel itself counts; a drop on a card, a heading or
        // the background does nothing.
        const int panel = panelAt(pos);
        // isOnScreen rejects drops outside the part of the canvas that the parent shows.
        if (panel && isOnScreen(pos) && cardIndexAt(pos) < 0 && !headingAt(pos))
            emit cardDragged(button, panel, panelYAt(pos));
        return;
    }
    if (m_pressedHeading && event->button() == Qt::LeftButton) {
        const int panel = m_pressedHeading;
        m_pressedHeading = 0;
        // The click counts only when the release lands on the heading that was pressed.
        if (headingAt(pos) == panel)
            emit panelHeadingClicked(panel);
    }
}

void BoardCanvas::setDragIcon(const QPixmap &icon)
{
    m_dragIcon = icon;
    if (isDragging()) {
        // An icon change during a drag swaps the pointer and repaints the outline area, since the
        // outline is drawn only when there is no icon.
        showDragPointer();
        update(dragOutline().adjusted(-1, -1, 1, 1));
    }
}

void BoardCanvas::showDragPointer()
{
    if (m_dragIcon.isNull())
        setCursor(Qt::DragMoveCursor);
    else
        setCursor(QCursor(m_dragIcon));
}

void BoardCanvas::cancelDrag()
{
    if (!isDragging())
        return;
    // The outline area is repainted before the card number is cleared, because dragOutline depends
    // on that number.
    update(dragOutline().adjusted(-1, -1, 1, 1));
    m_dragButtonNumber = 0;
    unsetCursor();
}

QRect BoardCanvas::dragOutline() const
{
    const QRect card = cardRect(m_dragButtonNumber);
    // The outline has the card's size and sits at the pointer minus the grab offset.
    return QRect(m_dragPos - m_dragGrab, card.size());
}

// --- painting --------------------------------------------------------------

void BoardCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_painter.paint(painter, event->rect());

    const int focusIndex = m_painter.indexOf(m_focusButton);
    // The focus frame is drawn only when shown, for a card on the board that is not hidden, inset
    // 2 pixels and dotted in the card's caption colour.
    if (m_focusShown && focusIndex >= 0 && m_focusButton != hiddenCard()) {
        painter.setPen(QPen(m_painter.captionColourAt(focusIndex), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_painter.cardRectAt(focusIndex).adjusted(2, 2, -3, -3));
    }

    // The outline is dragged when there is no move icon to show.
    if (isDragging() && m_dragIcon.isNull()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // With a 1-pixel pen, drawRect also covers the row and column past the right and bottom
        // edges, so shrinking by one keeps the outline within the card's size.
        painter.drawRect(dragOutline().adjusted(0, 0, -1, -1));
    }
}
