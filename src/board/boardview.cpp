/*
 * Hosts the board canvas inside a clipping viewport, with its own scroll bars and a hidden line
 * edit that holds the keyboard focus. The canvas supplies the geometry in twips and the
 * twip-to-pixel scale. arrange sizes the viewport, the bars and the focus sink from these on every
 * new layout or resize. Scrolling moves the canvas to the negative of the bar values in pixels.
 * Canvas signals are passed on as the view's own, keys at the focus sink go to the canvas's
 * keyboard commands, and wheel turns, also over the bars, go out as wheelTurned.
 */
#include "board/boardview.h"

#include "board/boardcanvas.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

BoardView::BoardView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain"));

    // The focus sink lies under the viewport: it can take the focus but is
    // never seen.
    m_focusSink = new QLineEdit(this);
    m_focusSink->setObjectName(QStringLiteral("txtDummy"));
    m_focusSink->setFrame(false);
    // ClickFocus keeps Tab from landing here. Presses on the canvas hand it the focus through
    // eventFilter, and the filter also turns its focus changes and keys into board actions.
    m_focusSink->setFocusPolicy(Qt::ClickFocus);
    m_focusSink->installEventFilter(this);

    m_viewport = new QWidget(this);
    m_viewport->setObjectName(QStringLiteral("picOutside"));
    m_viewport->setAutoFillBackground(true);

    m_canvas = new BoardCanvas(m_viewport);
    m_canvas->installEventFilter(this);
    // When the keyboard moves the focus card, showCard scrolls so that the card is visible.
    connect(m_canvas, &BoardCanvas::focusCardMoved, this, &BoardView::showCard);

    m_horizontal = new QScrollBar(Qt::Horizontal, this);
    m_horizontal->setObjectName(QStringLiteral("hsbmain"));
    m_vertical = new QScrollBar(Qt::Vertical, this);
    m_vertical->setObjectName(QStringLiteral("vsbmain"));
    // The bars start hidden with an empty range until arrange applies the geometry. NoFocus keeps
    // the keyboard focus on the sink.
    for (QScrollBar *bar : {m_horizontal, m_vertical}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setRange(0, 0);
        bar->hide();
        bar->installEventFilter(this);
        connect(bar, &QScrollBar::valueChanged, this, &BoardView::scrollSurface);
    }

    connect(m_canvas, &BoardCanvas::cardPressed, this, &BoardView::cardPressed);
    connect(m_canvas, &BoardCanvas::cardDragged, this, &BoardView::cardDragged);
    connect(m_canvas, &BoardCanvas::panelPressed, this, &BoardView::panelPressed);
    connect(m_canvas, &BoardCanvas::panelDoubleClicked, this, &BoardView::panelDoubleClicked);
    connect(m_canvas, &BoardCanvas::panelHeadingClicked, this, &BoardView::panelHeadingClicked);
}

void BoardView::setLayout(const BoardLayout &layout)
{
    m_canvas->setLayout(layout);
    setWindowTitle(layout.windowCaption);

    QPalette viewportPalette = m_viewport->palette();
    viewportPalette.setColor(QPalette::Window, layout.colours.background);
    m_viewport->setPalette(viewportPalette);

    // Base and text both take the board's background, so the line edit and anything typed into it
    // cannot be seen.
    QPalette sinkPalette = m_focusSink->palette();
    sinkPalette.setColor(QPalette::Base, layout.colours.background);
    sinkPalette.setColor(QPalette::Text, layout.colours.background);
    m_focusSink->setPalette(sinkPalette);

    arrange();
}

const BoardLayout &BoardView::boardLayout() const { return m_canvas->boardLayout(); }

void BoardView::setContents(const BoardContents &contents) { m_canvas->setContents(contents); }

int BoardView::horizontalValue() const { return m_horizontal->value(); }

int BoardView::verticalValue() const { return m_vertical->value(); }

QSize BoardView::innerSizeTwips() const
{
    const TwipScale scale = m_canvas->scale();
    // The widget's pixel size in twips, rounded to the nearest twip, is what the canvas geometry
    // is computed from.
    return QSize(int(std::lround(scale.toTwipsX(width()))), int(std::lround(scale.toTwipsY(height()))));
}

void BoardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void BoardView::arrange()
{
    const QSize inner = innerSizeTwips();
    m_canvas->arrange(inner.width(), inner.height());
    const BoardGeometry &geometry = m_canvas->geometry();
    const TwipScale scale = m_canvas->scale();

    // Below the smallest size the geometry keeps the bars and the viewport
    // as they were, so applying them again changes nothing.
    m_viewport->setGeometry(scale.toPixels(QRectF(geometry.viewportRect())));
    applyScrollBar(m_horizontal, geometry.horizontalBar());
    applyScrollBar(m_vertical, geometry.verticalBar());

    // The sink sits near the bottom left, and lower() puts it under the viewport so it stays
    // hidden.
    m_focusSink->setGeometry(scale.toPixels(
        QRectF(0, inner.height() - FocusSinkAboveBottom, FocusSinkWidth, FocusSinkHeight)));
    m_focusSink->lower();
    // The scale or the bar values may change without a valueChanged signal, so the canvas is
    // repositioned explicitly.
    scrollSurface();
}

void BoardView::applyScrollBar(QScrollBar *bar, const ScrollBarState &state)
{
    // A hidden bar is reset to 0 so that axis scrolls back to the origin.
    if (!state.visible) {
        bar->hide();
        bar->setRange(0, 0);
        bar->setValue(0);
        return;
    }
    bar->setGeometry(m_canvas->scale().toPixels(QRectF(state.rect)));
    bar->setRange(0, state.maximum);
    bar->setSingleStep(state.smallChange);
    bar->setPageStep(state.largeChange);
    bar->show();
    // raise keeps the bar above the viewport, which overlaps the same area.
    bar->raise();
}

void BoardView::scrollSurface()
{
    const TwipScale scale = m_canvas->scale();
    // Bar values are in twips; for example, with 15 twips per pixel, a value of 300 moves the
    // canvas 20 pixels left or up.
    m_canvas->move(-scale.toPixelsX(m_horizontal->value()), -scale.toPixelsY(m_vertical->value()));
}

void BoardView::wheelEvent(QWheelEvent *event)
{
    // Only the vertical angle delta is passed on. Accepting the event keeps it from reaching the
    // parent widget.
    emit wheelTurned(event->angleDelta().y(), event->buttons(), event->modifiers(),
                     event->globalPosition().toPoint());
    event->accept();
}

void BoardView::showCard(int button)
{
    const QRect card = m_canvas->cardRect(button);
    // A null rect means there is no such card, so nothing is scrolled.
    if (card.isNull())
        return;
    const TwipScale scale = m_canvas->scale();
    // seen is the visible part of the canvas in pixels: the bar offsets converted to pixels, sized
    // like the viewport.
    const QRect seen(QPoint(scale.toPixelsX(m_horizontal->value()), scale.toPixelsY(m_vertical->value())),
                     m_viewport->size());
    // The view scrolls only as far as needed: a card past the left edge is aligned to the left,
    // and one past the right edge is aligned to the right. For example, a card right of 499 with
    // seen width 200 gives 300 pixels. floor and ceil keep the whole card edge in view after
    // conversion back from twips.
    if (card.left() < seen.left())
        m_horizontal->setValue(int(std::floor(scale.toTwipsX(card.left()))));
    else if (card.right() > seen.right())
        m_horizontal->setValue(int(std::ceil(scale.toTwipsX(card.right() + 1 - seen.width()))));
    if (card.top() < seen.top())
        m_vertical->setValue(int(std::floor(scale.toTwipsY(card.top()))));
    else if (card.bottom() > seen.bottom())
        m_vertical->setValue(int(std::ceil(scale.toTwipsY(card.bottom() + 1 - seen.height()))));
}

bool BoardView::eventFilter(QObject *watched, QEvent *event)
{
    // Focus on the sink shows the board's focus card. A key is consumed only when the canvas takes
    // it as a command; otherwise it goes on to the line edit.
    if (watched == m_focusSink) {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_canvas->setFocusShown(true);
            emit focusSinkEntered();
            break;
        case QEvent::FocusOut:
            m_canvas->setFocusShown(false);
            break;
        case QEvent::KeyPress:
            if (m_canvas->keyboardCommand(static_cast<QKeyEvent *>(event)->key()))
                return true;
            break;
        default:
            break;
        }
    }
    // A press on the board gives the board the focus (or, when it has it
    // already, says so again: the board is back in the user's hands).
    if (watched == m_canvas && event->type() == QEvent::MouseButtonPress) {
        if (m_focusSink->hasFocus())
            emit focusSinkEntered();
        else
            m_focusSink->setFocus(Qt::MouseFocusReason);
    }
    // The wheel over a scroll bar turns the board like the wheel anywhere else.
    if ((watched == m_horizontal || watched == m_vertical) && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        // Consuming the wheel event keeps the bar from also scrolling itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
