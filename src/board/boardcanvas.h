#pragma once

#include "board/boardpainter.h"

#include <QPixmap>
#include <QTime>
#include <QWidget>

// The scrolled board surface: one widget showing what BoardPainter paints
// (the panels, the title, the time scale and the placed cards), with the
// keyboard focus frame and a dragged card's outline over it. It also answers
// what lies under a point. Positions given and taken by its public functions are in the
// canvas's own pixels unless they say twips.
class BoardCanvas : public QWidget {
    Q_OBJECT
public:
    explicit BoardCanvas(QWidget *parent = nullptr);

    void setLayout(const BoardLayout &layout);
    const BoardLayout &boardLayout() const { return m_painter.layout(); }
    const BoardGeometry &geometry() const { return m_painter.geometry(); }
    void setContents(const BoardContents &contents);
    const BoardContents &contents() const { return m_painter.contents(); }

    // Lays the board out for a board window of this inner size (twips) and
    // takes the surface's size.
    void arrange(int innerWidth, int innerHeight);
    TwipScale scale() const { return m_painter.scale(); }
    // What paints the board (printing paints a page with it too).
    const BoardPainter &painter() const { return m_painter; }

    void setTitle(const QString &title);
    QString title() const { return m_painter.layout().title; }
    void setHeading(int panel, const QString &heading);
    QString heading(int panel) const;

    // The card whose editor is open is not shown (0 = none).
    void setHiddenCard(int button);
    int hiddenCard() const { return m_painter.hiddenCard(); }
    // The mouse button that drags a card (the other one opens it).
    void setDragButton(Qt::MouseButton button) { m_dragButton = button; }
    Qt::MouseButton dragButton() const { return m_dragButton; }
    bool isDragging() const { return m_dragButtonNumber != 0; }
    // The picture the pointer shows while a card is dragged (the user's move
    // icon); without one the card's outline is dragged. Taken at once when a
    // drag is under way.
    void setDragIcon(const QPixmap &icon);
    const QPixmap &dragIcon() const { return m_dragIcon; }

    // The keyboard: the card with the focus (0 = none yet), kept across
    // refreshes while its card is shown, and drawn with a dotted frame while
    // the board has the focus. Pressing a card gives it the focus too.
    int focusCard() const { return m_focusButton; }
    void setFocusCard(int button);
    void setFocusShown(bool shown);
    // An arrow key moves the focus (see KeyboardFocus); Enter or Return opens
    // the focus card as the open mouse button does. True when the key was used.
    bool keyboardCommand(int key);

    // What lies under a point; 0 when nothing.
    int cardAt(const QPoint &pos) const;
    int panelAt(const QPoint &pos) const;
    int headingAt(const QPoint &pos) const;
    // The height in the panel under a point, in twips from the panel's top.
    double panelYAt(const QPoint &pos) const;
    // The time of day under a point (see BoardGeometry::timeAtPanelY).
    QTime timeAt(const QPoint &pos) const;

    // Where things are painted, in pixels; empty when absent.
    QRect cardRect(int button) const;
    QRect panelRect(int panel) const;
    QRect headingRect(int panel) const;
    // The title as painted: its text (perhaps cut), font and place.
    const BoardTitle &titleShown() const { return m_painter.title(); }

signals:
    // Any mouse button pressed on a card; with the drag button the card is
    // also being dragged from then on.
    void cardPressed(int button, Qt::MouseButton mouseButton);
    // The dragged card let go on a panel (not on a card, a heading or the
    // background); yTwips is the height in that panel.
    void cardDragged(int button, int targetPanel, double yTwips);
    void panelPressed(int panel, double yTwips);
    void panelDoubleClicked(int panel, double yTwips);
    void panelHeadingClicked(int panel);
    // The keyboard moved the focus to another card.
    void focusCardMoved(int button);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int cardIndexAt(const QPoint &pos) const;
    QPointF surfaceAt(const QPoint &pos) const { return m_painter.scale().toTwips(pos); }
    bool isOnScreen(const QPoint &pos) const;
    void press(QMouseEvent *event);
    void cancelDrag();
    void showDragPointer();
    QRect dragOutline() const;
    void updateFocusCard();

    BoardPainter m_painter;

    // Mouse.
    Qt::MouseButton m_dragButton = Qt::RightButton;
    int m_dragButtonNumber = 0;  // the card being dragged
    QPixmap m_dragIcon;
    QPoint m_dragGrab;           // where the card was taken, from its top-left
    QPoint m_dragPos;
    int m_pressedHeading = 0;

    // Keyboard.
    int m_focusButton = 0;
    qint64 m_focusRef = 0;
    bool m_focusShown = false;
};
