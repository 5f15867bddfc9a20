#pragma once

#include "board/boardmodel.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTime>
#include <QVector>

class QPaintDevice;
struct BoardMeasures;
struct ProjectSettings;

// The sizes that follow from the project's panel-size option (tblOrg.Panels_Num).
struct PanelSizing {
    int panelsMax = 32;
    int panelWidth = 1200;
    int slotLineRight = 1010;
    int cardWidth = 1100;
    int cardLeft = 50;
    int panelLabelWidth = 1100;
    int cardFontSize = 7;
    int panelLabelFontSize = 8;

    // 50, 20 and 40 have sizes of their own; every other value gives the
    // 32-panel board.
    static PanelSizing forPanelsNum(int panelsNum);

    bool operator==(const PanelSizing &) const = default;
};

// One scroll bar of the board, in twips of the board window.
struct ScrollBarState {
    bool visible = false;
    QRect rect;          // where it lies in the window (empty when hidden)
    int maximum = 0;
    int smallChange = 1;
    int largeChange = 1;

    bool operator==(const ScrollBarState &) const = default;
};

// The project's time banding values the time scale is drawn from.
struct TimeScaleSettings {
    QTime start;
    QTime end;
    QTime interval;
    int units = 0;  // slots per band
};

// One dashed time line and its label, on the board surface.
struct TimeMark {
    int y = 0;       // twips from the surface's top
    QTime time;
    QString label;   // " 9:00"
};

// Conversion between twips (1/1440 inch) and a device's pixels. Everything on
// the board is measured in twips; pixels appear only when painting.
struct TwipScale {
    double x = 96.0 / 1440.0;  // pixels per twip
    double y = 96.0 / 1440.0;

    static TwipScale forDevice(const QPaintDevice &device);

    int toPixelsX(double twips) const;
    int toPixelsY(double twips) const;
    QPoint toPixels(const QPointF &twips) const;
    // Edges are rounded one by one, so neighbouring rectangles stay neighbours.
    QRect toPixels(const QRectF &twips) const;
    QSize toPixels(const QSize &twips) const;
    double toTwipsX(double pixels) const { return pixels / x; }
    double toTwipsY(double pixels) const { return pixels / y; }
    // The twips under the centre of a pixel.
    QPointF toTwips(const QPoint &pixel) const;
};

// The geometry of the board: panels, slots, headings, the title, the time
// scale, the board surface and the scroll bars, all in twips. One object is
// shared by painting, hit-testing and the scroll bars.
//
// Coordinates: "panel" coordinates are measured from a panel's top-left;
// "surface" coordinates from the top-left of the scrolled board surface;
// "window" coordinates from the board window's top-left.
class BoardGeometry {
public:
    static constexpr int PanelTop = 1200;
    static constexpr int PanelGap = 50;
    static constexpr int PanelHeightExtra = 1320;     // panel height = slots x spacing + this
    static constexpr int SlotLineBase = 600;          // slot s lies at SlotLineBase + s x spacing
    static constexpr int WideSlotSpacing = 350;
    static constexpr int NarrowSlotSpacing = 310;
    static constexpr int NarrowSlotsAbove = 89;       // more slots than this use the narrow spacing
    static constexpr int HeadingLeft = 50;
    static constexpr int HeadingTop = 200;
    static constexpr int HeadingHeight = 400;
    static constexpr int SmallHeadingBelow = 1000;    // narrower headings use the small font
    static constexpr int TotalTimeLeft = 50;
    static constexpr int TotalTimeHeight = 300;
    static constexpr int TitleTop = 200;
    static constexpr int TitleShadowShift = 50;       // the title's shadow lies this far to its right
    static constexpr int TimeLineTop = 1800;
    static constexpr int TimeLabelBelowLine = 100;
    static constexpr int TimeLabelWidth = 600;
    static constexpr int TimeLabelHeight = 300;
    static constexpr int ScrollBarThickness = 250;
    static constexpr int ScrollBarsFrom = 395;        // smaller windows leave the bars alone
    static constexpr int CardHeight = 300;

    BoardGeometry() = default;
    BoardGeometry(int panelsNum, int panelCount, int slotsPerPanel);

    static int slotSpacingFor(int slotsPerPanel);

    const PanelSizing &sizing() const { return m_sizing; }
    int panelCount() const { return m_panelCount; }
    int slotCount() const { return m_slots; }
    int slotSpacing() const { return m_slotSpacing; }
    int panelHeight() const { return m_slots * m_slotSpacing + PanelHeightExtra; }

    // Inside a panel.
    QLineF slotLine(int slot) const;
    QRect headingRect() const;
    QRect totalTimeRect() const;
    bool smallHeadingFont() const { return m_sizing.panelLabelWidth < SmallHeadingBelow; }

    // The time scale; shown with time banding or Show Queue Time. Computing
    // it with a zero interval fails with error 11.
    void setTimeScale(const TimeScaleSettings &settings, bool shown);
    bool timeScaleShown() const { return m_timeScaleShown; }
    const TimeScaleSettings &timeScale() const { return m_timeScale; }
    int timeBandCount() const { return m_timeBandCount; }
    const QVector<TimeMark> &timeMarks() const { return m_timeMarks; }
    static int timeBandCountFor(const QTime &start, const QTime &end, const QTime &interval);
    static QString timeLabel(const QTime &time);
    // The time of day for a height in a panel, cut to whole minutes. Fails
    // with error 11 when the slot spacing or the units are 0.
    QTime timeAtPanelY(double y) const;

    // Lays the board out for a window of the given inner size (twips).
    void arrange(int innerWidth, int innerHeight, bool timeBanding);
    int innerWidth() const { return m_innerWidth; }
    int innerHeight() const { return m_innerHeight; }
    int panelLeft(int panel) const;
    QRect panelRect(int panel) const;          // surface coordinates
    QSize surfaceSize() const { return m_surface; }
    // All the panels, from the first one's left to the last one's right
    // (surface coordinates; empty without panels).
    QRect panelsSpan() const;
    // The band the title is painted in: from the title's top down to the
    // panels, as wide as the view shows the surface at the left (without the
    // vertical scroll bar). The title is centred over the panels in it (see
    // BoardTitle).
    QRect titleBand() const;
    const ScrollBarState &horizontalBar() const { return m_horizontal; }
    const ScrollBarState &verticalBar() const { return m_vertical; }
    QRect viewportRect() const { return m_viewport; }  // window coordinates
    // Time lines run from x = 0 to the inner width.
    QLineF timeLine(const TimeMark &mark) const;
    QRect timeLabelRect(const TimeMark &mark) const;

    // Hit-testing in surface coordinates; 0 when nothing is there.
    int panelAt(const QPointF &surface) const;
    int headingAt(const QPointF &surface) const;
    double panelY(const QPointF &surface) const { return surface.y() - PanelTop; }
    // A card's rectangle on the surface, cut to its panel (empty when it
    // lies outside the board's panels).
    QRect cardRect(const PlacedCard &card) const;

    // Writes the sizes, slotSpacing and (with a time scale) timeBandCount
    // into the board's measures, and panelsMax into the settings in force.
    void applyTo(BoardMeasures &measures, ProjectSettings &settings) const;

private:
    PanelSizing m_sizing;
    int m_panelCount = 0;
    int m_slots = 0;
    int m_slotSpacing = WideSlotSpacing;

    TimeScaleSettings m_timeScale;
    bool m_timeScaleShown = false;
    int m_timeBandCount = 0;
    QVector<TimeMark> m_timeMarks;

    int m_innerWidth = 0;
    int m_innerHeight = 0;
    int m_firstPanelLeft = 1000;
    QSize m_surface;
    ScrollBarState m_horizontal;
    ScrollBarState m_vertical;
    QRect m_viewport;
};

// The placed cards' rectangles on the board surface, grouped by panel in
// painting order: a later card lies over an earlier one, so it wins a hit.
class CardMap {
public:
    void rebuild(const BoardGeometry &geometry, const QList<PlacedCard> &cards);

    int size() const { return int(m_rects.size()); }
    QRect rect(int index) const { return m_rects.at(index); }
    // Indexes into the card list, in painting order.
    const QVector<int> &cardsInPanel(int panel) const;
    // The topmost card under a point, or -1; skip is left out (a hidden card).
    // geometry is the one the map was built with.
    int indexAt(const BoardGeometry &geometry, const QPointF &surface, int skip = -1) const;

private:
    QVector<QRect> m_rects;
    QVector<QVector<int>> m_byPanel;  // [panel - 1]
};

// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int roundHalfEven(double value);
