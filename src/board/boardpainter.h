#pragma once

#include "board/boardgeometry.h"
#include "board/boardlayout.h"
#include "board/boardmodel.h"
#include "board/boardtitle.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPen>
#include <QStaticText>
#include <QVector>

class QPainter;

// Paints the board surface: the panels with their headings, slot lines and
// total-time labels, the title and its shadow, the time scale and the placed
// cards, in pixels of the given scale. The board canvas paints the screen
// with it and printing paints a page with it; it also says where each thing
// lies, for hit-testing. It needs a GUI application (fonts) but no widgets.
class BoardPainter {
public:
    static inline const QString ReminderIcon = QStringLiteral(":/icons/ceriseT.png");
    static constexpr double DefaultPointSize = 8.0;

    BoardPainter();

    // The pixels per twip; takes effect with the next setLayout.
    void setScale(TwipScale scale) { m_scale = scale; }
    TwipScale scale() const { return m_scale; }

    void setLayout(const BoardLayout &layout);
    const BoardLayout &layout() const { return m_layout; }
    const BoardGeometry &geometry() const { return m_layout.geometry; }
    void setContents(const BoardContents &contents);
    const BoardContents &contents() const { return m_contents; }

    // Lays the board out for a board window of this inner size (twips).
    void arrange(int innerWidth, int innerHeight);
    // The whole surface, in pixels.
    QSize surfaceSize() const { return m_scale.toPixels(m_layout.geometry.surfaceSize()); }

    void setTitle(const QString &title);
    void setHeading(int panel, const QString &heading);
    // The card whose editor is open is not painted nor found (0 = none).
    void setHiddenCard(int button);
    int hiddenCard() const { return m_hiddenButton; }

    // The card at a point of the surface (twips): its index in the contents'
    // card list, or -1.
    int cardIndexAt(const QPointF &surface) const;
    int indexOf(int button) const { return m_indexOfButton.value(button, -1); }
    // Where things are painted, in pixels; empty when absent.
    QRect cardRect(int button) const;
    QRect cardRectAt(int index) const { return m_cards.at(index).rect; }
    QRect panelRect(int panel) const;
    QRect headingRect(int panel) const;
    // The colour of a card's caption (black or white, by its fill).
    QColor captionColourAt(int index) const { return m_cards.at(index).text; }
    // The title as painted: its text (perhaps cut), font and place.
    const BoardTitle &title() const { return m_title; }

    // Paints everything that meets the exposed rectangle (pixels).
    void paint(QPainter &painter, const QRect &exposed) const;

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

    // The fonts as painted on a device.
    struct Fonts {
        QFont base, card, smallCard, heading, title;
    };
    Fonts fontsFor(const QPainter &painter) const;

    void prepareFonts();
    void prepareCards();
    void placeCards();
    void preparePanels();
    void prepareTitle();

    void paintTitle(QPainter &painter, const Fonts &fonts, const QRect &exposed) const;
    void paintTimeScale(QPainter &painter, const Fonts &fonts, const QRect &exposed) const;
    void paintPanel(QPainter &painter, const Fonts &fonts, int panel) const;
    void paintCard(QPainter &painter, const CardPaint &card) const;

    BoardLayout m_layout;
    BoardContents m_contents;
    TwipScale m_scale;
    CardMap m_cardMap;
    QVector<CardPaint> m_cards;
    QHash<int, int> m_indexOfButton;
    int m_hiddenButton = 0;
    int m_hiddenIndex = -1;

    QFont m_baseFont, m_cardFont, m_smallCardFont, m_headingFont, m_titleFont;
    BoardTitle m_title;
    QPen m_timePen;
    QImage m_reminder;
    QVector<QRect> m_slotLines;  // 2-pixel bars, from a panel's top-left
    QVector<QRect> m_panelRects; // pixels, [panel - 1]
    QRect m_headingOffset, m_totalTimeOffset;  // pixels from a panel's top-left
};
