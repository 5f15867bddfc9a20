/*
 * Turns a BoardLayout and BoardContents into pixels and paints them with QPainter. Preparation
 * runs when the layout, contents or window size change. It caches the panel rectangles, slot bars,
 * heading and total-time offsets, fonts, the fitted title, and each card's fill, text colour and
 * prepared caption. Painting only reads those caches and draws what meets the exposed rectangle.
 * The CardMap holds each card's board rectangle and per-panel lists, so it must be rebuilt before
 * placeCards turns them into pixels; cards are addressed both by index in the contents' list and
 * by button number.
 */
#include "board/boardpainter.h"

#include "common/colour.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int CaptionPadding = 2;      // pixels inside a card's edge
constexpr int FrameCaptionIndent = 6;  // pixels from a panel's left edge
constexpr int SlotLinePixels = 2;
constexpr int ReminderPixels = 16;

// qGray weighs the channels by brightness; the default panel grey 0x808080 gives 128, which is not
// below 128, so its text is black.
QColor textColourOn(const QColor &fill) { return qGray(fill.rgb()) < 128 ? Qt::white : Qt::black; }

// An empty family or a non-positive size keeps the base font's value, so a project with no
// small-font name still gets the sized font in the base family.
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

BoardPainter::BoardPainter()
{
    m_timePen = QPen(Qt::black, 1, Qt::DashLine);
    // If the image fails to load, prepareCards never marks a card due.
    m_reminder = QImage(ReminderIcon);
}

void BoardPainter::setLayout(const BoardLayout &layout)
{
    m_layout = layout;
    // A failed load is tried again with each new layout.
    if (m_reminder.isNull())
        m_reminder = QImage(ReminderIcon);
    // Fonts come first because prepareCards measures captions and prepareTitle fits the title with
    // them; the map is rebuilt from the new geometry before card pixels are placed.
    prepareFonts();
    preparePanels();
    prepareTitle();
    m_cardMap.rebuild(m_layout.geometry, m_contents.cards);
    prepareCards();
    placeCards();
}

void BoardPainter::setContents(const BoardContents &contents)
{
    m_contents = contents;
    // The card list is replaced as a whole, so prepareCards rebuilds the button-to-index map and
    // the hidden card's index.
    m_cardMap.rebuild(m_layout.geometry, m_contents.cards);
    prepareCards();
    placeCards();
}

void BoardPainter::arrange(int innerWidth, int innerHeight)
{
    // Only the geometry changes here: captions keep their preparation, while panel, title and card
    // rectangles are worked out again.
    m_layout.geometry.arrange(innerWidth, innerHeight, m_layout.timeBanding);
    preparePanels();
    prepareTitle();
    m_cardMap.rebuild(m_layout.geometry, m_contents.cards);
    placeCards();
}

void BoardPainter::setTitle(const QString &title)
{
    m_layout.title = title;
    prepareTitle();
}

void BoardPainter::setHeading(int panel, const QString &heading)
{
    // A panel outside the headings list is ignored; the new heading shows at the next paint.
    if (panel >= 1 && panel <= m_layout.headings.size())
        m_layout.headings[panel - 1] = heading;
}

void BoardPainter::setHiddenCard(int button)
{
    m_hiddenButton = button;
    // The button is kept as well as the index so that prepareCards can find the hidden card again
    // after new contents; -1 hides nothing.
    m_hiddenIndex = m_indexOfButton.value(button, -1);
}

int BoardPainter::cardIndexAt(const QPointF &surface) const
{
    return m_cardMap.indexAt(m_layout.geometry, surface, m_hiddenIndex);
}

QRect BoardPainter::cardRect(int button) const
{
    const int index = m_indexOfButton.value(button, -1);
    // An unknown button gives a null QRect.
    return index < 0 ? QRect() : m_cards.at(index).rect;
}

QRect BoardPainter::panelRect(int panel) const
{
    return panel >= 1 && panel <= m_panelRects.size() ? m_panelRects.at(panel - 1) : QRect();
}

QRect BoardPainter::headingRect(int panel) const
{
    const QRect rect = panelRect(panel);
    // The heading offset is relative to a panel's top-left, so it is moved onto the panel; an
    // absent panel gives a null rectangle.
    return rect.isNull() ? QRect() : m_headingOffset.translated(rect.topLeft());
}

// --- preparation -----------------------------------------------------------

void BoardPainter::prepareFonts()
{
    const PanelSizing &sizing = m_layout.geometry.sizing();
    // The base font is the application font at DefaultPointSize, and normal cards use it
    // unchanged.
    m_baseFont = fontOf(QString(), QGuiApplication::font(), DefaultPointSize);
    m_cardFont = m_baseFont;
    m_smallCardFont = fontOf(m_layout.smallFontName, m_baseFont, sizing.cardFontSize);
    // Headings get the sized small font only when the geometry asks for it.
    m_headingFont = m_layout.geometry.smallHeadingFont()
        ? fontOf(m_layout.smallFontName, m_baseFont, sizing.panelLabelFontSize)
        : m_baseFont;
    m_titleFont = fontOf(BoardLayout::TitleFontFamily, m_baseFont, BoardLayout::TitlePointSize);
    m_titleFont.setUnderline(true);
}

void BoardPainter::preparePanels()
{
    const BoardGeometry &geometry = m_layout.geometry;
    // Indexed by panel - 1, like the headings.
    m_panelRects.resize(geometry.panelCount());
    for (int panel = 1; panel <= geometry.panelCount(); ++panel)
        m_panelRects[panel - 1] = m_scale.toPixels(QRectF(geometry.panelRect(panel)));

    // Slot lines are 2 pixels thick; filled bars paint far faster than
    // stroked lines.
    m_slotLines.clear();
    // Slot lines are computed once, relative to a panel's top-left, and every panel translates the
    // same bars when painted.
    m_slotLines.reserve(geometry.slotCount());
    for (int slot = 1; slot <= geometry.slotCount(); ++slot) {
        const QLineF line = geometry.slotLine(slot);
        const QPoint from = m_scale.toPixels(line.p1());
        const QPoint to = m_scale.toPixels(line.p2());
        // Each bar is centred on the line: it starts one pixel above the line's y and is 2 pixels
        // tall.
        m_slotLines.append(QRect(from.x(), from.y() - SlotLinePixels / 2, to.x() - from.x(), SlotLinePixels));
    }
    // Heading and total-time rectangles are likewise offsets from a panel's top-left.
    m_headingOffset = m_scale.toPixels(QRectF(geometry.headingRect()));
    m_totalTimeOffset = m_scale.toPixels(QRectF(geometry.totalTimeRect()));
}

void BoardPainter::prepareTitle()
{
    const BoardGeometry &geometry = m_layout.geometry;
    // fit gets the panels' span, the title band and the shadow shift in pixels, and returns the
    // text (perhaps cut), font and the two rectangles paintTitle draws in.
    m_title = BoardTitle::fit(m_layout.title, m_titleFont, m_scale.toPixels(QRectF(geometry.panelsSpan())),
                              m_scale.toPixels(QRectF(geometry.titleBand())),
                              m_scale.toPixelsX(BoardGeometry::TitleShadowShift));
}

void BoardPainter::prepareCards()
{
    const PanelSizing &sizing = m_layout.geometry.sizing();
    // All cards share this width; room differs per card only by the reminder icon.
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
        // A card outside the panel range is black whatever its stored colour; colourFromBgr reads
        // the 0x00BBGGRR value.
        paint.fill = card.black ? QColor(Qt::black) : colourFromBgr(card.colour);
        paint.text = textColourOn(paint.fill);
        paint.due = card.due && !m_reminder.isNull();

        const QFont &font = card.smallFont ? m_smallCardFont : m_cardFont;
        const QFontMetrics &metrics = card.smallFont ? smallMetrics : normalMetrics;
        const int iconSpace = paint.due ? ReminderPixels + CaptionPadding : 0;
        // For a 100-pixel card with a due reminder, iconSpace is 16 + 2 = 18 and room is 100 - 4 -
        // 18 = 78; std::max keeps a very narrow card from giving elidedText a negative width.
        const int room = std::max(0, cardWidth - 2 * CaptionPadding - iconSpace);
        paint.caption = QStaticText(metrics.elidedText(card.caption, Qt::ElideRight, room));
        paint.caption.setTextFormat(Qt::PlainText);
        paint.caption.setPerformanceHint(QStaticText::AggressiveCaching);
        // The elided caption is laid out once as plain static text, so painting only draws the
        // cached glyphs.
        paint.caption.prepare(QTransform(), font);
        const QSizeF text = paint.caption.size();
        const int height = m_scale.toPixelsY(card.height);
        // The caption is centred in the room right of the icon and in the card's height: room 78,
        // text 50 wide and 14 tall, card 20 tall gives (18 + 2 + 14, 3) = (34, 3).
        paint.captionOffset = QPointF(iconSpace + CaptionPadding + (room - text.width()) / 2.0,
                                      (height - text.height()) / 2.0);
    }
    // Indices may have moved with the new contents, so the hidden button is looked up again.
    m_hiddenIndex = m_indexOfButton.value(m_hiddenButton, -1);
}

void BoardPainter::placeCards()
{
    // CardMap::rect(i) follows the order of m_contents.cards, the list rebuild was given, so index
    // i is the same card in both.
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards[i].rect = m_scale.toPixels(QRectF(m_cardMap.rect(i)));
}

// --- painting --------------------------------------------------------------

BoardPainter::Fonts BoardPainter::fontsFor(const QPainter &painter) const
{
    Fonts fonts{m_baseFont, m_cardFont, m_smallCardFont, m_headingFont, m_title.font};
    // The board is laid out in pixels of its own scale, and a font's points
    // become pixels at the resolution of the device drawn on. On another
    // device (a page, an image) the painter's transform maps board pixels
    // to the device's, so the fonts are sized as if the device had the
    // board's resolution: the text keeps its place and size on the board.
    const QPaintDevice *device = painter.device();
    // m_scale.y is pixels per twip and an inch is 1440 twips, so this is the board's dots per
    // inch: 1/15 pixel per twip gives 96.
    const double boardDpi = m_scale.y * 1440.0;
    // No device, an unknown resolution, or one within half a dot of the board's keeps the fonts
    // unchanged.
    if (!device || device->logicalDpiY() <= 0 || qAbs(device->logicalDpiY() - boardDpi) < 0.5)
        return fonts;
    // A 600 dpi page under a 96 dpi board scales each point size by 0.16, and the painter's
    // transform enlarges the text back to its board size.
    const double factor = boardDpi / device->logicalDpiY();
    for (QFont *font : {&fonts.base, &fonts.card, &fonts.smallCard, &fonts.heading, &fonts.title}) {
        // Fonts sized in pixels report a point size of -1 and are left alone.
        if (font->pointSizeF() > 0)
            font->setPointSizeF(font->pointSizeF() * factor);
    }
    return fonts;
}

void BoardPainter::paint(QPainter &painter, const QRect &exposed) const
{
    const Fonts fonts = fontsFor(painter);
    // Only the exposed rectangle is cleared, and each layer below draws just what meets it.
    painter.fillRect(exposed, m_layout.colours.background);

    // The title and the time scale lie under the panels.
    paintTitle(painter, fonts, exposed);
    paintTimeScale(painter, fonts, exposed);

    // All panels are painted before any card, so cards lie above every panel's fill.
    for (int panel = 1; panel <= m_panelRects.size(); ++panel) {
        if (m_panelRects.at(panel - 1).intersects(exposed))
            paintPanel(painter, fonts, panel);
    }

    // setFont runs only when the font changes from one card to the next.
    const QFont *currentFont = nullptr;
    for (int panel = 1; panel <= m_panelRects.size(); ++panel) {
        if (!m_panelRects.at(panel - 1).intersects(exposed))
            continue;
        for (const int index : m_cardMap.cardsInPanel(panel)) {
            const CardPaint &card = m_cards.at(index);
            // The card being edited is skipped, as is any card outside the exposed area.
            if (index == m_hiddenIndex || !card.rect.intersects(exposed))
                continue;
            const QFont *font = m_contents.cards.at(index).smallFont ? &fonts.smallCard : &fonts.card;
            if (font != currentFont) {
                painter.setFont(*font);
                currentFont = font;
            }
            paintCard(painter, card);
        }
    }
}

void BoardPainter::paintTitle(QPainter &painter, const Fonts &fonts, const QRect &exposed) const
{
    // The union is tested because the shadow is offset from the text.
    if (m_title.text.isEmpty() || !m_title.shadowRect.united(m_title.rect).intersects(exposed))
        return;
    painter.setFont(fonts.title);
    painter.setPen(m_layout.colours.titleShadow);
    // The shadow goes first so the black text lies over it; TextDontClip lets text wider than its
    // rectangle still show.
    painter.drawText(m_title.shadowRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, m_title.text);
    painter.setPen(Qt::black);
    painter.drawText(m_title.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, m_title.text);
}

void BoardPainter::paintTimeScale(QPainter &painter, const Fonts &fonts, const QRect &exposed) const
{
    const BoardGeometry &geometry = m_layout.geometry;
    if (!m_layout.showTimeScale)
        return;
    painter.setFont(fonts.base);
    for (const TimeMark &mark : geometry.timeMarks()) {
        const QLineF line = geometry.timeLine(mark);
        const QLine pixels(m_scale.toPixels(line.p1()), m_scale.toPixels(line.p2()));
        const QRect label = m_scale.toPixels(QRectF(geometry.timeLabelRect(mark)));
        // Only the line's first y is tested against the exposed rows, with a pixel of slack on
        // either side.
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

void BoardPainter::paintPanel(QPainter &painter, const Fonts &fonts, int panel) const
{
    const QRect frame = m_panelRects.at(panel - 1);
    painter.fillRect(frame, m_layout.colours.panel);

    // The frame: an etched border starting half-way down its caption.
    painter.setFont(fonts.base);
    // Measured with the unscaled base font, in board pixels, so the frame keeps its shape whatever
    // device is painted on.
    const QFontMetrics metrics(m_baseFont);  // board pixels
    const int captionHeight = metrics.height();
    // A stroked rectangle covers one pixel more than its size each way.
    const QRect border = frame.adjusted(0, captionHeight / 2, -2, -2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(m_layout.colours.panel.darker(160));
    painter.drawRect(border);
    // A dark line with a light one offset by a pixel gives the etched look.
    painter.setPen(m_layout.colours.panel.lighter(160));
    painter.drawRect(border.translated(1, 1));
    // Without a caption from placement, the frame shows just the panel number.
    const QString caption = m_contents.panelCaptions.value(panel, QString::number(panel));
    // Text width plus 4 pixels, but never past the frame: a 100-pixel frame allows at most 94.
    const int captionWidth = std::min(metrics.horizontalAdvance(caption) + 4, frame.width() - FrameCaptionIndent);
    const QRect captionRect(frame.left() + FrameCaptionIndent, frame.top(), captionWidth, captionHeight);
    // Filling with the panel colour blanks the border behind the caption.
    painter.fillRect(captionRect, m_layout.colours.panel);
    painter.setPen(textColourOn(m_layout.colours.panel));
    painter.drawText(captionRect, Qt::AlignCenter | Qt::TextSingleLine, caption);

    // Slot lines.
    for (const QRect &line : m_slotLines)
        painter.fillRect(line.translated(frame.topLeft()), m_layout.colours.slotLine);

    // The heading.
    const QRect heading = m_headingOffset.translated(frame.topLeft());
    painter.fillRect(heading, m_layout.colours.heading);
    painter.setFont(fonts.heading);
    painter.setPen(textColourOn(m_layout.colours.heading));
    // The clip is saved and restored so that a wrapped heading taller than its box is cut there
    // without clipping the panels and cards painted later.
    painter.save();
    painter.setClipRect(heading);
    // value gives an empty string for a panel beyond the list, so that panel's heading is blank.
    painter.drawText(heading, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_layout.headings.value(panel - 1));
    painter.restore();

    // The total time, shown on a time-banded board.
    if (m_layout.timeBanding) {
        // A panel with no entry gives an empty string and no label.
        const QString total = m_contents.totalTimes.value(panel);
        if (!total.isEmpty()) {
            painter.setFont(fonts.base);
            painter.setPen(textColourOn(m_layout.colours.panel));
            painter.drawText(m_totalTimeOffset.translated(frame.topLeft()), Qt::AlignCenter | Qt::TextSingleLine,
                             total);
        }
    }
}

void BoardPainter::paintCard(QPainter &painter, const CardPaint &card) const
{
    const QRect &r = card.rect;
    // A raised button: light top and left edges, dark bottom and right ones,
    // each a one-pixel filled bar (much faster than stroked lines).
    painter.fillRect(r.adjusted(1, 1, -1, -1), card.fill);
    // right() and bottom() are the last pixels inside the card, so the bars sit on its own edge: a
    // 60 x 20 card at (0,0) gets its bottom bar on row 19 across x 1..59 and its right bar on
    // column 59 across rows 1..18.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::white);
    painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 1), Qt::white);
    painter.fillRect(QRect(r.left() + 1, r.bottom(), r.width() - 1, 1), Qt::darkGray);
    painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), Qt::darkGray);
    if (card.due) {
        // The icon is at most 16 pixels square and shrinks on short cards: a 12-pixel card gives
        // 12 - 4 = 8, and never less than 1.
        const int side = std::min(ReminderPixels, std::max(1, r.height() - 2 * CaptionPadding));
        painter.drawImage(QRect(r.left() + CaptionPadding, r.top() + (r.height() - side) / 2, side, side),
                           m_reminder);
    }
    painter.setPen(card.text);
    // The offset was worked out in prepareCards; only the text colour is set here.
    painter.drawStaticText(r.topLeft() + card.captionOffset, card.caption);
}
