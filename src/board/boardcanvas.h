#pragma once

#include "board/boardgeometry.h"
#include "board/boardlayout.h"
#include "board/boardmodel.h"
#include "board/boardtitle.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPen>
#include <QPixmap>
#include <QStaticText>
#include <QTime>
#include <QVector>
#include <QWidget>

// The scrolled board surface: one painted widget showing the panels with
// their headings, slot lines and total-time labels, the title and its shadow,
// the time scale and the placed cards. It also answers what lies under a
// point. Positions given and taken by its public functions are in the
// canvas's own pixels unless they say twips.
class BoardCanvas : public QWidget {
    Q_OBJECT
public:
    static inline const QString ReminderIcon = QStringLiteral(":/icons/ceriseT.png");
    static constexpr double DefaultPointSize = 8.0;

    explicit BoardCanvas(QWidget *parent = nullptr);

    void setLayout(const BoardLayout &layout);
    const BoardLayout &boardLayout() const { return m_layout; }
    const BoardGeometry &geometry() const { return m_layout.geometry; }
    void setContents(const BoardContents &contents);
    const BoardContents &contents() const { return m_contents; }

    // Lays the board out for a board window of this inner size (twips) and
    // takes the surface's size.
    void arrange(int innerWidth, int innerHeight);
    TwipScale scale() const { return m_scale; }

    void setTitle(const QString &title);
    QString title() const { return m_layout.title; }
    void setHeading(int panel, const QString &heading);
    QString heading(int panel) const;

    // The card whose editor is open is not shown (0 = none).
    void setHiddenCard(int button);
    int hiddenCard() const { return m_hiddenButton; }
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
    const BoardTitle &titleShown() const { return m_title; }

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
    // A card as painted, prepared when the contents change.
    struct CardPaint {
        QRect rect;            // pixels; moves with the arrangement
        QColor fill;
        QColor text;
        QStaticText caption;
        QPointF captionOffset; // from rect's top-left
        bool due = false;
    };

    void prepareFonts();
    void prepareCards();
    void placeCards();
    void preparePanels();
    void prepareTitle();
    int cardIndexAt(const QPoint &pos) const;
    QPointF surfaceAt(const QPoint &pos) const { return m_scale.toTwips(pos); }
    bool isOnScreen(const QPoint &pos) const;
    void press(QMouseEvent *event);
    void cancelDrag();
    void showDragPointer();
    QRect dragOutline() const;

    void paintTitle(QPainter &painter, const QRect &exposed) const;
    void paintTimeScale(QPainter &painter, const QRect &exposed) const;
    void paintPanel(QPainter &painter, int panel) const;
    void paintCard(QPainter &painter, const CardPaint &card) const;
    void updateFocusCard();

    BoardLayout m_layout;
    BoardContents m_contents;
    TwipScale m_scale;
    CardMap m_cardMap;
    QVector<CardPaint> m_cards;
    QHash<int, int> m_indexOfButton;
    int m_hiddenButton = 0;
    int m_hiddenIndex = -1;

    // Cached for painting.
    QFont m_baseFont, m_cardFont, m_smallCardFont, m_headingFont, m_titleFont;
    BoardTitle m_title;
    QPen m_timePen;
    QPixmap m_reminder;
    QVector<QRect> m_slotLines;  // 2-pixel bars, from a panel's top-left
    QVector<QRect> m_panelRects; // pixels, [panel - 1]
    QRect m_headingOffset, m_totalTimeOffset;  // pixels from a panel's top-left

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
