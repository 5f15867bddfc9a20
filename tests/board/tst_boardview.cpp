// The board window: a real BoardView on a real project, painted and driven
// with the mouse under the offscreen platform.
#include "support/testmain.h"
#include "board/boardcanvas.h"
#include "board/boardlayout.h"
#include "board/boardview.h"
#include "common/colour.h"
#include "common/resources.h"
#include "store/orgsettings.h"
#include "store/userview.h"
#include "support/testproject.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <memory>

namespace {

// Colours are written in the BGR order colourFromBgr takes. The constructor stores them in tblOrg,
// and the tests compare painted pixels against colourFromBgr of the same value.
constexpr quint32 BackColour = 0xC0FFC0;    // pale green
constexpr quint32 PanelColour = 0xEFEFEF;
constexpr quint32 HeadingColour = 0x00FFFF;  // yellow
constexpr quint32 SlotColour = 0x404040;
constexpr quint32 CardRed = 0x0000FF;
constexpr quint32 CardBlue = 0xFF0000;
// This is the expected colour of the reminder icon's bar on a due card. It is not written to the
// project, so it must match what the canvas paints on its own.
constexpr quint32 Cerise = 0x6331DE;

// The panel follows from the button by integer division, so button 502 lands in panel 5. The
// caption is "Card" followed by the number.
PlacedCard card(int button, int top, quint32 colour, const QString &toolTip = {})
{
    PlacedCard c;
    c.button = button;
    c.panel = button / 100;
    c.top = top;
    c.colour = colour;
    c.caption = QStringLiteral("Card %1").arg(button);
    c.toolTip = toolTip;
    return c;
}

// Cards 101 and 102 in panel 1, a black card in panel 3, a cascade of two
// overlapping cards in panel 5 and a due card in panel 6.
BoardContents sampleContents()
{
    BoardContents contents;
    // The tops 660 and 1010 are the first two slot tops, 350 apart, as placeCards sets them for
    // panel 1.
    contents.cards << card(101, 660, CardRed, QStringLiteral("Smith, Leeds")) << card(102, 1010, CardBlue);
    PlacedCard black = card(301, 660, 0);
    black.black = true;
    // Card 501 covers 700 to 1000 and card 502 covers 800 to 1100. Between 800 and 1000 they
    // overlap, and hitTesting and paintedColours probe that band.
    contents.cards << black << card(501, 700, CardRed) << card(502, 800, CardBlue);
    PlacedCard due = card(601, 660, CardBlue);
    due.due = true;
    contents.cards << due;
    // The caption and total take the forms placeCards produces for a count of two and a total of
    // 1:30. They are set whether or not the board is time banded.
    contents.panelCaptions.insert(1, QStringLiteral("1  - [2] "));
    contents.totalTimes.insert(1, QStringLiteral("Hours 01:30"));
    return contents;
}

// A project of eight panels of 30 slots (Panels_Num 20: panels 1750 wide)
// shown in a real board window.
class Board {
public:
    explicit Board(bool timeBanding = false, QSize size = QSize(1200, 800))
    {
        // The colours and banding go into tblOrg before the settings are loaded, because the
        // layout is built from those settings. Loading them first would paint the project's own
        // colours.
        project.db().exec(QStringLiteral("UPDATE tblOrg SET BackColour = ?, PanelColour = ?, PanellblColour = ?,"
                                         " SlotColour = ?, Time_banding = ?"),
                          {BackColour, PanelColour, HeadingColour, SlotColour, timeBanding});
        const OrgSettings settings = OrgSettingsStore::loadInto(project.db(), project.session().settings);
        layout = BoardLayout::build(settings, project.session(), project.document(), ReloadRequest{});
        view.setLayout(layout);
        view.setContents(sampleContents());
        view.resize(size);
        view.show();
        // The wait returns false if the window is not exposed in time. Every test checks ready
        // before it measures pixels or widgets.
        ready = QTest::qWaitForWindowExposed(&view);
    }

    BoardCanvas *canvas() const { return view.canvas(); }
    const BoardGeometry &geometry() const { return canvas()->geometry(); }
    // A point given in twips from a panel's top-left, in canvas pixels.
    QPoint inPanel(int panel, double x, double y) const
    {
        // The offset is added in twips before one conversion to pixels. A negative or oversized
        // offset reaches points outside the panel, such as the title area or the space below the
        // panels.
        const QRect rect = geometry().panelRect(panel);
        return canvas()->scale().toPixels(QPointF(rect.left() + x, rect.top() + y));
    }
    QPoint cardCentre(int button) const { return canvas()->cardRect(button).center(); }
    // grab renders the whole canvas widget, so pixel positions here are canvas coordinates, the
    // same ones cardRect and headingRect return.
    QImage picture() const { return canvas()->grab().toImage(); }

    // The project is declared first, so it is built before the layout and view and destroyed after
    // them.
    TestProject project;
    BoardLayout layout;
    BoardView view;
    bool ready = false;
};

QColor pixel(const QImage &image, const QPoint &point) { return image.pixelColor(point); }

}  // namespace

class BoardViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void partsAndNames();
    void hitTesting_data();
    void hitTesting();
    void hiddenCardIsNeitherPaintedNorHit();
    void paintedColours();
    void reminderIcon();
    void timeScaleAndTotals_data();
    void timeScaleAndTotals();
    void scrollBars_data();
    void scrollBars();
    void tinyWindowLeavesScrollBars();
    void titleFitsTheView_data();
    void titleFitsTheView();
    void scrollingMovesTheSurface();

    void pressingACard_data();
    void pressingACard();
    void draggingACard_data();
    void draggingACard();
    void doubleClicks();
    void headingClicks();
    void cardToolTip();
    void focusSink();
    void wheelReachesTheBoard();
};

// Resources are loaded once, before any board is built.
void BoardViewTest::initTestCase() { initKivcardsResources(); }

void BoardViewTest::partsAndNames()
{
    Board board;
    QVERIFY(board.ready);
    QCOMPARE(board.view.objectName(), QStringLiteral("frmMain"));
    QCOMPARE(board.view.viewport()->objectName(), QStringLiteral("picOutside"));
    QCOMPARE(board.canvas()->objectName(), QStringLiteral("picInside"));
    QCOMPARE(board.view.horizontalScrollBar()->objectName(), QStringLiteral("hsbmain"));
    QCOMPARE(board.view.verticalScrollBar()->objectName(), QStringLiteral("vsbmain"));
    QCOMPARE(board.view.focusSink()->objectName(), QStringLiteral("txtDummy"));
    QCOMPARE(board.view.windowTitle(), QStringLiteral("Widgets R Us"));
    // The canvas is a child of the viewport, so scrolling moves the canvas inside the viewport
    // rather than repainting at an offset.
    QCOMPARE(board.canvas()->parentWidget(), board.view.viewport());
    // One painted surface: no widget per card or per panel.
    QVERIFY(board.canvas()->findChildren<QWidget *>().isEmpty());
    // The focus sink lies under the viewport, out of sight.
    const QObjectList children = board.view.children();
    QVERIFY(children.indexOf(board.view.focusSink()) < children.indexOf(board.view.viewport()));
}

void BoardViewTest::hitTesting_data()
{
    // In the data, 0 stands for no card, no panel or no heading at that point.
    QTest::addColumn<int>("panel");
    QTest::addColumn<QPointF>("inPanel");  // twips from the panel's top-left
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("panelHit");
    QTest::addColumn<int>("heading");

    // Cards are 1700 wide at x 25 and 300 high.
    QTest::newRow("card 101") << 1 << QPointF(875, 810) << 101 << 1 << 0;
    // x 100 is inside the card's span of 25 to 1725, near its left edge, and y 1200 is inside 1010
    // to 1310.
    QTest::newRow("card 102") << 1 << QPointF(100, 1200) << 102 << 1 << 0;
    // Card 101 ends at 660 + 300 = 960 and 102 starts at 1010, so 985 lies in the 50-twip gap.
    // There the panel is still hit but no card is.
    QTest::newRow("between 101 and 102") << 1 << QPointF(875, 985) << 0 << 1 << 0;
    QTest::newRow("black card") << 3 << QPointF(875, 810) << 301 << 3 << 0;
    // y 950 is inside both 501 (700 to 1000) and 502 (800 to 1100), and the card later in the list
    // is reported.
    QTest::newRow("cascade: the later card is on top") << 5 << QPointF(875, 950) << 502 << 5 << 0;
    // y 750 is above 502's top at 800, so only 501 lies there.
    QTest::newRow("cascade: the earlier card shows above") << 5 << QPointF(875, 750) << 501 << 5 << 0;
    // y 400 is above the first slot top of 660, inside panel 2's heading. A heading hit still
    // reports its panel.
    QTest::newRow("heading 2") << 2 << QPointF(875, 400) << 0 << 2 << 2;
    QTest::newRow("empty slots of panel 4") << 4 << QPointF(875, 5000) << 0 << 4 << 0;
    // x 1775 is past the 1750-twip panel width, in the background between two panels.
    QTest::newRow("gap after panel 1") << 1 << QPointF(1775, 3000) << 0 << 0 << 0;
    QTest::newRow("title area") << 1 << QPointF(875, -600) << 0 << 0 << 0;
    // y 11900 is past the panel's 11820-twip height.
    QTest::newRow("below the panels") << 1 << QPointF(875, 11900) << 0 << 0 << 0;
}

void BoardViewTest::hitTesting()
{
    QFETCH(int, panel);
    QFETCH(QPointF, inPanel);
    QFETCH(int, card);
    QFETCH(int, panelHit);
    QFETCH(int, heading);

    Board board;
    QVERIFY(board.ready);
    const QPoint point = board.inPanel(panel, inPanel.x(), inPanel.y());
    // The three lookups are separate: a point on a card also reports its panel, and headingAt is
    // nonzero only inside a heading.
    QCOMPARE(board.canvas()->cardAt(point), card);
    QCOMPARE(board.canvas()->panelAt(point), panelHit);
    QCOMPARE(board.canvas()->headingAt(point), heading);
    // Within a pixel of the height asked for.
    QVERIFY(qAbs(board.canvas()->panelYAt(point) - inPanel.y()) <= 15);
}

void BoardViewTest::hiddenCardIsNeitherPaintedNorHit()
{
    Board board;
    QVERIFY(board.ready);
    // The rectangle is taken before hiding and reused afterwards, so the same pixels are checked
    // both ways.
    const QRect rect = board.canvas()->cardRect(101);
    const QPoint corner = rect.topLeft() + QPoint(3, 3);
    QCOMPARE(pixel(board.picture(), corner), colourFromBgr(CardRed));

    board.canvas()->setHiddenCard(101);
    QCOMPARE(board.canvas()->cardAt(rect.center()), 0);
    // A hidden card leaves its panel underneath hittable, and the panel colour shows through.
    QCOMPARE(board.canvas()->panelAt(rect.center()), 1);
    QCOMPARE(pixel(board.picture(), corner), colourFromBgr(PanelColour));

    // Card 0 names no card, so passing it brings 101 back.
    board.canvas()->setHiddenCard(0);
    QCOMPARE(board.canvas()->cardAt(rect.center()), 101);
}

void BoardViewTest::paintedColours()
{
    Board board;
    QVERIFY(board.ready);
    const QImage image = board.picture();
    BoardCanvas *canvas = board.canvas();
    // The sample point is three pixels in from the rectangle's corner, so a pixel of rounding at
    // the edge does not change the result.
    auto inside = [](const QRect &rect) { return rect.topLeft() + QPoint(3, 3); };

    QCOMPARE(pixel(image, inside(canvas->cardRect(101))), colourFromBgr(CardRed));
    QCOMPARE(pixel(image, inside(canvas->cardRect(102))), colourFromBgr(CardBlue));
    QCOMPARE(pixel(image, inside(canvas->cardRect(301))), QColor(Qt::black));
    // The later card of the cascade covers the earlier one where they overlap.
    QCOMPARE(pixel(image, canvas->cardRect(502).topLeft() + QPoint(3, 1)), colourFromBgr(CardBlue));
    // Three pixels into 501 is near y 700, above 502's top at 800, so 501's own colour shows
    // there.
    QCOMPARE(pixel(image, inside(canvas->cardRect(501))), colourFromBgr(CardRed));

    // Panel 4 holds no cards, and y 5100 is not on a slot line (600 + n × 350), so only the panel
    // colour shows.
    QCOMPARE(pixel(image, board.inPanel(4, 875, 5100)), colourFromBgr(PanelColour));
    QCOMPARE(pixel(image, canvas->headingRect(2).bottomLeft() + QPoint(2, -2)), colourFromBgr(HeadingColour));
    QCOMPARE(pixel(image, board.inPanel(1, 1775, 3000)), colourFromBgr(BackColour));
    // Slot 10 of panel 4: a line at 600 + 10 x 350, from 1750 / 8 to 1475.
    QCOMPARE(pixel(image, board.inPanel(4, 875, 4100)), colourFromBgr(SlotColour));
    // x 100 is left of 1750 / 8, about 219, where slot lines begin.
    QCOMPARE(pixel(image, board.inPanel(4, 100, 4100)), colourFromBgr(PanelColour));
    // x 1600 is past 1475, where slot lines end.
    QCOMPARE(pixel(image, board.inPanel(4, 1600, 4100)), colourFromBgr(PanelColour));
}

void BoardViewTest::reminderIcon()
{
    Board board;
    QVERIFY(board.ready);
    const QImage image = board.picture();
    // The icon sits at the card's left, 16 pixels square, its bar 3 pixels
    // from its top.
    const QPoint bar(7, 5);
    QCOMPARE(pixel(image, board.canvas()->cardRect(601).topLeft() + bar), colourFromBgr(Cerise));
    // Card 102 is not due, so the same spot shows the card's own colour.
    QCOMPARE(pixel(image, board.canvas()->cardRect(102).topLeft() + bar), colourFromBgr(CardBlue));
}

void BoardViewTest::timeScaleAndTotals_data()
{
    QTest::addColumn<bool>("timeBanding");
    QTest::newRow("time banded") << true;
    QTest::newRow("not time banded") << false;
}

void BoardViewTest::timeScaleAndTotals()
{
    QFETCH(bool, timeBanding);

    Board board(timeBanding);
    QVERIFY(board.ready);
    const QImage image = board.picture();
    const TwipScale scale = board.canvas()->scale();
    const QColor background = colourFromBgr(BackColour);

    // The first time line, left of the panels: dashed.
    const int lineY = scale.toPixelsY(BoardGeometry::TimeLineTop);
    int dark = 0;
    for (int x = 0; x < 30; ++x)
        dark += pixel(image, QPoint(x, lineY)) != background;
    if (timeBanding)
        QVERIFY2(dark >= 10 && dark <= 25, qPrintable(QString::number(dark)));
    else
        QCOMPARE(dark, 0);

    // Its label " 9:00" under it, and the total time at the foot of panel 1.
    auto inked = [&](const QRect &rect, const QColor &paper) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (pixel(image, QPoint(x, y)) != paper)
                    return true;
        return false;
    };
    // The first mark is built by hand at the top time line with the board's 09:00 start, so its
    // label rectangle comes from the same geometry the canvas uses.
    const TimeMark first{BoardGeometry::TimeLineTop, QTime(9, 0), QStringLiteral(" 9:00")};
    QCOMPARE(inked(scale.toPixels(QRectF(board.geometry().timeLabelRect(first))), background), timeBanding);
    // (The label runs to the panel's right edge: keep clear of the frame.)
    const QRect total = scale.toPixels(QRectF(board.geometry().totalTimeRect()))
                            .translated(board.canvas()->panelRect(1).topLeft());
    // sampleContents always carries a total for panel 1. No ink when the board is not banded shows
    // that the view itself leaves totals off.
    QCOMPARE(inked(total.adjusted(1, 1, -4, -1), colourFromBgr(PanelColour)), timeBanding);
}

void BoardViewTest::scrollBars_data()
{
    QTest::addColumn<QSize>("size");  // pixels, 15 twips each
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("firstPanelLeft");

    // Eight panels 1750 wide need 15440 twips; a panel is 11820 high.
    QTest::newRow("everything fits") << QSize(1400, 1000) << false << false << 3100;
    // 300 pixels are 4500 twips, too narrow for the panels. The first panel then sits at 1000, the
    // left it keeps whenever the panels overflow.
    QTest::newRow("narrow") << QSize(300, 1000) << true << false << 1000;
    // 500 pixels are 7500 twips, less than a panel's 11820. Going from 1400 to 1200 pixels wide
    // removes 3000 twips, and the first panel moves left by half of that, from 3100 to 1600.
    QTest::newRow("short") << QSize(1200, 500) << false << true << 1600;
    QTest::newRow("small") << QSize(300, 300) << true << true << 1000;
}

void BoardViewTest::scrollBars()
{
    QFETCH(QSize, size);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    QFETCH(int, firstPanelLeft);

    Board board(false, size);
    QVERIFY(board.ready);
    const TwipScale scale = board.canvas()->scale();
    const BoardGeometry &geometry = board.geometry();
    QScrollBar *hsb = board.view.horizontalScrollBar();
    QScrollBar *vsb = board.view.verticalScrollBar();

    QCOMPARE(geometry.panelLeft(1), firstPanelLeft);
    QCOMPARE(board.canvas()->panelRect(1).left(), scale.toPixelsX(firstPanelLeft));
    // The canvas is always the full board surface, whatever the window size. Scrolling moves it
    // rather than resizing it.
    QCOMPARE(board.canvas()->size(), scale.toPixels(geometry.surfaceSize()));
    QCOMPARE(hsb->isVisible(), horizontal);
    QCOMPARE(vsb->isVisible(), vertical);
    // The bars take their ranges from BoardGeometry, so these checks tie the widgets to the
    // geometry's figures.
    QCOMPARE(hsb->maximum(), geometry.horizontalBar().maximum);
    QCOMPARE(vsb->maximum(), geometry.verticalBar().maximum);
    QCOMPARE(board.view.viewport()->geometry(), scale.toPixels(QRectF(geometry.viewportRect())));
    // Step sizes are only checked on a visible bar.
    if (horizontal) {
        QCOMPARE(hsb->geometry(), scale.toPixels(QRectF(geometry.horizontalBar().rect)));
        QCOMPARE(hsb->singleStep(), geometry.horizontalBar().smallChange);
        QCOMPARE(hsb->pageStep(), geometry.horizontalBar().largeChange);
    }
    if (vertical)
        QCOMPARE(vsb->geometry(), scale.toPixels(QRectF(geometry.verticalBar().rect)));
}

void BoardViewTest::tinyWindowLeavesScrollBars()
{
    Board board(false, QSize(300, 400));
    QVERIFY(board.ready);
    QScrollBar *hsb = board.view.horizontalScrollBar();
    QScrollBar *vsb = board.view.verticalScrollBar();
    QVERIFY(hsb->isVisible() && vsb->isVisible());
    const QRect hsbRect = hsb->geometry();
    const int hsbMaximum = hsb->maximum();
    const QRect viewport = board.view.viewport()->geometry();

    // 20 pixels are 300 twips: under 395.
    board.view.resize(300, 20);
    // Below that height the view keeps its last layout: the bars, their range and the viewport
    // stay exactly as they were.
    QVERIFY(hsb->isVisible() && vsb->isVisible());
    QCOMPARE(hsb->geometry(), hsbRect);
    QCOMPARE(hsb->maximum(), hsbMaximum);
    QCOMPARE(board.view.viewport()->geometry(), viewport);

    board.view.resize(1400, 1000);
    // Once everything fits, both bars hide and the horizontal value goes back to 0, so the surface
    // is not left scrolled.
    QVERIFY(!hsb->isVisible() && !vsb->isVisible());
    QCOMPARE(hsb->value(), 0);
}

void BoardViewTest::scrollingMovesTheSurface()
{
    Board board(false, QSize(300, 500));
    QVERIFY(board.ready);
    const TwipScale scale = board.canvas()->scale();
    QScrollBar *hsb = board.view.horizontalScrollBar();
    QScrollBar *vsb = board.view.verticalScrollBar();

    // Bar values are in twips: 1500 twips moves the canvas up scale.toPixelsY(1500) pixels, which
    // is 100 at 15 twips a pixel.
    vsb->setValue(1500);
    hsb->setValue(750);
    // verticalValue reports the same twip value the bar holds.
    QCOMPARE(board.view.verticalValue(), 1500);
    QCOMPARE(board.canvas()->pos(), QPoint(-scale.toPixelsX(750), -scale.toPixelsY(1500)));

    // A card is seen through the viewport moved up and left by the scroll.
    const QPoint inViewport = board.cardCentre(102) - QPoint(scale.toPixelsX(750), scale.toPixelsY(1500));
    QVERIFY(board.view.viewport()->rect().contains(inViewport));
    // A viewport point has to be mapped into canvas coordinates before cardAt can use it.
    QCOMPARE(board.canvas()->cardAt(board.canvas()->mapFrom(board.view.viewport(), inViewport)), 102);

    // A resize keeps the surface where the bars say.
    board.view.resize(320, 520);
    QCOMPARE(board.canvas()->pos(), QPoint(-scale.toPixelsX(hsb->value()), -scale.toPixelsY(vsb->value())));
    vsb->setValue(vsb->maximum());
    // At the bar's maximum the canvas is moved up by exactly that many twips, in pixels.
    QCOMPARE(board.canvas()->pos().y(), -scale.toPixelsY(vsb->maximum()));
}

void BoardViewTest::pressingACard_data()
{
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
}

void BoardViewTest::pressingACard()
{
    QFETCH(Qt::MouseButton, mouseButton);

    Board board;
    QVERIFY(board.ready);
    QSignalSpy pressed(&board.view, &BoardView::cardPressed);
    QSignalSpy panelPressed(&board.view, &BoardView::panelPressed);
    // 502's centre is at y 950, inside its overlap with 501, so the press also shows the later
    // card wins.
    QTest::mouseClick(board.canvas(), mouseButton, {}, board.cardCentre(502));
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed.first().at(0).toInt(), 502);
    QCOMPARE(pressed.first().at(1).value<Qt::MouseButton>(), mouseButton);
    // A press on a card emits only cardPressed and not panelPressed as well.
    QCOMPARE(panelPressed.size(), 0);

    // y 3000 in panel 4 lies on empty slots.
    const QPoint empty = board.inPanel(4, 875, 3000);
    QTest::mouseClick(board.canvas(), mouseButton, {}, empty);
    // The press on the panel leaves cardPressed at one.
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(panelPressed.size(), 1);
    QCOMPARE(panelPressed.first().at(0).toInt(), 4);
}

void BoardViewTest::draggingACard_data()
{
    QTest::addColumn<Qt::MouseButton>("dragButton");
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::addColumn<int>("panel");
    QTest::addColumn<QPointF>("dropAt");  // twips in that panel
    QTest::addColumn<int>("target");      // 0 when nothing is dropped

    // target is the panel expected in cardDragged, and 0 means no signal at all.
    QTest::newRow("right button onto panel 3") << Qt::RightButton << Qt::RightButton << 3 << QPointF(875, 4000) << 3;
    QTest::newRow("onto its own panel") << Qt::RightButton << Qt::RightButton << 1 << QPointF(875, 3000) << 1;
    // Here the left button is the drag button, so a left press drags.
    QTest::newRow("swapped: left button drags") << Qt::LeftButton << Qt::LeftButton << 4 << QPointF(875, 2000) << 4;
    // The press uses a button other than the drag button, so no drag starts and nothing is
    // dropped.
    QTest::newRow("the open button does not drag") << Qt::RightButton << Qt::LeftButton << 3 << QPointF(875, 4000)
                                                   << 0;
    // y 810 in panel 3 is on card 301 (660 to 960), and a drop onto a card is refused.
    QTest::newRow("onto another card") << Qt::RightButton << Qt::RightButton << 3 << QPointF(875, 810) << 0;
    // y 400 is in panel 3's heading, which is not a drop target.
    QTest::newRow("onto a heading") << Qt::RightButton << Qt::RightButton << 3 << QPointF(875, 400) << 0;
    // x 1775 is in the background right of panel 1, outside every panel.
    QTest::newRow("onto the gap") << Qt::RightButton << Qt::RightButton << 1 << QPointF(1775, 3000) << 0;
}

void BoardViewTest::draggingACard()
{
    QFETCH(Qt::MouseButton, dragButton);
    QFETCH(Qt::MouseButton, mouseButton);
    QFETCH(int, panel);
    QFETCH(QPointF, dropAt);
    QFETCH(int, target);

    Board board;
    QVERIFY(board.ready);
    board.canvas()->setDragButton(dragButton);
    QSignalSpy dragged(&board.view, &BoardView::cardDragged);

    const QPoint drop = board.inPanel(panel, dropAt.x(), dropAt.y());
    QTest::mousePress(board.canvas(), mouseButton, {}, board.cardCentre(102));
    // Dragging starts on the press itself, before any movement.
    QCOMPARE(board.canvas()->isDragging(), mouseButton == dragButton);
    QTest::mouseMove(board.canvas(), drop);
    QTest::mouseRelease(board.canvas(), mouseButton, {}, drop);
    // The release ends the drag in every row, including rows where nothing is dropped.
    QVERIFY(!board.canvas()->isDragging());

    if (target == 0) {
        QCOMPARE(dragged.size(), 0);
        return;
    }
    QCOMPARE(dragged.size(), 1);
    const QList<QVariant> drop0 = dragged.first();
    QCOMPARE(drop0.at(0).toInt(), 102);
    QCOMPARE(drop0.at(1).toInt(), target);
    // The third argument is the drop's height in the panel, in twips, within one pixel of 15
    // twips.
    QVERIFY(qAbs(drop0.at(2).toDouble() - dropAt.y()) <= 15);
}

void BoardViewTest::doubleClicks()
{
    Board board;
    QVERIFY(board.ready);
    QSignalSpy doubleClicked(&board.view, &BoardView::panelDoubleClicked);
    QSignalSpy pressed(&board.view, &BoardView::cardPressed);

    // y 2500 in panel 2 is on empty slots, where a double-click reports the panel and its height.
    QTest::mouseDClick(board.canvas(), Qt::LeftButton, {}, board.inPanel(2, 875, 2500));
    QCOMPARE(doubleClicked.size(), 1);
    QCOMPARE(doubleClicked.first().at(0).toInt(), 2);
    QVERIFY(qAbs(doubleClicked.first().at(1).toDouble() - 2500) <= 15);

    // On a card the second click of a double-click is another press, not a
    // new card.
    QTest::mouseDClick(board.canvas(), Qt::LeftButton, {}, board.cardCentre(101));
    QCOMPARE(doubleClicked.size(), 1);
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed.first().at(0).toInt(), 101);

    // Nor on a heading, the background or with the right button.
    QTest::mouseDClick(board.canvas(), Qt::LeftButton, {}, board.canvas()->headingRect(2).center());
    QTest::mouseDClick(board.canvas(), Qt::LeftButton, {}, board.inPanel(1, 1775, 3000));
    QTest::mouseDClick(board.canvas(), Qt::RightButton, {}, board.inPanel(2, 875, 2500));
    // None of these three double-clicks is reported.
    QCOMPARE(doubleClicked.size(), 1);
}

void BoardViewTest::headingClicks()
{
    Board board;
    QVERIFY(board.ready);
    QSignalSpy clicked(&board.view, &BoardView::panelHeadingClicked);

    // A click is a press and a release on the same heading.
    QTest::mouseClick(board.canvas(), Qt::LeftButton, {}, board.canvas()->headingRect(3).center());
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().at(0).toInt(), 3);

    // Pressed on a heading, let go elsewhere: no click.
    QTest::mousePress(board.canvas(), Qt::LeftButton, {}, board.canvas()->headingRect(3).center());
    QTest::mouseRelease(board.canvas(), Qt::LeftButton, {}, board.inPanel(3, 875, 3000));
    QCOMPARE(clicked.size(), 1);

    // A renamed heading is shown and kept.
    board.canvas()->setHeading(3, QStringLiteral("Vans"));
    // setHeading changes only panel 3. Panel 4 keeps its "Panel 4" text.
    QCOMPARE(board.canvas()->heading(3), QStringLiteral("Vans"));
    QCOMPARE(board.canvas()->heading(4), QStringLiteral("Panel 4"));
}

void BoardViewTest::cardToolTip()
{
    Board board;
    QVERIFY(board.ready);
    BoardCanvas *canvas = board.canvas();

    const QPoint onCard = board.cardCentre(101);
    // The help event is sent directly, as the window system would after hovering. QTRY_COMPARE
    // keeps polling until the tip appears or the timeout passes.
    QHelpEvent help(QEvent::ToolTip, onCard, canvas->mapToGlobal(onCard));
    QApplication::sendEvent(canvas, &help);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Smith, Leeds"));

    // A point on an empty panel has no card tip, so any tip already showing must go.
    const QPoint onPanel = board.inPanel(4, 875, 3000);
    QHelpEvent away(QEvent::ToolTip, onPanel, canvas->mapToGlobal(onPanel));
    QApplication::sendEvent(canvas, &away);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void BoardViewTest::focusSink()
{
    Board board;
    QVERIFY(board.ready);
    // Focus only moves inside an active window, so the test waits for activation before setting
    // focus.
    board.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&board.view));
    QSignalSpy entered(&board.view, &BoardView::focusSinkEntered);
    board.view.focusSink()->setFocus();
    QTRY_COMPARE(entered.size(), 1);
    // The sink has no Tab focus, so Tab cannot land on the hidden widget.
    QCOMPARE(board.view.focusSink()->focusPolicy() & Qt::TabFocus, 0);
}

void BoardViewTest::wheelReachesTheBoard()
{
    // A window 500 pixels high is shorter than a panel, so the vertical bar appears.
    Board board(false, QSize(1200, 500));
    QVERIFY(board.ready);
    QSignalSpy turned(&board.view, &BoardView::wheelTurned);

    const QPoint at = board.cardCentre(101);
    // The angle delta of (0, -120) is a single wheel notch, with no pixel delta.
    QWheelEvent wheel(at, board.canvas()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // As from the window system: a wheel event only travels up to the board
    // when it is spontaneous.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // notify is called directly because QCoreApplication::sendEvent clears the spontaneous flag
    // set just above.
    qApp->notify(board.canvas(), &wheel);
    QCOMPARE(turned.size(), 1);
    // The signal carries the vertical angle delta as it was given.
    QCOMPARE(turned.first().at(0).toInt(), -120);

    // The vertical bar is there for the wheel to move.
    QVERIFY(board.view.verticalScrollBar()->isVisible());
    QVERIFY(board.view.verticalScrollBar()->maximum() > 0);
}

void BoardViewTest::titleFitsTheView_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("title");
    const QString usual = QStringLiteral("Workshop Planning - Wednesday 12 June 2030");
    const QString longTitle = QStringLiteral("The Northern Region Maintenance and Installation Workshop Planning Board - "
                                         "Wednesday 12 June 2030");
    // Four window sizes times three titles make twelve rows, each named after its size and title
    // kind.
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1600, 1000), QSize(1920, 1080)}) {
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        QTest::newRow(qPrintable(name + QStringLiteral(" short"))) << size << QStringLiteral("Board");
        QTest::newRow(qPrintable(name + QStringLiteral(" usual"))) << size << usual;
        QTest::newRow(qPrintable(name + QStringLiteral(" long"))) << size << longTitle;
    }
}

void BoardViewTest::titleFitsTheView()
{
    QFETCH(QSize, size);
    QFETCH(QString, title);
    // Shown at another size first: the title follows the window.
    Board board(false, size.width() > 1000 ? QSize(800, 600) : QSize(1920, 1080));
    QVERIFY(board.ready);
    BoardCanvas *canvas = board.canvas();
    // The title is set before the resize, so it is fitted to the new size rather than the size the
    // board was built at.
    canvas->setTitle(title);
    board.view.resize(size);
    // With the canvas at the origin, viewport and canvas coordinates agree, which the containment
    // check below relies on.
    QCOMPARE(canvas->pos(), QPoint(0, 0));

    const BoardTitle &shown = canvas->titleShown();
    const QRect view = board.view.viewport()->rect();
    // The title and its shadow together must fit inside the viewport.
    QVERIFY2(view.contains(shown.rect.united(shown.shadowRect)),
             qPrintable(QStringLiteral("title %1..%2 in a view %3 wide")
                            .arg(shown.rect.left()).arg(shown.shadowRect.right()).arg(view.width())));
    // Centred over the panels as far as the view shows them, within a pixel.
    const int panelsLeft = std::max(canvas->panelRect(1).left(), view.left());
    const int panelsRight = std::min(canvas->panelRect(8).right(), view.right());
    // Sums are compared instead of halves: a difference of 2 between the sums is a difference of 1
    // pixel between the centres.
    QVERIFY2(qAbs((shown.rect.left() + shown.rect.right()) - (panelsLeft + panelsRight)) <= 2,
             qPrintable(QStringLiteral("title %1..%2 over panels %3..%4")
                            .arg(shown.rect.left()).arg(shown.rect.right()).arg(panelsLeft).arg(panelsRight)));
    // The text as painted is no wider than its room.
    QVERIFY(QFontMetrics(shown.font).horizontalAdvance(shown.text) <= shown.rect.width());
    QVERIFY(shown.font.pointSizeF() <= BoardLayout::TitlePointSize);
    // A shortened title is shown at the smallest size and ends in an ellipsis.
    if (shown.text != title) {
        QCOMPARE(shown.font.pointSizeF(), BoardTitle::SmallestPointSize);
        QVERIFY(shown.text.endsWith(QChar(0x2026)));
    }
    // The short title fits at every size tried, so it keeps the full point size.
    if (title == QStringLiteral("Board"))
        QCOMPARE(shown.font.pointSizeF(), BoardLayout::TitlePointSize);
    // title() gives back the full text, not the shortened text shown.
    QCOMPARE(canvas->title(), title);
}

KIVCARDS_TEST_MAIN(BoardViewTest)
#include "tst_boardview.moc"
