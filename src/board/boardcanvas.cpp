#include "board/boardcanvas.h"

#include "board/keyboardfocus.h"

#include "common/colour.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int CaptionPadding = 2;      // pixels inside a card's edge
constexpr int FrameCaptionIndent = 6;  // pixels from a panel's left edge
constexpr int SlotLinePixels = 2;
constexpr int ReminderPixels = 16;

QColor textColourOn(const QColor &fill) { return qGray(fill.rgb()) < 128 ? Qt::white : Qt::black; }

QFont fontOf(const QString &family, const QFont &base, double pointSize)
{
    QFont font = base;
    if (!family.isEmpty())
        font.setFamily(family);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

}  // namespace

BoardCanvas::BoardCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picInside"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    m_timePen = QPen(Qt::black, 1, Qt::DashLine);
    m_reminder = QPixmap(ReminderIcon);
}

void BoardCanvas::setLayout(const BoardLayout &layout)
{
    cancelDrag();
    m_layout = layout;
    m_scale = TwipScale::forDevice(*this);
    if (m_reminder.isNull())
        m_reminder = QPixmap(ReminderIcon);
    prepareFonts();
    preparePanels();
    prepareTitle();
    m_cardMap.rebuild(m_layout.geometry, m_contents.cards);
    prepareCards();
    placeCards();
    update();
}

void BoardCanvas::setContents(const BoardContents &contents)
{
    cancelDrag();
    m_contents = contents;
    m_cardMap.rebuild(m_layout.geometry, m_contents.cards);
    prepareCards();
    placeCards();
    // The focus stays with its card wherever the refresh put it.
    m_focusButton = 0;
    for (const PlacedCard &card : m_contents.cards) {
        if (m_focusRef != 0 && card.ref == m_focusRef)
            m_focusButton = card.button;
    }
    if (m_focusButton == 0)
        m_focusRef = 0;
    update();
}

void BoardCanvas::updateFocusCard()
{
    const QRect rect = cardRect(m_focusButton);
    if (!rect.isNull())
        update(rect);
}

void BoardCanvas::setFocusCard(int button)
{
    if (button == m_focusButton)
        return;
    updateFocusCard();
    const int index = m_indexOfButton.value(button, -1);
    m_focusButton = index < 0 ? 0 : button;
    m_focusRef = index < 0 ? 0 : m_contents.cards.at(index).ref;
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
        const int next = KeyboardFocus::next(m_contents.cards, m_focusButton, Qt::Key(key));
        if (next == 0)
            return false;
        setFocusCard(next);
        emit focusCardMoved(next);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (m_focusButton == 0 || m_focusButton == m_hiddenButton)
            return false;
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
    m_layout.geometry.arrange(innerWidth, innerHeight, m_layout.timeBanding);
    preparePanels();
    prepareTitle();
    m_cardMap.rebuild(m_layout.geometry, m_contents.cards);
    placeCards();
    resize(m_scale.toPixels(m_layout.geometry.surfaceSize()));
    update();
}

void BoardCanvas::setTitle(const QString &title)
{
    m_layout.title = title;
    prepareTitle();
    update();
}

void BoardCanvas::setHeading(int panel, const QString &heading)
{
    if (panel < 1 || panel > m_layout.headings.size())
        return;
    m_layout.headings[panel - 1] = heading;
    update(headingRect(panel));
}

QString BoardCanvas::heading(int panel) const
{
    return panel >= 1 && panel <= m_layout.headings.size() ? m_layout.headings.at(panel - 1) : QString();
}

void BoardCanvas::setHiddenCard(int button)
{
    const QRect before = cardRect(m_hiddenButton);
    m_hiddenButton = button;
    m_hiddenIndex = m_indexOfButton.value(button, -1);
    update(before);
    update(cardRect(m_hiddenButton));
}

// --- preparation -----------------------------------------------------------

void BoardCanvas::prepareFonts()
{
    const PanelSizing &sizing = m_layout.geometry.sizing();
    m_baseFont = fontOf(QString(), QApplication::font(), DefaultPointSize);
    m_cardFont = m_baseFont;
    m_smallCardFont = fontOf(m_layout.smallFontName, m_baseFont, sizing.cardFontSize);
    m_headingFont = m_layout.geometry.smallHeadingFont()
        ? fontOf(m_layout.smallFontName, m_baseFont, sizing.panelLabelFontSize)
        : m_baseFont;
    m_titleFont = fontOf(BoardLayout::TitleFontFamily, m_baseFont, BoardLayout::TitlePointSize);
    m_titleFont.setUnderline(true);
}

void BoardCanvas::preparePanels()
{
    const BoardGeometry &geometry = m_layout.geometry;
    m_panelRects.resize(geometry.panelCount());
    for (int panel = 1; panel <= geometry.panelCount(); ++panel)
        m_panelRects[panel - 1] = m_scale.toPixels(QRectF(geometry.panelRect(panel)));

    // Slot lines are 2 pixels thick; filled bars paint far faster than
    // stroked lines.
    m_slotLines.clear();
    m_slotLines.reserve(geometry.slotCount());
    for (int slot = 1; slot <= geometry.slotCount(); ++slot) {
        const QLineF line = geometry.slotLine(slot);
        const QPoint from = m_scale.toPixels(line.p1());
        const QPoint to = m_scale.toPixels(line.p2());
        m_slotLines.append(QRect(from.x(), from.y() - SlotLinePixels / 2, to.x() - from.x(), SlotLinePixels));
    }
    m_headingOffset = m_scale.toPixels(QRectF(geometry.headingRect()));
    m_totalTimeOffset = m_scale.toPixels(QRectF(geometry.totalTimeRect()));
}

void BoardCanvas::prepareTitle()
{
    const BoardGeometry &geometry = m_layout.geometry;
    m_title = BoardTitle::fit(m_layout.title, m_titleFont, m_scale.toPixels(QRectF(geometry.panelsSpan())),
                              m_scale.toPixels(QRectF(geometry.titleBand())),
                              m_scale.toPixelsX(BoardGeometry::TitleShadowShift));
}

void BoardCanvas::prepareCards()
{
    const PanelSizing &sizing = m_layout.geometry.sizing();
    const int cardWidth = m_scale.toPixelsX(sizing.cardWidth);
    const QFontMetrics normalMetrics(m_cardFont);
    const QFontMetrics smallMetrics(m_smallCardFont);

    m_cards.resize(m_contents.cards.size());
    m_indexOfButton.clear();
    m_indexOfButton.reserve(m_contents.cards.size());
    for (int i = 0; i < m_contents.cards.size(); ++i) {
        const PlacedCard &card = m_contents.cards.at(i);
        CardPaint &paint = m_cards[i];
        m_indexOfButton.insert(card.button, i);
        paint.fill = card.black ? QColor(Qt::black) : colourFromBgr(card.colour);
        paint.text = textColourOn(paint.fill);
        paint.due = card.due && !m_reminder.isNull();

        const QFont &font = card.smallFont ? m_smallCardFont : m_cardFont;
        const QFontMetrics &metrics = card.smallFont ? smallMetrics : normalMetrics;
        const int iconSpace = paint.due ? ReminderPixels + CaptionPadding : 0;
        const int room = std::max(0, cardWidth - 2 * CaptionPadding - iconSpace);
        paint.caption = QStaticText(metrics.elidedText(card.caption, Qt::ElideRight, room));
        paint.caption.setTextFormat(Qt::PlainText);
        paint.caption.setPerformanceHint(QStaticText::AggressiveCaching);
        paint.caption.prepare(QTransform(), font);
        const QSizeF text = paint.caption.size();
        const int height = m_scale.toPixelsY(card.height);
        paint.captionOffset = QPointF(iconSpace + CaptionPadding + (room - text.width()) / 2.0,
                                      (height - text.height()) / 2.0);
    }
    m_hiddenIndex = m_indexOfButton.value(m_hiddenButton, -1);
}

void BoardCanvas::placeCards()
{
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards[i].rect = m_scale.toPixels(QRectF(m_cardMap.rect(i)));
}

// --- hit-testing -----------------------------------------------------------

int BoardCanvas::cardIndexAt(const QPoint &pos) const
{
    return m_cardMap.indexAt(m_layout.geometry, surfaceAt(pos), m_hiddenIndex);
}

int BoardCanvas::cardAt(const QPoint &pos) const
{
    const int index = cardIndexAt(pos);
    return index < 0 ? 0 : m_contents.cards.at(index).button;
}

int BoardCanvas::panelAt(const QPoint &pos) const { return m_layout.geometry.panelAt(surfaceAt(pos)); }

int BoardCanvas::headingAt(const QPoint &pos) const { return m_layout.geometry.headingAt(surfaceAt(pos)); }

double BoardCanvas::panelYAt(const QPoint &pos) const { return m_layout.geometry.panelY(surfaceAt(pos)); }

QTime BoardCanvas::timeAt(const QPoint &pos) const { return m_layout.geometry.timeAtPanelY(panelYAt(pos)); }

QRect BoardCanvas::cardRect(int button) const
{
    const int index = m_indexOfButton.value(button, -1);
    return index < 0 ? QRect() : m_cards.at(index).rect;
}

QRect BoardCanvas::panelRect(int panel) const
{
    return panel >= 1 && panel <= m_panelRects.size() ? m_panelRects.at(panel - 1) : QRect();
}

QRect BoardCanvas::headingRect(int panel) const
{
    const QRect rect = panelRect(panel);
    return rect.isNull() ? QRect() : m_headingOffset.translated(rect.topLeft());
}

bool BoardCanvas::isOnScreen(const QPoint &pos) const
{
    QRect visible = rect();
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
        const QString tip = index < 0 ? QString() : m_contents.cards.at(index).toolTip;
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this, m_cards.at(index).rect);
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
        const int button = m_contents.cards.at(index).button;
        setFocusCard(button);
        if (event->button() == m_dragButton) {
            m_dragButtonNumber = button;
            m_dragGrab = pos - m_cards.at(index).rect.topLeft();
            m_dragPos = pos;
            showDragPointer();
        }
        emit cardPressed(button, event->button());
        return;
    }
    if (const int panel = headingAt(pos)) {
        m_pressedHeading = panel;
        return;
    }
    if (const int panel = panelAt(pos))
        emit panelPressed(panel, panelYAt(pos));
}

void BoardCanvas::mousePressEvent(QMouseEvent *event)
{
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
    if (headingAt(pos))
        return;
    const int panel = panelAt(pos);
    if (panel && event->button() == Qt::LeftButton)
        emit panelDoubleClicked(panel, panelYAt(pos));
}

void BoardCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!isDragging())
        return;
    const QRect before = dragOutline();
    m_dragPos = event->position().toPoint();
    update(before.adjusted(-1, -1, 1, 1));
    update(dragOutline().adjusted(-1, -1, 1, 1));
}

void BoardCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (isDragging() && event->button() == m_dragButton) {
        const int button = m_dragButtonNumber;
        cancelDrag();
        // Only a drop on a panel itself counts; a drop on a card, a heading or
        // the background does nothing.
        const int panel = panelAt(pos);
        if (panel && isOnScreen(pos) && cardIndexAt(pos) < 0 && !headingAt(pos))
            emit cardDragged(button, panel, panelYAt(pos));
        return;
    }
    if (m_pressedHeading && event->button() == Qt::LeftButton) {
        const int panel = m_pressedHeading;
        m_pressedHeading = 0;
        if (headingAt(pos) == panel)
            emit panelHeadingClicked(panel);
    }
}

void BoardCanvas::setDragIcon(const QPixmap &icon)
{
    m_dragIcon = icon;
    if (isDragging()) {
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
    update(dragOutline().adjusted(-1, -1, 1, 1));
    m_dragButtonNumber = 0;
    unsetCursor();
}

QRect BoardCanvas::dragOutline() const
{
    const QRect card = cardRect(m_dragButtonNumber);
    return QRect(m_dragPos - m_dragGrab, card.size());
}

// --- painting --------------------------------------------------------------

void BoardCanvas::paintEvent(QPaintEvent *event)
{
    const QRect exposed = event->rect();
    QPainter painter(this);
    painter.fillRect(exposed, m_layout.colours.background);

    // The title and the time scale lie under the panels.
    paintTitle(painter, exposed);
    paintTimeScale(painter, exposed);

    for (int panel = 1; panel <= m_panelRects.size(); ++panel) {
        if (m_panelRects.at(panel - 1).intersects(exposed))
            paintPanel(painter, panel);
    }

    const QFont *currentFont = nullptr;
    for (int panel = 1; panel <= m_panelRects.size(); ++panel) {
        if (!m_panelRects.at(panel - 1).intersects(exposed))
            continue;
        for (const int index : m_cardMap.cardsInPanel(panel)) {
            const CardPaint &card = m_cards.at(index);
            if (index == m_hiddenIndex || !card.rect.intersects(exposed))
                continue;
            const QFont *font = m_contents.cards.at(index).smallFont ? &m_smallCardFont : &m_cardFont;
            if (font != currentFont) {
                painter.setFont(*font);
                currentFont = font;
            }
            paintCard(painter, card);
        }
    }

    const int focusIndex = m_indexOfButton.value(m_focusButton, -1);
    if (m_focusShown && focusIndex >= 0 && focusIndex != m_hiddenIndex) {
        const CardPaint &card = m_cards.at(focusIndex);
        painter.setPen(QPen(card.text, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(card.rect.adjusted(2, 2, -3, -3));
    }

    // The outline is dragged when there is no move icon to show.
    if (isDragging() && m_dragIcon.isNull()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(dragOutline().adjusted(0, 0, -1, -1));
    }
}

void BoardCanvas::paintTitle(QPainter &painter, const QRect &exposed) const
{
    if (m_title.text.isEmpty() || !m_title.shadowRect.united(m_title.rect).intersects(exposed))
        return;
    painter.setFont(m_title.font);
    painter.setPen(m_layout.colours.titleShadow);
    painter.drawText(m_title.shadowRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, m_title.text);
    painter.setPen(Qt::black);
    painter.drawText(m_title.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, m_title.text);
}

void BoardCanvas::paintTimeScale(QPainter &painter, const QRect &exposed) const
{
    const BoardGeometry &geometry = m_layout.geometry;
    if (!m_layout.showTimeScale)
        return;
    painter.setFont(m_baseFont);
    for (const TimeMark &mark : geometry.timeMarks()) {
        const QLineF line = geometry.timeLine(mark);
        const QLine pixels(m_scale.toPixels(line.p1()), m_scale.toPixels(line.p2()));
        const QRect label = m_scale.toPixels(QRectF(geometry.timeLabelRect(mark)));
        if (pixels.y1() >= exposed.top() - 1 && pixels.y1() <= exposed.bottom() + 1) {
            painter.setPen(m_timePen);
            painter.drawLine(pixels);
        }
        if (label.intersects(exposed)) {
            painter.setPen(Qt::black);
            painter.drawText(label, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, mark.label);
        }
    }
}

void BoardCanvas::paintPanel(QPainter &painter, int panel) const
{
    const QRect frame = m_panelRects.at(panel - 1);
    painter.fillRect(frame, m_layout.colours.panel);

    // The frame: an etched border starting half-way down its caption.
    painter.setFont(m_baseFont);
    const QFontMetrics metrics(m_baseFont);
    const int captionHeight = metrics.height();
    // A stroked rectangle covers one pixel more than its size each way.
    const QRect border = frame.adjusted(0, captionHeight / 2, -2, -2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(m_layout.colours.panel.darker(160));
    painter.drawRect(border);
    painter.setPen(m_layout.colours.panel.lighter(160));
    painter.drawRect(border.translated(1, 1));
    const QString caption = m_contents.panelCaptions.value(panel, QString::number(panel));
    const int captionWidth = std::min(metrics.horizontalAdvance(caption) + 4, frame.width() - FrameCaptionIndent);
    const QRect captionRect(frame.left() + FrameCaptionIndent, frame.top(), captionWidth, captionHeight);
    painter.fillRect(captionRect, m_layout.colours.panel);
    painter.setPen(textColourOn(m_layout.colours.panel));
    painter.drawText(captionRect, Qt::AlignCenter | Qt::TextSingleLine, caption);

    // Slot lines.
    for (const QRect &line : m_slotLines)
        painter.fillRect(line.translated(frame.topLeft()), m_layout.colours.slotLine);

    // The heading.
    const QRect heading = m_headingOffset.translated(frame.topLeft());
    painter.fillRect(heading, m_layout.colours.heading);
    painter.setFont(m_headingFont);
    painter.setPen(textColourOn(m_layout.colours.heading));
    painter.save();
    painter.setClipRect(heading);
    painter.drawText(heading, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_layout.headings.value(panel - 1));
    painter.restore();

    // The total time, shown on a time-banded board.
    if (m_layout.timeBanding) {
        const QString total = m_contents.totalTimes.value(panel);
        if (!total.isEmpty()) {
            painter.setFont(m_baseFont);
            painter.setPen(textColourOn(m_layout.colours.panel));
            painter.drawText(m_totalTimeOffset.translated(frame.topLeft()), Qt::AlignCenter | Qt::TextSingleLine,
                             total);
        }
    }
}

void BoardCanvas::paintCard(QPainter &painter, const CardPaint &card) const
{
    const QRect &r = card.rect;
    // A raised button: light top and left edges, dark bottom and right ones,
    // each a one-pixel filled bar (much faster than stroked lines).
    painter.fillRect(r.adjusted(1, 1, -1, -1), card.fill);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::white);
    painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 1), Qt::white);
    painter.fillRect(QRect(r.left() + 1, r.bottom(), r.width() - 1, 1), Qt::darkGray);
    painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), Qt::darkGray);
    if (card.due) {
        const int side = std::min(ReminderPixels, std::max(1, r.height() - 2 * CaptionPadding));
        painter.drawPixmap(QRect(r.left() + CaptionPadding, r.top() + (r.height() - side) / 2, side, side),
                           m_reminder);
    }
    painter.setPen(card.text);
    painter.drawStaticText(r.topLeft() + card.captionOffset, card.caption);
}
