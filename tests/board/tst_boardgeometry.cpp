// Board geometry in twips, hit-testing on the board surface, and the board
// layout built from a project.
#include "support/testmain.h"
#include "board/boardgeometry.h"
#include "board/boardlayout.h"
#include "board/boardtitle.h"
#include "common/kiverror.h"
#include "store/orgsettings.h"
#include "store/boarddocument.h"
#include "store/projectsession.h"
#include "store/userview.h"
#include "support/testproject.h"

#include <QApplication>
#include <QtTest>

// Registers the three types with Qt's meta-type system so they can be test-data columns and be
// read back with QFETCH.
Q_DECLARE_METATYPE(PanelSizing)
Q_DECLARE_METATYPE(ScrollBarState)
Q_DECLARE_METATYPE(ReloadRequest)

char *toString(const ScrollBarState &bar)
{
    // QCOMPARE looks up a toString overload by argument type when two ScrollBarState values
    // differ, so a failure prints every field rather than nothing useful. QTest::toString returns
    // a heap string that QtTest frees after printing.
    return QTest::toString(QStringLiteral("visible %1, rect %2,%3 %4x%5, maximum %6, changes %7/%8")
                               .arg(bar.visible)
                               .arg(bar.rect.x())
                               .arg(bar.rect.y())
                               .arg(bar.rect.width())
                               .arg(bar.rect.height())
                               .arg(bar.maximum)
                               .arg(bar.smallChange)
                               .arg(bar.largeChange));
}

// Prints the eight PanelSizing fields in the same order that the brace rows in panelSizeRows_data
// give them, so a failing row can be read side by side with its expectation.
char *toString(const PanelSizing &s)
{
    return QTest::toString(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                               .arg(s.panelsMax)
                               .arg(s.panelWidth)
                               .arg(s.slotLineRight)
                               .arg(s.cardWidth)
                               .arg(s.cardLeft)
                               .arg(s.panelLabelWidth)
                               .arg(s.cardFontSize)
                               .arg(s.panelLabelFontSize));
}

namespace {

// Builds a placed card. top is measured from the panel's own top edge: a top of 700 in panel 2
// lands at board y 1900. Panels are numbered from 1. The default height is CardHeight, which the
// rect checks show as 300 twips.
PlacedCard card(int button, int panel, int top, int height = BoardGeometry::CardHeight)
{
    PlacedCard c;
    c.button = button;
    c.panel = panel;
    c.top = top;
    c.height = height;
    return c;
}

// A 32-panel-geometry board of 8 panels of 30 slots in a wide window: panel 1
// at 4800, panels 1250 apart, 11820 high.
BoardGeometry wideBoard()
{
    // Panel 1's left comes from 20000/2 - 8/2 x 1200 - 400 = 4800. The height comes from 30 slots
    // x 350 + 1320 = 11820. Time banding is off.
    BoardGeometry geometry(0, 8, 30);
    geometry.arrange(20000, 15000, false);
    return geometry;
}

// Puts the four values into TimeScaleSettings in the order start, end, interval, units, so each
// test row can be written in one call.
TimeScaleSettings bands(QTime start, QTime end, QTime interval, int units)
{
    return {start, end, interval, units};
}

}  // namespace

// Each data-driven slot has a _data partner that fills its rows. The geometry tests build a
// BoardGeometry directly. The tests from layoutFromProject on build a BoardLayout from a
// TestProject database.
class BoardGeometryTest : public QObject {
    Q_OBJECT

private slots:
    void panelSizeRows_data();
    void panelSizeRows();
    void slotSpacingAndLines_data();
    void slotSpacingAndLines();
    void firstPanelLeft_data();
    void firstPanelLeft();
    void surfaceAndScrollBars_data();
    void surfaceAndScrollBars();
    void smallWindowLeavesScrollBars_data();
    void smallWindowLeavesScrollBars();
    void titleBandAndPanelsSpan_data();
    void titleBandAndPanelsSpan();
    void titleRoom_data();
    void titleRoom();
    void titleShrinksThenElides_data();
    void titleShrinksThenElides();
    void timeScale_data();
    void timeScale();
    void timeScaleNeedsAnInterval();
    void timeAtPanelY_data();
    void timeAtPanelY();
    void timeAtPanelYWithoutUnitsFails();
    void panelAndHeadingHits_data();
    void panelAndHeadingHits();
    void topmostCardWins();
    void cardsOutsideTheBoardAreNotHit();
    void twipsAndPixels();

    void layoutFromProject();
    void headings_data();
    void headings();
    void emptyPanelTableFailsOutsideReload();
    void colourFallbacks();
    void titleCaptionAndTimeScaleSwitches_data();
    void titleCaptionAndTimeScaleSwitches();
};

// --- geometry ----------------------------------------------------------------

void BoardGeometryTest::panelSizeRows_data()
{
    QTest::addColumn<int>("panelsNum");
    QTest::addColumn<PanelSizing>("expected");
    // The values run panelsMax, panelWidth, slotLineRight, cardWidth, cardLeft, panelLabelWidth,
    // cardFontSize, panelLabelFontSize. Panel counts 50, 20 and 40 each have their own set.
    QTest::newRow("50") << 50 << PanelSizing{50, 750, 640, 700, 25, 700, 5, 6};
    QTest::newRow("20") << 20 << PanelSizing{20, 1750, 1475, 1700, 25, 1700, 7, 8};
    QTest::newRow("40") << 40 << PanelSizing{40, 960, 820, 910, 25, 910, 6, 7};
    // A panelsNum outside 50, 20 and 40 falls back to the 32-panel sizing; the rows try 0, 33 and
    // 32 itself. In that sizing the cards sit 50 in from the panel edge rather than 25.
    QTest::newRow("other: 0") << 0 << PanelSizing{32, 1200, 1010, 1100, 50, 1100, 7, 8};
    QTest::newRow("other: 33") << 33 << PanelSizing{32, 1200, 1010, 1100, 50, 1100, 7, 8};
    QTest::newRow("other: 32") << 32 << PanelSizing{32, 1200, 1010, 1100, 50, 1100, 7, 8};
}

void BoardGeometryTest::panelSizeRows()
{
    QFETCH(int, panelsNum);
    QFETCH(PanelSizing, expected);

    const BoardGeometry geometry(panelsNum, 8, 30);
    QCOMPARE(geometry.sizing(), expected);
    // The small heading font goes with label widths under 1000. The 50- and 40-panel sizes (700
    // and 910) use it; the 20 and 32 sizes (1700 and 1100) do not.
    QCOMPARE(geometry.smallHeadingFont(), expected.panelLabelWidth < 1000);

    ProjectSession session;
    ProjectSettings &settings = session.settings;
    BoardDocument document;
    // applyTo writes panelsMax into the session settings and the other sizes into the document
    // geometry. For this 30-slot board the slot spacing is 350 whatever the panel size.
    geometry.applyTo(document.geometry, settings);
    QCOMPARE(int(settings.panelsMax), expected.panelsMax);
    QCOMPARE(document.geometry.panelWidth, expected.panelWidth);
    QCOMPARE(document.geometry.slotLineRight, expected.slotLineRight);
    QCOMPARE(document.geometry.cardWidth, expected.cardWidth);
    QCOMPARE(document.geometry.cardLeft, expected.cardLeft);
    QCOMPARE(document.geometry.panelLabelWidth, expected.panelLabelWidth);
    QCOMPARE(int(document.geometry.cardFontSize), expected.cardFontSize);
    QCOMPARE(int(document.geometry.panelLabelFontSize), expected.panelLabelFontSize);
    QCOMPARE(int(document.geometry.slotSpacing), 350);
}

void BoardGeometryTest::slotSpacingAndLines_data()
{
    QTest::addColumn<int>("panelsNum");
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<double>("lineLeft");
    QTest::addColumn<double>("lineRight");
    // Slot spacing drops from 350 to 310 at 90 slots; 89 slots keep 350. lineLeft is an eighth of
    // the panel width: 1200/8 = 150, 750/8 = 93.75, 1750/8 = 218.75. lineRight is the sizing's
    // slotLineRight.
    QTest::newRow("90 slots") << 0 << 90 << 310 << 150.0 << 1010.0;
    QTest::newRow("89 slots") << 0 << 89 << 350 << 150.0 << 1010.0;
    QTest::newRow("100 slots, 50 panels") << 50 << 100 << 310 << 93.75 << 640.0;
    QTest::newRow("30 slots, 20 panels") << 20 << 30 << 350 << 218.75 << 1475.0;
}

void BoardGeometryTest::slotSpacingAndLines()
{
    QFETCH(int, panelsNum);
    QFETCH(int, slotCount);
    QFETCH(int, spacing);
    QFETCH(double, lineLeft);
    QFETCH(double, lineRight);

    const BoardGeometry geometry(panelsNum, 4, slotCount);
    QCOMPARE(geometry.slotSpacing(), spacing);
    // Panel height is the slot rows plus a fixed 1320 twips. For 30 slots that is 30 x 350 + 1320
    // = 11820.
    QCOMPARE(geometry.panelHeight(), slotCount * spacing + 1320);
    // Slot line n lies at 600 + n x spacing in panel coordinates, so slot 1 of a 350 board is at
    // 950. The heading box covers 200 to 600 above it, and the total-time box starts one spacing
    // above the panel's bottom.
    QCOMPARE(geometry.slotLine(1), QLineF(lineLeft, 600 + spacing, lineRight, 600 + spacing));
    QCOMPARE(geometry.slotLine(slotCount),
             QLineF(lineLeft, 600 + slotCount * spacing, lineRight, 600 + slotCount * spacing));
    QCOMPARE(geometry.headingRect(), QRect(50, 200, geometry.sizing().panelLabelWidth, 400));
    QCOMPARE(geometry.totalTimeRect(),
             QRect(50, geometry.panelHeight() - spacing, geometry.sizing().panelLabelWidth, 300));
}

void BoardGeometryTest::firstPanelLeft_data()
{
    QTest::addColumn<int>("panelsNum");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("timeBanding");
    QTest::addColumn<int>("left");
    // b = width / 2 - count / 2 x panelWidth - 400
    QTest::newRow("wide: centred") << 0 << 8 << 20000 << false << 4800;
    // The 20-panel panel width is 1750: 10000 - 4 x 1750 - 400 = 2600. For the row above, 10000 -
    // 4 x 1200 - 400 = 4800.
    QTest::newRow("wide, 20-panel sizes") << 20 << 8 << 20000 << false << 2600;
    // When the width is no more than count x 750 (6000 for 8 panels), the left is 1000 whatever b
    // comes to. As the last row shows, that holds even with time banding.
    QTest::newRow("narrower than count x 750") << 0 << 8 << 5000 << false << 1000;
    QTest::newRow("exactly count x 750") << 0 << 8 << 6000 << false << 1000;
    // A width of 7000 gives b = 3500 - 4800 - 400 = -1700, which is under 100, so the left becomes
    // 500. A width of 11000 gives b = 300, which is kept when time banding is off.
    QTest::newRow("b below 100 becomes 500") << 0 << 8 << 7000 << false << 500;
    QTest::newRow("b of 300 without time banding") << 0 << 8 << 11000 << false << 300;
    // With time banding a b under 1260 becomes 750, while the 4800 from a 20000 width stays as it
    // is.
    QTest::newRow("b below 1260, time banded") << 0 << 8 << 11000 << true << 750;
    QTest::newRow("b from 1260, time banded") << 0 << 8 << 20000 << true << 4800;
    // A width of 12001 gives b = 6000.5 - 4800 - 400 = 800.5, which rounds to the even 800.
    QTest::newRow("a half rounds to even") << 0 << 8 << 12001 << false << 800;
    QTest::newRow("narrow and time banded") << 0 << 8 << 5000 << true << 1000;
}

void BoardGeometryTest::firstPanelLeft()
{
    QFETCH(int, panelsNum);
    QFETCH(int, count);
    QFETCH(int, width);
    QFETCH(bool, timeBanding);
    QFETCH(int, left);

    BoardGeometry geometry(panelsNum, count, 30);
    geometry.arrange(width, 15000, timeBanding);
    QCOMPARE(geometry.panelLeft(1), left);
    // Panels step by their width plus a 50-twip gap. Every panel rect starts 1200 down and is
    // panelHeight high.
    const int pitch = geometry.sizing().panelWidth + 50;
    QCOMPARE(geometry.panelLeft(2), left + pitch);
    QCOMPARE(geometry.panelRect(count),
             QRect(left + (count - 1) * pitch, 1200, geometry.sizing().panelWidth, geometry.panelHeight()));
}

void BoardGeometryTest::surfaceAndScrollBars_data()
{
    QTest::addColumn<QSize>("inner");
    QTest::addColumn<QSize>("surface");
    QTest::addColumn<QRect>("viewport");
    QTest::addColumn<ScrollBarState>("horizontal");
    QTest::addColumn<ScrollBarState>("vertical");
    // 8 panels of 1200 twips and 30 slots: panels need 8 x 1260 + 960 =
    // 11040 wide; a panel is 11820 high.
    const ScrollBarState hidden;
    // When the window is wider than the panels need, the surface takes the window's width. The
    // surface height is 14220 with no vertical bar and 14820 with one.
    QTest::newRow("everything fits") << QSize(20000, 15000) << QSize(20000, 14220) << QRect(0, 0, 20000, 15000)
                                     << hidden << hidden;
    // A bar is 250 twips thick and comes out of the viewport. Its maximum is surface minus
    // viewport, its small change half of that and its large change a quarter: 11040 - 5000 = 6040,
    // then 3020, then 1510.
    QTest::newRow("narrow: horizontal bar")
        << QSize(5000, 15000) << QSize(11040, 14220) << QRect(0, 0, 5000, 14750)
        << ScrollBarState{true, QRect(0, 14750, 5000, 250), 6040, 3020, 1510} << hidden;
    QTest::newRow("short: vertical bar")
        << QSize(20000, 8000) << QSize(20000, 14820) << QRect(0, 0, 19750, 8000) << hidden
        << ScrollBarState{true, QRect(19750, 0, 250, 8000), 6820, 3410, 1705};
    // With both bars, each side of the viewport loses 250. The quarters 6290/4 = 1572.5 and 7070/4
    // = 1767.5 round to the even numbers 1572 and 1768.
    QTest::newRow("both bars")
        << QSize(5000, 8000) << QSize(11040, 14820) << QRect(0, 0, 4750, 7750)
        << ScrollBarState{true, QRect(0, 7750, 4750, 250), 6290, 3145, 1572}
        << ScrollBarState{true, QRect(4750, 0, 250, 7750), 7070, 3535, 1768};
    // A shortfall of exactly 250 brings the horizontal bar, with a maximum of 250 and a large
    // change of 62.5 rounded to the even 62. The next row's shortfall of 249 shows no bar and
    // keeps the full viewport.
    QTest::newRow("width just 250 under the surface")
        << QSize(10790, 15000) << QSize(11040, 14220) << QRect(0, 0, 10790, 14750)
        << ScrollBarState{true, QRect(0, 14750, 10790, 250), 250, 125, 62} << hidden;
    QTest::newRow("width 249 under the surface") << QSize(10791, 15000) << QSize(11040, 14220)
                                                 << QRect(0, 0, 10791, 15000) << hidden << hidden;
}

void BoardGeometryTest::surfaceAndScrollBars()
{
    QFETCH(QSize, inner);
    QFETCH(QSize, surface);
    QFETCH(QRect, viewport);
    QFETCH(ScrollBarState, horizontal);
    QFETCH(ScrollBarState, vertical);

    BoardGeometry geometry(0, 8, 30);
    geometry.arrange(inner.width(), inner.height(), false);
    QCOMPARE(geometry.surfaceSize(), surface);
    QCOMPARE(geometry.viewportRect(), viewport);
    QCOMPARE(geometry.horizontalBar(), horizontal);
    QCOMPARE(geometry.verticalBar(), vertical);
}

void BoardGeometryTest::smallWindowLeavesScrollBars_data()
{
    QTest::addColumn<QSize>("small");
    QTest::newRow("394 high") << QSize(5000, 394);
    QTest::newRow("394 wide") << QSize(394, 8000);
    QTest::newRow("both tiny") << QSize(100, 100);
}

void BoardGeometryTest::smallWindowLeavesScrollBars()
{
    QFETCH(QSize, small);

    BoardGeometry geometry(0, 8, 30);
    geometry.arrange(5000, 8000, false);
    const ScrollBarState horizontal = geometry.horizontalBar();
    const ScrollBarState vertical = geometry.verticalBar();
    const QRect viewport = geometry.viewportRect();
    // The 5000 by 8000 arrangement is the reference state, with both bars showing.
    QVERIFY(horizontal.visible && vertical.visible);

    // A width or height below 395 leaves the bars and viewport exactly as the previous arrangement
    // set them, while the rest of the layout still moves with the window.
    geometry.arrange(small.width(), small.height(), false);
    QCOMPARE(geometry.horizontalBar(), horizontal);
    QCOMPARE(geometry.verticalBar(), vertical);
    QCOMPARE(geometry.viewportRect(), viewport);
    // The rest of the layout still follows the window.
    QCOMPARE(geometry.innerWidth(), small.width());

    // 395 is big enough again.
    geometry.arrange(20000, 395, false);
    QVERIFY(!geometry.horizontalBar().visible);
    QVERIFY(geometry.verticalBar().visible);
    // At a height of 395 the bars are worked out again: the 20000 width fits, and the vertical bar
    // takes 250 off it.
    QCOMPARE(geometry.viewportRect(), QRect(0, 0, 19750, 395));
}

void BoardGeometryTest::titleBandAndPanelsSpan_data()
{
    QTest::addColumn<int>("panels");
    QTest::addColumn<QSize>("inner");
    QTest::addColumn<QRect>("span");
    QTest::addColumn<QRect>("band");
    // 8 panels of 1200 with gaps of 50: 9950 wide, 30 x 350 + 1320 high.
    QTest::newRow("wide window, no bar") << 8 << QSize(20000, 15000) << QRect(4800, 1200, 9950, 11820)
                                         << QRect(0, 200, 20000, 1000);
    // The vertical bar takes its 250 from the view, not from the panels.
    QTest::newRow("wide window, vertical bar") << 8 << QSize(20000, 8000) << QRect(4800, 1200, 9950, 11820)
                                               << QRect(0, 200, 19750, 1000);
    // A narrow window puts panel 1 at 1000. The span keeps its full 9950 width even though it runs
    // past the 4750-wide view.
    QTest::newRow("narrow window, both bars") << 8 << QSize(5000, 8000) << QRect(1000, 1200, 9950, 11820)
                                              << QRect(0, 200, 4750, 1000);
    // With one panel the left is 10000 - 1/2 x 1200 - 400 = 9000.
    QTest::newRow("one panel") << 1 << QSize(20000, 15000) << QRect(9000, 1200, 1200, 11820)
                               << QRect(0, 200, 20000, 1000);
    // With no panels the span is an empty rect, while the title band still covers the view.
    QTest::newRow("no panels") << 0 << QSize(20000, 15000) << QRect() << QRect(0, 200, 20000, 1000);
}

void BoardGeometryTest::titleBandAndPanelsSpan()
{
    QFETCH(int, panels);
    QFETCH(QSize, inner);
    QFETCH(QRect, span);
    QFETCH(QRect, band);
    BoardGeometry geometry(0, panels, 30);
    geometry.arrange(inner.width(), inner.height(), false);
    QCOMPARE(geometry.panelsSpan(), span);
    if (panels > 0)
        QCOMPARE(geometry.panelsSpan(), geometry.panelRect(1).united(geometry.panelRect(panels)));
    QCOMPARE(geometry.titleBand(), band);
    // In every row the band's right edge is the viewport's, so a vertical bar shortens the band.
    QCOMPARE(geometry.titleBand().right(), geometry.viewportRect().right());
}

void BoardGeometryTest::titleRoom_data()
{
    QTest::addColumn<QRect>("panels");
    QTest::addColumn<QRect>("view");
    QTest::addColumn<QRect>("room");
    const QRect view(0, 13, 800, 67);
    // Centred on the panels, as wide as the nearer edge of the view allows,
    // less the shadow's 3 pixels at either end.
    QTest::newRow("panels left of the middle") << QRect(100, 80, 400, 700) << view << QRect(3, 13, 594, 67);
    // The first row's panels 100..499 centre on 300, which is 300 from the left edge. That gives a
    // room of 0..600, less 3 at each end: left 3, width 594. The panels 500..699 centre on 600,
    // 200 from the right edge, giving 400..800: left 403, width 394.
    QTest::newRow("panels right of the middle") << QRect(500, 80, 200, 700) << view << QRect(403, 13, 394, 67);
    QTest::newRow("panels across the middle") << QRect(200, 80, 400, 700) << view << QRect(3, 13, 794, 67);
    // Panels running past the view: the part in sight counts.
    QTest::newRow("panels past the right edge") << QRect(33, 80, 2000, 700) << view << QRect(36, 13, 761, 67);
    // For the row above, only 33..799 counts; its centre of 416.5 is 383.5 from the right edge,
    // giving 33..800: left 36, width 761. In this row the centre 101 + 300/2 = 251 gives 0..502:
    // left 3, width 496.
    QTest::newRow("half a pixel off the middle") << QRect(101, 80, 300, 700) << QRect(0, 13, 1000, 67)
                                                 << QRect(3, 13, 496, 67);
    // With no panels, or with panels out of sight, the room is the whole view less 3 at each end.
    QTest::newRow("no panels") << QRect() << view << QRect(3, 13, 794, 67);
    QTest::newRow("panels out of sight") << QRect(900, 80, 400, 700) << view << QRect(3, 13, 794, 67);
    // A view 4 wide cannot lose 6 twips of shadow, so the width stops at 0 at its centre, x 2.
    QTest::newRow("view narrower than the shadow") << QRect(0, 80, 4, 700) << QRect(0, 13, 4, 67) << QRect(2, 13, 0, 67);
}

void BoardGeometryTest::titleRoom()
{
    QFETCH(QRect, panels);
    QFETCH(QRect, view);
    QFETCH(QRect, room);
    QCOMPARE(BoardTitle::room(panels, view, 3), room);
}

void BoardGeometryTest::titleShrinksThenElides_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("roomShare");  // of the title's width at its own size
    QTest::addColumn<bool>("shrinks");
    QTest::addColumn<bool>("elided");
    const QString title = QStringLiteral("Workshop Planning - Wednesday 12 June 2030");
    // roomShare sets the room as a share of the title's full-size width. At 1.5 the title fits
    // whole. At 0.8 and 0.5 it needs a smaller font. At 0.2 it needs both the smallest size and an
    // ellipsis.
    QTest::newRow("room to spare") << title << 1.5 << false << false;
    QTest::newRow("a little short") << title << 0.8 << true << false;
    QTest::newRow("half the width") << title << 0.5 << true << false;
    QTest::newRow("a fifth of the width") << title << 0.2 << true << true;
}

void BoardGeometryTest::titleShrinksThenElides()
{
    QFETCH(QString, title);
    QFETCH(double, roomShare);
    QFETCH(bool, shrinks);
    QFETCH(bool, elided);
    QFont font(BoardLayout::TitleFontFamily);
    font.setPointSizeF(BoardLayout::TitlePointSize);
    font.setUnderline(true);
    const int shift = 3;
    const int fullWidth = QFontMetrics(font).horizontalAdvance(title);
    // The view is the room plus the shadow at both ends, and the panels take its middle half. That
    // makes room() come to about fullWidth x roomShare.
    const QRect view(0, 13, int(fullWidth * roomShare) + 2 * shift, 67);
    const QRect panels(view.width() / 4, 80, view.width() / 2, 700);

    const BoardTitle shown = BoardTitle::fit(title, font, panels, view, shift);
    const QRect room = BoardTitle::room(panels, view, shift);
    const QFontMetrics metrics(shown.font);
    const int width = metrics.horizontalAdvance(shown.text);
    // The fitted text must fit inside the room at the chosen font. Its rect must match the text's
    // width and sit on the view's top line.
    QVERIFY2(width <= room.width(), qPrintable(QStringLiteral("%1 > %2").arg(width).arg(room.width())));
    QCOMPARE(shown.rect.width(), width);
    QCOMPARE(shown.rect.top(), view.top());
    QVERIFY(view.contains(shown.rect.united(shown.shadowRect)));
    // The shadow is the same rect moved right by shift. Both must stay inside the view.
    QCOMPARE(shown.shadowRect, shown.rect.translated(shift, 0));
    // Centred over the panels within a pixel.
    QVERIFY(qAbs((shown.rect.left() + shown.rect.right()) - (panels.left() + panels.right())) <= 2);

    // shrinks is judged from the point size alone. In every row the size stays at or above
    // SmallestPointSize, and the family and underline carry over.
    QCOMPARE(shown.font.pointSizeF() < BoardLayout::TitlePointSize, shrinks);
    QVERIFY(shown.font.pointSizeF() >= BoardTitle::SmallestPointSize);
    QCOMPARE(shown.font.family(), font.family());
    QVERIFY(shown.font.underline());
    // An elided title is at SmallestPointSize. It is a prefix of the title followed by U+2026.
    if (elided) {
        QCOMPARE(shown.font.pointSizeF(), BoardTitle::SmallestPointSize);
        QVERIFY(shown.text.endsWith(QChar(0x2026)));
        QVERIFY(title.startsWith(shown.text.chopped(1)));
    } else {
        QCOMPARE(shown.text, title);
    }
    // The largest size that fits: one step up would not.
    if (shrinks && !elided) {
        QFont larger = shown.font;
        larger.setPointSizeF(shown.font.pointSizeF() + BoardTitle::PointStep);
        QVERIFY(QFontMetrics(larger).horizontalAdvance(title) > room.width());
    }
}

void BoardGeometryTest::timeScale_data()
{
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<QTime>("interval");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("labels");  // the first ones
    QTest::addColumn<QString>("lastLabel");
    QTest::addColumn<int>("secondY");

    // The mark count is the number of intervals from start to end plus one, rounded half to even.
    // Here that is 480/30 + 1 = 17.
    QTest::newRow("9 to 5 by half hours")
        << QTime(9, 0) << QTime(17, 0) << QTime(0, 30) << 1 << 30 << 17
        << QStringList{QStringLiteral(" 9:00"), QStringLiteral(" 9:30"), QStringLiteral(" 10:00")}
        << QStringLiteral(" 17:00") << 1800 + 350;
    // 45/30 + 1 = 2.5 gives 2. In the next row, 75/30 + 1 = 3.5 gives 4, and the marks go on by
    // the interval past the end, so the last one is 10:30.
    QTest::newRow("2.5 rounds to 2") << QTime(9, 0) << QTime(9, 45) << QTime(0, 30) << 1 << 30 << 2
                                     << QStringList{QStringLiteral(" 9:00"), QStringLiteral(" 9:30")}
                                     << QStringLiteral(" 9:30") << 2150;
    QTest::newRow("3.5 rounds to 4") << QTime(9, 0) << QTime(10, 15) << QTime(0, 30) << 1 << 30 << 4
                                     << QStringList{QStringLiteral(" 9:00")} << QStringLiteral(" 10:30") << 2150;
    // 330/60 + 1 = 6.5 rounds to the even 6.
    QTest::newRow("hours, 6.5 rounds to 6") << QTime(8, 0) << QTime(13, 30) << QTime(1, 0) << 1 << 30 << 6
                                            << QStringList{QStringLiteral(" 8:00"), QStringLiteral(" 9:00")}
                                            << QStringLiteral(" 13:00") << 2150;
    // 90 slots bring a spacing of 310, and two units a band put the second mark 620 below the
    // first.
    QTest::newRow("two units, narrow slots")
        << QTime(13, 30) << QTime(15, 0) << QTime(0, 15) << 2 << 90 << 7
        << QStringList{QStringLiteral(" 13:30"), QStringLiteral(" 13:45")} << QStringLiteral(" 15:00")
        << 1800 + 2 * 310;
    // The count takes whole minutes; the times keep their seconds.
    QTest::newRow("seconds") << QTime(9, 0, 40) << QTime(10, 0, 10) << QTime(0, 20, 30) << 1 << 30 << 4
                             << QStringList{QStringLiteral(" 9:00"), QStringLiteral(" 9:21"), QStringLiteral(" 9:41")}
                             << QStringLiteral(" 10:02") << 2150;
}

// Labels are the times with a leading space and an unpadded hour. In the seconds row the count is
// 60/20 + 1 = 4 from whole minutes, while 9:00:40 stepped by 20:30 shows as 9:21, 9:41 and 10:02.
void BoardGeometryTest::timeScale()
{
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(QTime, interval);
    QFETCH(int, units);
    QFETCH(int, slotCount);
    QFETCH(int, count);
    QFETCH(QStringList, labels);
    QFETCH(QString, lastLabel);
    QFETCH(int, secondY);

    BoardGeometry geometry(0, 8, slotCount);
    // The time scale is set before arrange, and arrange's third argument turns time banding on.
    // The first mark sits at 1800, which is 600 below the 1200 panel top.
    geometry.setTimeScale(bands(start, end, interval, units), true);
    geometry.arrange(12000, 15000, true);
    QCOMPARE(geometry.timeBandCount(), count);
    const QVector<TimeMark> &marks = geometry.timeMarks();
    QCOMPARE(marks.size(), count);
    for (int i = 0; i < labels.size(); ++i)
        QCOMPARE(marks.at(i).label, labels.at(i));
    QCOMPARE(marks.last().label, lastLabel);
    QCOMPARE(marks.at(0).y, 1800);
    QCOMPARE(marks.at(1).y, secondY);
    // The time line runs across the whole 12000 inner width. Its label sits 100 below the line, in
    // a 600 by 300 box at the left.
    QCOMPARE(geometry.timeLine(marks.at(1)), QLineF(0, secondY, 12000, secondY));
    QCOMPARE(geometry.timeLabelRect(marks.at(1)), QRect(0, secondY + 100, 600, 300));

    ProjectSession session;
    BoardDocument document;
    // applyTo copies the band count into the document's geometry.
    geometry.applyTo(document.geometry, session.settings);
    QCOMPARE(int(document.geometry.timeBandCount), count);
}

void BoardGeometryTest::timeScaleNeedsAnInterval()
{
    BoardGeometry geometry(0, 8, 30);
    const TimeScaleSettings noInterval = bands(QTime(9, 0), QTime(17, 0), QTime(0, 0), 1);

    // Without a time scale the interval is never used, and the count stays.
    geometry.setTimeScale(noInterval, false);
    QVERIFY(geometry.timeMarks().isEmpty());
    ProjectSession session;
    BoardDocument document;
    // A count of 5 already in the document shows that applyTo leaves timeBandCount alone while the
    // scale is off.
    document.geometry.timeBandCount = 5;
    geometry.applyTo(document.geometry, session.settings);
    QCOMPARE(int(document.geometry.timeBandCount), 5);

    try {
        // Turning the scale on with a zero interval must throw a KivError numbered 11.
        geometry.setTimeScale(noInterval, true);
        QFAIL("a zero interval was accepted");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), 11);
    }
}

void BoardGeometryTest::timeAtPanelY_data()
{
    QTest::addColumn<int>("units");
    QTest::addColumn<double>("y");
    QTest::addColumn<QTime>("time");
    // 09:00 start, 30-minute bands, 350 twips per slot.
    QTest::newRow("first band line") << 1 << 600.0 << QTime(9, 0);
    // Each band is units x 350 twips down from y 600. So 950 is one band later, and 775 is half a
    // band, 15 minutes.
    QTest::newRow("one band down") << 1 << 950.0 << QTime(9, 30);
    QTest::newRow("half a band") << 1 << 775.0 << QTime(9, 15);
    // 700 is 100/350 of 30 minutes, about 8 min 34 s, cut to 9:08. Further down, 599 is a few
    // seconds before 9:00 and gives 8:59, so the cut goes toward the earlier minute.
    QTest::newRow("cut to the minute") << 1 << 700.0 << QTime(9, 8);
    // With two units a band is 700 twips, so 1300 is one band: 9:30.
    QTest::newRow("two units a band") << 2 << 1300.0 << QTime(9, 30);
    // Points above the first line give earlier times: 425 is half a band up, which is 8:45.
    QTest::newRow("above the first line") << 1 << 425.0 << QTime(8, 45);
    QTest::newRow("just above the first line") << 1 << 599.0 << QTime(8, 59);
}

void BoardGeometryTest::timeAtPanelY()
{
    QFETCH(int, units);
    QFETCH(double, y);
    QFETCH(QTime, time);

    BoardGeometry geometry(0, 8, 30);
    geometry.setTimeScale(bands(QTime(9, 0), QTime(17, 0), QTime(0, 30), units), true);
    QCOMPARE(geometry.timeAtPanelY(y), time);
}

void BoardGeometryTest::timeAtPanelYWithoutUnitsFails()
{
    BoardGeometry geometry(0, 8, 30);
    geometry.setTimeScale(bands(QTime(9, 0), QTime(17, 0), QTime(0, 30), 0), false);
    // With zero units a band, timeAtPanelY throws a KivError rather than returning a time.
    QVERIFY_THROWS_EXCEPTION(KivError, geometry.timeAtPanelY(1000));
}

void BoardGeometryTest::panelAndHeadingHits_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("heading");
    // Panel 1 at 4800..6000, panel 2 at 6050..7250, 1200..13020 high;
    // headings 50..1150 across and 200..600 down inside their panel.
    QTest::newRow("panel 1 top-left corner") << QPointF(4800, 1200) << 1 << 0;
    // 5999.5 is still inside panel 1, while the gap at 6020 belongs to no panel.
    QTest::newRow("panel 1 right edge") << QPointF(5999.5, 5000) << 1 << 0;
    QTest::newRow("gap between 1 and 2") << QPointF(6020, 5000) << 0 << 0;
    QTest::newRow("panel 2 left edge") << QPointF(6050, 5000) << 2 << 0;
    // Panel 8 starts 7 pitches of 1250 after panel 1. A point 10 twips past its end misses every
    // panel.
    QTest::newRow("panel 8") << QPointF(4800 + 7 * 1250 + 600, 5000) << 8 << 0;
    QTest::newRow("right of the last panel") << QPointF(4800 + 8 * 1250 + 10, 5000) << 0 << 0;
    QTest::newRow("left of panel 1") << QPointF(4799, 5000) << 0 << 0;
    QTest::newRow("above the panels") << QPointF(5000, 1199) << 0 << 0;
    // 13020 = 1200 + 11820 is already below the panels.
    QTest::newRow("below the panels") << QPointF(5000, 13020) << 0 << 0;
    QTest::newRow("heading 1") << QPointF(4850, 1400) << 1 << 1;
    // Panel 3 starts at 4800 + 2 x 1250 = 7300. A y of 1600 is 400 into the panel, inside the
    // 200..600 heading band.
    QTest::newRow("heading 3 middle") << QPointF(7300 + 600, 1600) << 3 << 3;
    QTest::newRow("left of heading 1") << QPointF(4849, 1500) << 1 << 0;
    // A y of 1801 is 601 into the panel, just under the heading, so only the panel is hit.
    QTest::newRow("under heading 1") << QPointF(5000, 1801) << 1 << 0;
}

void BoardGeometryTest::panelAndHeadingHits()
{
    QFETCH(QPointF, point);
    QFETCH(int, panel);
    QFETCH(int, heading);

    const BoardGeometry geometry = wideBoard();
    // panelAt and headingAt return 0 for no hit and the 1-based number otherwise. panelY is
    // measured from the 1200 panel top for any point, hit or not.
    QCOMPARE(geometry.panelAt(point), panel);
    QCOMPARE(geometry.headingAt(point), heading);
    QCOMPARE(geometry.panelY(point), point.y() - 1200);
}

void BoardGeometryTest::topmostCardWins()
{
    const BoardGeometry geometry = wideBoard();
    // Sticky cascade in panel 2: tops 700 and 800, 300 high, so they overlap.
    const QList<PlacedCard> cards{card(101, 1, 660), card(201, 2, 700), card(202, 2, 800)};
    CardMap map;
    // rebuild lays each placed card out against the geometry. Map indexes follow the order of the
    // cards list.
    map.rebuild(geometry, cards);

    const int left = geometry.panelLeft(2) + 50;
    // Index 1 (button 201) sits 50 in from panel 2's left edge, at 6100. It is 1200 + 700 = 1900
    // down, 1100 wide and CardHeight tall.
    QCOMPARE(map.rect(1), QRect(left, 1900, 1100, 300));
    // cardsInPanel gives the list indexes of a panel's cards in list order.
    QCOMPARE(map.cardsInPanel(2), (QVector<int>{1, 2}));

    const QPointF onlyFirst(left + 10, 1200 + 750);
    const QPointF overlap(left + 10, 1200 + 850);
    const QPointF onlySecond(left + 10, 1200 + 1050);
    QCOMPARE(map.indexAt(geometry, onlyFirst), 1);
    // Where cards overlap, the one later in the list is the one hit.
    QCOMPARE(map.indexAt(geometry, overlap), 2);
    QCOMPARE(map.indexAt(geometry, onlySecond), 2);
    // A hidden card lets the one under it be hit.
    QCOMPARE(map.indexAt(geometry, overlap, 2), 1);
    QCOMPARE(map.indexAt(geometry, onlySecond, 2), -1);
    // Beside the card but inside its panel.
    QCOMPARE(map.indexAt(geometry, QPointF(left - 10, 1200 + 850)), -1);
    // Card 0 in panel 1 spans 660 to 960 in its panel, so a y of 700 finds it, and index 0 is a
    // real hit.
    QCOMPARE(map.indexAt(geometry, QPointF(geometry.panelLeft(1) + 100, 1200 + 700)), 0);
}

void BoardGeometryTest::cardsOutsideTheBoardAreNotHit()
{
    const BoardGeometry geometry = wideBoard();
    const int height = geometry.panelHeight();
    // Panels 0 and 9 lie outside the 8-panel board. Card 301 starts 100 above its panel's bottom,
    // and card 302 starts below it.
    const QList<PlacedCard> cards{card(1, 0, 660), card(901, 9, 660), card(301, 3, height - 100),
                                  card(302, 3, height + 500)};
    CardMap map;
    map.rebuild(geometry, cards);
    // Cards placed on panels outside the board get empty rects.
    QVERIFY(map.rect(0).isEmpty());
    QVERIFY(map.rect(1).isEmpty());
    // A card running past the bottom of its panel is cut to the panel.
    QCOMPARE(map.rect(2).height(), 100);
    QVERIFY(map.rect(3).isEmpty());
    // A card wholly below its panel gets an empty rect and is left out of cardsInPanel. Panels 0
    // and 9 list no cards.
    QCOMPARE(map.cardsInPanel(3), QVector<int>{2});
    QVERIFY(map.cardsInPanel(9).isEmpty());
    QVERIFY(map.cardsInPanel(0).isEmpty());
}

void BoardGeometryTest::twipsAndPixels()
{
    const TwipScale scale;  // 96 dots per inch: 15 twips a pixel
    // 4800/15 = 320, 1200/15 = 80 and 11820/15 = 788.
    QCOMPARE(scale.toPixels(QRectF(4800, 1200, 1200, 11820)), QRect(320, 80, 80, 788));
    // Edges are rounded one by one: 1250 apart stays 83 or 84 pixels.
    QCOMPARE(scale.toPixels(QRectF(6050, 1200, 1200, 300)), QRect(403, 80, 80, 20));
    // A pixel maps back to its centre: (320 + 0.5) x 15 = 4807.5.
    QCOMPARE(scale.toTwips(QPoint(320, 80)), QPointF(4807.5, 1207.5));
    // 11040/15 = 736 and 14220/15 = 948.
    QCOMPARE(scale.toPixels(QSize(11040, 14220)), QSize(736, 948));
}

// --- layout from a project ---------------------------------------------------

void BoardGeometryTest::layoutFromProject()
{
    TestProject project;
    // loadInto is handed the session's settings and returns the OrgSettings that build needs. An
    // empty ReloadRequest means the panels come from tblPanel.
    const OrgSettings settings = OrgSettingsStore::loadInto(project.db(), project.session().settings);
    const BoardLayout layout = BoardLayout::build(settings, project.session(), project.document(), ReloadRequest{});

    // A new project: eight panels of 30 slots, Panels_Num 20.
    QCOMPARE(layout.geometry.panelCount(), 8);
    QCOMPARE(layout.geometry.slotCount(), 30);
    QCOMPARE(layout.geometry.sizing(), PanelSizing::forPanelsNum(20));
    QCOMPARE(layout.headings.first(), QStringLiteral("Panel 1"));
    QCOMPARE(layout.headings.last(), QStringLiteral("Panel 8"));

    ProjectSettings &inForce = project.session().settings;
    BoardDocument &document = project.document();
    layout.applyTo(document.geometry, inForce);
    QCOMPARE(int(inForce.panelsMax), 20);
    // 1750 is the 20-panel width from panelSizeRows. The sizing follows Panels_Num, not the 8
    // panels on the board.
    QCOMPARE(document.geometry.panelWidth, 1750);
    QCOMPARE(int(document.geometry.slotSpacing), 350);
}

void BoardGeometryTest::headings_data()
{
    QTest::addColumn<ReloadRequest>("reload");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<QStringList>("headings");

    const QString spare = QStringLiteral("Spare");
    // Without a reload, the panel count comes from tblPanel and the slot count from its last row
    // (12). Empty and Null names both show as Spare.
    QTest::newRow("from the table") << ReloadRequest{} << 4 << 12
                                    << QStringList{QStringLiteral("Alpha"), spare, spare, QStringLiteral("Delta")};
    // ReloadRequest{true, count, slots} sets both numbers. Panels beyond the table's rows are
    // Spare, and rows beyond the count are dropped.
    QTest::newRow("reload: more panels than rows")
        << ReloadRequest{true, 6, 60} << 6 << 60
        << QStringList{QStringLiteral("Alpha"), spare, spare, QStringLiteral("Delta"), spare, spare};
    QTest::newRow("reload: fewer panels than rows")
        << ReloadRequest{true, 2, 95} << 2 << 95 << QStringList{QStringLiteral("Alpha"), spare};
}

void BoardGeometryTest::headings()
{
    QFETCH(ReloadRequest, reload);
    QFETCH(int, count);
    QFETCH(int, slotCount);
    QFETCH(QStringList, headings);

    TestProject project;
    ProjectDatabase &db = project.db();
    // Clearing tblPanel first makes the four rows below the whole table.
    db.exec(QStringLiteral("DELETE FROM tblPanel"));
    // Panel 2 has an empty name, panel 3 a Null one; the last row's slots count.
    db.exec(QStringLiteral("INSERT INTO tblPanel (Panel, Display_name, Slots_Number) VALUES (1, 'Alpha', 40),"
                           " (2, '', 40), (3, NULL, 40), (4, 'Delta', 12)"));
    const OrgSettings settings = OrgSettingsStore::loadInto(db, project.session().settings);

    const BoardLayout layout = BoardLayout::build(settings, project.session(), project.document(), reload);
    QCOMPARE(layout.geometry.panelCount(), count);
    QCOMPARE(layout.geometry.slotCount(), slotCount);
    // slotSpacingFor gives the spacing for the slot count: 350 for 12 and 60, and 310 for 95 by
    // the 90-slot rule.
    QCOMPARE(layout.geometry.slotSpacing(), BoardGeometry::slotSpacingFor(slotCount));
    QCOMPARE(layout.headings, headings);
}

void BoardGeometryTest::emptyPanelTableFailsOutsideReload()
{
    TestProject project;
    project.db().exec(QStringLiteral("DELETE FROM tblPanel"));
    const OrgSettings settings = OrgSettingsStore::loadInto(project.db(), project.session().settings);
    // With no panel rows and no reload, build throws a KivError numbered 3021.
    try {
        BoardLayout::build(settings, project.session(), project.document(), ReloadRequest{});
        QFAIL("a board without panels was built");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), 3021);
    }
    // A reload still builds a board, with every heading Spare.
    const BoardLayout reloaded = BoardLayout::build(settings, project.session(), project.document(), ReloadRequest{true, 3, 10});
    QCOMPARE(reloaded.headings, QStringList(3, QStringLiteral("Spare")));
}

void BoardGeometryTest::colourFallbacks()
{
    ProjectSession session;
    ProjectSettings &settings = session.settings;
    // Settings from a new ProjectSession give grey panels, white headings and dark grey slot
    // lines.
    BoardColours colours = BoardColours::fromSettings(settings);
    QCOMPARE(colours.panel, QColor(0x80, 0x80, 0x80));
    QCOMPARE(colours.heading, QColor(Qt::white));
    QCOMPARE(colours.slotLine, QColor(0x40, 0x40, 0x40));

    // Colours are 0x00BBGGRR numbers held as decimal text.
    settings.backColour = QString::number(0xFF0000);   // blue
    settings.panelColour = QString::number(0x00FF00);  // green
    settings.panelLabelColour = QString::number(0x0000FF);
    // "0" gives black, a colour in its own right rather than the dark grey fallback.
    settings.slotColour = QStringLiteral("0");
    colours = BoardColours::fromSettings(settings);
    QCOMPARE(colours.background, QColor(Qt::blue));
    QCOMPARE(colours.panel, QColor(Qt::green));
    // In this byte order 0x0000FF is red, so the heading turns red.
    QCOMPARE(colours.heading, QColor(Qt::red));
    QCOMPARE(colours.slotLine, QColor(Qt::black));
}

void BoardGeometryTest::titleCaptionAndTimeScaleSwitches_data()
{
    QTest::addColumn<bool>("useDate");
    QTest::addColumn<QString>("strength");
    QTest::addColumn<bool>("timeBanding");
    QTest::addColumn<bool>("queueTime");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("timeScale");
    QTest::addColumn<QString>("operText");

    // Use_Date adds " - " and the text passed to build ("Week 11") to the title. Strength "1" adds
    // the Read Only User mark to the caption.
    QTest::newRow("dates, full user") << true << QStringLiteral("3") << false << false
                                      << QStringLiteral("KivCard System - Week 11") << QStringLiteral("Widgets R Us")
                                      << false << QString();
    QTest::newRow("no dates, read-only user")
        << false << QStringLiteral("1") << false << false << QStringLiteral("KivCard System")
        << QStringLiteral("Widgets R Us - Read Only User") << false << QString();
    // Time banding shows the scale and sets operText to " Time Banded ". Queue time alone shows
    // the scale but leaves operText empty.
    QTest::newRow("time banded") << false << QStringLiteral("3") << true << false << QStringLiteral("KivCard System")
                                 << QStringLiteral("Widgets R Us") << true << QStringLiteral(" Time Banded ");
    QTest::newRow("queue time only") << false << QStringLiteral("3") << false << true
                                     << QStringLiteral("KivCard System") << QStringLiteral("Widgets R Us") << true
                                     << QString();
}

void BoardGeometryTest::titleCaptionAndTimeScaleSwitches()
{
    QFETCH(bool, useDate);
    QFETCH(QString, strength);
    QFETCH(bool, timeBanding);
    QFETCH(bool, queueTime);
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QFETCH(bool, timeScale);
    QFETCH(QString, operText);

    TestProject project;
    // The bound values fill Use_Date and Time_banding in tblOrg. This runs before the settings are
    // loaded, so the load sees the new values.
    project.db().exec(QStringLiteral("UPDATE tblOrg SET Use_Date = ?, Time_banding = ?"), {useDate, timeBanding});
    ProjectSession &session = project.session();
    BoardDocument &document = project.document();
    // The strength and the queue-time option are set on the session and the document before build
    // reads them.
    session.userStrength = strength;
    document.options.showQueueTime = queueTime;
    const OrgSettings settings = OrgSettingsStore::loadInto(project.db(), session.settings);

    const BoardLayout layout = BoardLayout::build(settings, session, document, ReloadRequest{}, QStringLiteral("Week 11"));
    QCOMPARE(layout.title, title);
    QCOMPARE(layout.windowCaption, caption);
    QCOMPARE(layout.showTimeScale, timeScale);
    // In every row showTimeScale and the geometry's own flag agree.
    QCOMPARE(layout.geometry.timeScaleShown(), timeScale);
    QCOMPARE(layout.operText, operText);
    // The default project bands 09:00 to 17:00 by half hours.
    QCOMPARE(layout.geometry.timeMarks().size(), timeScale ? 17 : 0);
}

KIVCARDS_TEST_MAIN(BoardGeometryTest)
#include "tst_boardgeometry.moc"
