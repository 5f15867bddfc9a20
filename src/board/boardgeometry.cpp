/*
 * Computes the board's layout in twips and converts it to device pixels. PanelSizing supplies
 * fixed sizes for the panel-size option. BoardGeometry derives slot, heading, panel and time-mark
 * positions from those sizes, arranges the panels, surface and scroll bars for a window size, and
 * hit-tests surface points. TwipScale converts between twips and a device's pixels. CardMap caches
 * each placed card's rectangle from BoardGeometry::cardRect, which depends on the panel positions
 * arrange() sets, so the map must be rebuilt after each arrange().
 */
#include "board/boardgeometry.h"

#include "common/kiverror.h"
#include "store/boarddocument.h"
#include "store/projectsession.h"

#include <QPaintDevice>

#include <algorithm>
#include <cmath>

namespace {

constexpr int NarrowWindowPanelLeft = 1000;
constexpr int TimeBandedPanelLeft = 750;
constexpr int TimeBandedCentreBelow = 1260;
constexpr int PanelShareOfWindow = 750;  // a window wider than count x this centres the panels
constexpr int CentreMargin = 400;
constexpr int CentreBelow = 100;
constexpr int CentreFallback = 500;
constexpr int SurfacePanelShare = 60;
constexpr int SurfaceExtraWidth = 960;
constexpr int SurfaceHeightCheck = 60;
constexpr int SurfaceTallExtra = 3000;
constexpr int SurfaceExtra = 2400;
constexpr int SecondsPerDay = 24 * 60 * 60;

// timeBandCountFor and timeAtPanelY throw this error instead of returning a result.
KivError divisionByZero()
{
    return KivError(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"), QStringLiteral("KivCards"));
}

// Whole minutes of a time of day: hours x 60 + minutes.
int wholeMinutes(const QTime &time) { return time.isValid() ? time.hour() * 60 + time.minute() : 0; }

// Seconds since midnight; an invalid time counts as 0, as in wholeMinutes.
int secondsOf(const QTime &time) { return time.isValid() ? QTime(0, 0).secsTo(time) : 0; }

QTime timeFromSeconds(qint64 seconds)
{
    // C++ % keeps the dividend's sign, so -600 stays -600 and adding a day gives 85800 seconds,
    // 23:50; a time past midnight wraps back from 0:00.
    seconds %= SecondsPerDay;
    if (seconds < 0)
        seconds += SecondsPerDay;
    return QTime(0, 0).addSecs(int(seconds));
}

}  // namespace

// nearbyint follows the current floating-point rounding mode, which by default rounds halves to
// even; the result must fit in an int.
int roundHalfEven(double value) { return int(std::nearbyint(value)); }

// --- PanelSizing -----------------------------------------------------------

PanelSizing PanelSizing::forPanelsNum(int panelsNum)
{
    // Each brace list fills the fields in declaration order, from panelsMax through
    // panelLabelFontSize; the default case matches PanelSizing's member initialisers.
    switch (panelsNum) {
    case 50:
        return {50, 750, 640, 700, 25, 700, 5, 6};
    case 20:
        return {20, 1750, 1475, 1700, 25, 1700, 7, 8};
    case 40:
        return {40, 960, 820, 910, 25, 910, 6, 7};
    default:
        return {32, 1200, 1010, 1100, 50, 1100, 7, 8};
    }
}

// --- TwipScale -------------------------------------------------------------

TwipScale TwipScale::forDevice(const QPaintDevice &device)
{
    // Logical DPI divided by 1440 gives pixels per twip; at 96 dpi one pixel is 15 twips.
    return {device.logicalDpiX() / 1440.0, device.logicalDpiY() / 1440.0};
}

// lround rounds halves away from zero, unlike roundHalfEven.
int TwipScale::toPixelsX(double twips) const { return int(std::lround(twips * x)); }

int TwipScale::toPixelsY(double twips) const { return int(std::lround(twips * y)); }

QPoint TwipScale::toPixels(const QPointF &twips) const { return {toPixelsX(twips.x()), toPixelsY(twips.y())}; }

QRect TwipScale::toPixels(const QRectF &twips) const
{
    const int left = toPixelsX(twips.left());
    const int top = toPixelsY(twips.top());
    // At 15 twips per pixel, left 10 and width 10 give edges 0.67 and 1.33, both rounding to 1, so
    // the rectangle is 0 pixels wide rather than 1.
    const int right = toPixelsX(twips.left() + twips.width());
    const int bottom = toPixelsY(twips.top() + twips.height());
    return QRect(left, top, right - left, bottom - top);
}

QSize TwipScale::toPixels(const QSize &twips) const
{
    return {toPixelsX(twips.width()), toPixelsY(twips.height())};
}

QPointF TwipScale::toTwips(const QPoint &pixel) const
{
    // Adding 0.5 takes the pixel's centre; at 96 dpi pixel 2 maps to 37.5 twips.
    return {toTwipsX(pixel.x() + 0.5), toTwipsY(pixel.y() + 0.5)};
}

// --- BoardGeometry ---------------------------------------------------------

BoardGeometry::BoardGeometry(int panelsNum, int panelCount, int slotsPerPanel)
    : m_sizing(PanelSizing::forPanelsNum(panelsNum)),
      m_panelCount(std::max(0, panelCount)),
      m_slots(std::max(0, slotsPerPanel)),
      m_slotSpacing(slotSpacingFor(slotsPerPanel))
{
}

// 90 slots get the 310-twip spacing, 89 slots the 350-twip one; a negative count also gets the
// wide spacing.
int BoardGeometry::slotSpacingFor(int slotsPerPanel) { return slotsPerPanel > NarrowSlotsAbove ? NarrowSlotSpacing : WideSlotSpacing; }

QLineF BoardGeometry::slotLine(int slot) const
{
    // Slot 0 lies at 600 twips, slot 2 at 1300 with 350-twip spacing; the line starts at an eighth
    // of the panel width (150 for a 1200-twip panel).
    const double y = SlotLineBase + double(slot) * m_slotSpacing;
    return QLineF(m_sizing.panelWidth * 0.125, y, m_sizing.slotLineRight, y);
}

QRect BoardGeometry::headingRect() const
{
    return QRect(HeadingLeft, HeadingTop, m_sizing.panelLabelWidth, HeadingHeight);
}

QRect BoardGeometry::totalTimeRect() const
{
    // The total-time box starts one slot spacing above the panel's bottom, in panel coordinates.
    return QRect(TotalTimeLeft, panelHeight() - m_slotSpacing, m_sizing.panelLabelWidth, TotalTimeHeight);
}

// --- time scale ------------------------------------------------------------

int BoardGeometry::timeBandCountFor(const QTime &start, const QTime &end, const QTime &interval)
{
    // Seconds are dropped, and an end before the start gives a negative span.
    const int span = wholeMinutes(end) - wholeMinutes(start);
    const int step = wholeMinutes(interval);
    if (step == 0)
        throw divisionByZero();
    // From 8:00 to 17:30 every 60 minutes: 1 + 570/60 = 10.5, which rounds to 10 marks.
    return roundHalfEven(1.0 + double(span) / step);
}

QString BoardGeometry::timeLabel(const QTime &time)
{
    // The hour is not padded and the minute is padded to two digits: 9:05 gives " 9:05".
    return QStringLiteral(" %1:%2").arg(time.hour()).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

void BoardGeometry::setTimeScale(const TimeScaleSettings &settings, bool shown)
{
    m_timeScale = settings;
    m_timeScaleShown = shown;
    // The marks are cleared first, so a hidden scale has none; m_timeScale keeps the settings, so
    // timeAtPanelY still works when the scale is hidden.
    m_timeMarks.clear();
    if (!shown) {
        m_timeBandCount = 0;
        return;
    }
    // When the interval is zero, this throws after the settings and the shown flag are stored,
    // leaving m_timeMarks empty.
    m_timeBandCount = timeBandCountFor(settings.start, settings.end, settings.interval);
    const qint64 startSeconds = secondsOf(settings.start);
    const qint64 stepSeconds = secondsOf(settings.interval);
    // Each band spans units slots; with 350-twip spacing and 2 units, marks lie 700 twips apart,
    // starting at 1800.
    const int stepY = m_slotSpacing * settings.units;
    // A reversed span can make the count negative; the clamp keeps reserve valid, and the loop
    // then adds nothing.
    m_timeMarks.reserve(std::max(0, m_timeBandCount));
    for (int i = 1; i <= m_timeBandCount; ++i) {
        TimeMark mark;
        mark.y = TimeLineTop + (i - 1) * stepY;
        mark.time = timeFromSeconds(startSeconds + stepSeconds * (i - 1));
        mark.label = timeLabel(mark.time);
        m_timeMarks.append(mark);
    }
}

QTime BoardGeometry::timeAtPanelY(double y) const
{
    if (m_slotSpacing == 0 || m_timeScale.units == 0)
        throw divisionByZero();
    // Heights are measured from slot 0's line: y 2000, spacing 350 and 2 units give 2 bands, so a
    // start of 8:00 with a 30-minute interval gives 9:00.
    const double bands = (y - SlotLineBase) / m_slotSpacing / m_timeScale.units;
    const double seconds = secondsOf(m_timeScale.start) + bands * secondsOf(m_timeScale.interval);
    // Cut to whole minutes.
    const qint64 minutes = qint64(std::floor(seconds / 60.0));
    return timeFromSeconds(minutes * 60);
}

// --- arrangement -----------------------------------------------------------

void BoardGeometry::arrange(int innerWidth, int innerHeight, bool timeBanding)
{
    m_innerWidth = innerWidth;
    m_innerHeight = innerHeight;
    const int count = m_panelCount;
    const int width = m_sizing.panelWidth;

    // The offset is half the window less half the panels' total width and a margin: a 20000-twip
    // window with ten 1200-twip panels gives 10000 - 6000 - 400 = 3600.
    int b = roundHalfEven(innerWidth / 2.0 - count / 2.0 * width - CentreMargin);
    if (b < CentreBelow)
        b = CentreFallback;
    // Only windows wider than 750 twips per panel use the offset; with time banding, an offset
    // under 1260 is replaced by 750.
    if (innerWidth > count * PanelShareOfWindow)
        m_firstPanelLeft = (timeBanding && b < TimeBandedCentreBelow) ? TimeBandedPanelLeft : b;
    else
        m_firstPanelLeft = NarrowWindowPanelLeft;

    // Ten 1200-twip panels need 10 x 1260 + 960 = 13560 twips, so a 20000-twip window keeps its
    // own width.
    const int panelsWidth = count * (width + SurfacePanelShare) + SurfaceExtraWidth;
    const int height = panelHeight();
    m_surface.setWidth(innerWidth > panelsWidth ? innerWidth : panelsWidth);
    m_surface.setHeight(height + SurfaceHeightCheck > innerHeight ? height + SurfaceTallExtra : height + SurfaceExtra);

    // The surface and first panel left are already updated here; for small windows only the
    // viewport and bars keep their earlier values.
    if (innerWidth < ScrollBarsFrom || innerHeight < ScrollBarsFrom)
        return;  // the bars and the viewport stay as they were

    // Each bar is decided against the full inner size, not reduced by the other bar.
    const bool horizontal = innerWidth <= m_surface.width() - ScrollBarThickness;
    const bool vertical = innerHeight <= m_surface.height() - ScrollBarThickness;
    const int viewWidth = innerWidth - (vertical ? ScrollBarThickness : 0);
    const int viewHeight = innerHeight - (horizontal ? ScrollBarThickness : 0);
    m_viewport = QRect(0, 0, viewWidth, viewHeight);

    // The bar is reset first, so a hidden bar has an empty rect and maximum 0.
    auto setBar = [](ScrollBarState &bar, bool visible, const QRect &rect, int maximum) {
        bar = ScrollBarState();
        bar.visible = visible;
        if (!visible)
            return;
        bar.rect = rect;
        bar.maximum = maximum;
        bar.smallChange = std::max(1, roundHalfEven(maximum / 2.0));
        bar.largeChange = std::max(1, roundHalfEven(maximum / 4.0));
    };
    // A bar's maximum is how far the surface extends past the viewport.
    setBar(m_horizontal, horizontal, QRect(0, innerHeight - ScrollBarThickness, viewWidth, ScrollBarThickness),
           m_surface.width() - viewWidth);
    setBar(m_vertical, vertical, QRect(innerWidth - ScrollBarThickness, 0, ScrollBarThickness, viewHeight),
           m_surface.height() - viewHeight);
}

int BoardGeometry::panelLeft(int panel) const
{
    // Panels step by width plus the 50-twip gap: with the first panel at 3600 and 1200-twip
    // panels, panel 3 lies at 6100. The panel number is not range-checked.
    return m_firstPanelLeft + (panel - 1) * (m_sizing.panelWidth + PanelGap);
}

QRect BoardGeometry::panelRect(int panel) const
{
    return QRect(panelLeft(panel), PanelTop, m_sizing.panelWidth, panelHeight());
}

QRect BoardGeometry::panelsSpan() const
{
    if (m_panelCount == 0)
        return {};
    // The width is count x panel width plus (count - 1) gaps.
    return QRect(panelLeft(1), PanelTop, panelLeft(m_panelCount) + m_sizing.panelWidth - panelLeft(1), panelHeight());
}

QRect BoardGeometry::titleBand() const
{
    // Before any viewport is set, as in windows kept under ScrollBarsFrom, the inner width is used
    // instead.
    const int viewWidth = m_viewport.isEmpty() ? m_innerWidth : m_viewport.width();
    return QRect(0, TitleTop, viewWidth, PanelTop - TitleTop);
}

QLineF BoardGeometry::timeLine(const TimeMark &mark) const { return QLineF(0, mark.y, m_innerWidth, mark.y); }

QRect BoardGeometry::timeLabelRect(const TimeMark &mark) const
{
    return QRect(0, mark.y + TimeLabelBelowLine, TimeLabelWidth, TimeLabelHeight);
}

// --- hit-testing -----------------------------------------------------------

int BoardGeometry::panelAt(const QPointF &surface) const
{
    // Points above or below the panels, left of panel 1, past the last panel or in a gap between
    // panels give 0.
    if (m_panelCount == 0 || surface.y() < PanelTop || surface.y() >= PanelTop + panelHeight())
        return 0;
    const double x = surface.x() - m_firstPanelLeft;
    if (x < 0)
        return 0;
    const int pitch = m_sizing.panelWidth + PanelGap;
    // With a 1250-twip pitch, x 1300 gives panel 2 (50 twips into it); x 1220 falls in the gap
    // after panel 1.
    const int panel = int(x / pitch) + 1;
    if (panel > m_panelCount || x - (panel - 1) * pitch >= m_sizing.panelWidth)
        return 0;
    return panel;
}

int BoardGeometry::headingAt(const QPointF &surface) const
{
    const int panel = panelAt(surface);
    if (panel == 0)
        return 0;
    // headingRect is in panel coordinates, so the point is shifted into the panel first.
    const QPointF inPanel = surface - QPointF(panelLeft(panel), PanelTop);
    return QRectF(headingRect()).contains(inPanel) ? panel : 0;
}

QRect BoardGeometry::cardRect(const PlacedCard &card) const
{
    if (card.panel < 1 || card.panel > m_panelCount)
        return {};
    // card.top is in panel coordinates; the intersection trims a card that runs past the panel's
    // bottom and empties one that lies wholly below it.
    const QRect rect(panelLeft(card.panel) + m_sizing.cardLeft, PanelTop + card.top, m_sizing.cardWidth,
                     card.height);
    return rect.intersected(panelRect(card.panel));
}

void BoardGeometry::applyTo(BoardMeasures &measures, ProjectSettings &settings) const
{
    // panelsMax is always written; timeBandCount is left as it was when the scale is hidden.
    settings.panelsMax = qint16(m_sizing.panelsMax);
    measures.panelWidth = m_sizing.panelWidth;
    measures.slotLineRight = m_sizing.slotLineRight;
    measures.cardWidth = m_sizing.cardWidth;
    measures.cardLeft = m_sizing.cardLeft;
    measures.panelLabelWidth = m_sizing.panelLabelWidth;
    measures.cardFontSize = qint16(m_sizing.cardFontSize);
    measures.panelLabelFontSize = qint16(m_sizing.panelLabelFontSize);
    measures.slotSpacing = qint16(m_slotSpacing);
    if (m_timeScaleShown)
        measures.timeBandCount = qint16(m_timeBandCount);
}

// --- CardMap ---------------------------------------------------------------

void CardMap::rebuild(const BoardGeometry &geometry, const QList<PlacedCard> &cards)
{
    m_rects.clear();
    m_rects.reserve(cards.size());
    // m_rects holds one entry per card, even an empty one, so indexes match the card list; only
    // cards with non-empty rectangles are listed under a panel.
    m_byPanel = QVector<QVector<int>>(geometry.panelCount());
    for (int i = 0; i < cards.size(); ++i) {
        const PlacedCard &card = cards.at(i);
        const QRect rect = geometry.cardRect(card);
        m_rects.append(rect);
        if (!rect.isEmpty())
            m_byPanel[card.panel - 1].append(i);
    }
}

const QVector<int> &CardMap::cardsInPanel(int panel) const
{
    // The static empty list lets an out-of-range panel return a reference that outlives the call.
    static const QVector<int> none;
    if (panel < 1 || panel > m_byPanel.size())
        return none;
    return m_byPanel.at(panel - 1);
}

int CardMap::indexAt(const BoardGeometry &geometry, const QPointF &surface, int skip) const
{
    // Only the panel under the point is searched; panelAt returning 0 yields the empty list.
    const QVector<int> &inPanel = cardsInPanel(geometry.panelAt(surface));
    // Searching back to front lets the last-painted card win where cards overlap; skip is compared
    // with the card's index in the list.
    for (auto it = inPanel.crbegin(); it != inPanel.crend(); ++it) {
        if (*it != skip && QRectF(m_rects.at(*it)).contains(surface))
            return *it;
    }
    return -1;
}
