// The mouse wheel on the board: the scrolling rule, and a real board window
// turned by wheel events as the window system sends them.
#include "support/testmain.h"
#include "board/boardcanvas.h"
#include "board/boardlayout.h"
#include "board/boardview.h"
#include "board/wheelscroll.h"
#include "store/orgsettings.h"
#include "store/userview.h"
#include "support/testproject.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

namespace {

// A project of eight panels shown in a real board window of the given size.
class Board {
public:
    explicit Board(QSize size)
    {
        const OrgSettings settings = OrgSettingsStore::loadInto(project.db(), project.session().settings);
        view.setLayout(BoardLayout::build(settings, project.session(), project.document(), ReloadRequest{}));
        view.resize(size);
        view.show();
        ready = QTest::qWaitForWindowExposed(&view);
        scroller = WheelScroller::attach(view);
    }

    QScrollBar *bar() const { return view.verticalScrollBar(); }

    // A wheel turn over the board's surface, as the window system sends it.
    void turn(int rotation)
    {
        // The point is in the canvas's own coordinates, and the global position is mapped from the
        // canvas, so the event's two positions refer to the same spot.
        const QPoint at(20, 20);
        // The angle delta is (0, rotation) with no pixel delta; 120 is one notch, and a negative
        // rotation is a turn toward the user, which moves the board down.
        QWheelEvent wheel(at, view.canvas()->mapToGlobal(at), QPoint(), QPoint(0, rotation), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Marking the event spontaneous makes it look as if it came from the window system and not
        // from the program.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        // notify() delivers through the application's event path, so filters installed on the
        // canvas see the wheel before the canvas does.
        qApp->notify(view.canvas(), &wheel);
    }

    TestProject project;
    BoardView view;
    WheelScroller *scroller = nullptr;
    bool ready = false;
};

}  // namespace

class TestWheelScroll : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void turnsTheBoardAndItsSurface();
    void wholeBoardInViewIgnoresTheWheel();
    void filterOnTheViewportScrollsToo();
};

void TestWheelScroll::rule_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("visible");
    // A negative expectation stands for newValue returning no value at all, so the bar is not
    // moved.
    QTest::addColumn<int>("expected");  // -1: the board stays

    // One notch is 240 bar units: -120 gives 0 + 240 = 240, and -240 gives 1000 + 480 = 1480.
    QTest::newRow("notch toward the user") << -120 << 0 << 5000 << true << 240;
    QTest::newRow("two notches toward the user") << -240 << 1000 << 5000 << true << 1480;
    // 4759 + 240 = 4999 stays under the maximum of 5000, but 4760 + 240 = 5000 would reach it, so
    // that step is refused instead of being clamped to the end.
    QTest::newRow("toward the user, just short of the end") << -120 << 4759 << 5000 << true << 4999;
    QTest::newRow("toward the user, would reach the end") << -120 << 4760 << 5000 << true << -1;
    QTest::newRow("toward the user at the bottom") << -120 << 5000 << 5000 << true << -1;
    // Away from the user subtracts: 1000 - 240 = 760, while 100 - 240 is clamped to the minimum 0,
    // unlike the bottom end.
    QTest::newRow("notch away from the user") << 120 << 1000 << 5000 << true << 760;
    QTest::newRow("away, near the top") << 120 << 100 << 5000 << true << 0;
    QTest::newRow("away, exactly one notch from the top") << 120 << 240 << 5000 << true << 0;
    QTest::newRow("away, at the top") << 120 << 0 << 5000 << true << 0;
    // With the bar hidden, no value is returned in either direction, whatever the other arguments
    // are.
    QTest::newRow("no vertical bar, toward") << -120 << 0 << 0 << false << -1;
    QTest::newRow("no vertical bar, away") << 120 << 0 << 0 << false << -1;
}

void TestWheelScroll::rule()
{
    QFETCH(int, rotation);
    QFETCH(int, value);
    QFETCH(int, maximum);
    QFETCH(bool, visible);
    QFETCH(int, expected);

    // The minimum is 0 in every row.
    const std::optional<int> result = WheelScrollRule::newValue(rotation, value, 0, maximum, visible);
    if (expected < 0)
        QVERIFY(!result);
    else
        QCOMPARE(result, std::optional<int>(expected));
}

void TestWheelScroll::turnsTheBoardAndItsSurface()
{
    // At 500 pixels high the board is taller than the window, so the bar shows; a maximum above
    // 480 lets two notches pass without touching the end.
    Board board(QSize(1200, 500));
    QVERIFY(board.ready);
    QVERIFY(board.bar()->isVisible());
    const int maximum = board.bar()->maximum();
    QVERIFY(maximum > 480);

    board.turn(-120);
    QCOMPARE(board.bar()->value(), 240);
    // The bar counts in units that the canvas's scale turns into pixels, and the surface is moved
    // up by the converted amount.
    const TwipScale scale = board.view.canvas()->scale();
    QCOMPARE(board.view.canvas()->y(), -scale.toPixelsY(240));

    board.turn(-120);
    QCOMPARE(board.bar()->value(), 480);

    // Up one notch and a bit: to the very top.
    board.turn(120);
    QCOMPARE(board.bar()->value(), 240);
    // 100 - 240 would go below the top, so the value lands on 0 and the surface returns to y 0.
    board.bar()->setValue(100);
    board.turn(120);
    QCOMPARE(board.bar()->value(), 0);
    QCOMPARE(board.view.canvas()->y(), 0);

    // Near the end a notch that would pass it leaves the board alone.
    board.bar()->setValue(maximum - 100);
    // From maximum - 100, one notch would pass the end, so the rule refuses the step and the value
    // is unchanged.
    board.turn(-120);
    QCOMPARE(board.bar()->value(), maximum - 100);
}

void TestWheelScroll::wholeBoardInViewIgnoresTheWheel()
{
    // A 4000-pixel window holds the whole board, so the bar is hidden and neither direction may
    // move the surface.
    Board board(QSize(1200, 4000));
    QVERIFY(board.ready);
    QVERIFY(board.bar()->isHidden());
    const QPoint surface = board.view.canvas()->pos();

    board.turn(-120);
    board.turn(120);
    QCOMPARE(board.bar()->value(), 0);
    QCOMPARE(board.view.canvas()->pos(), surface);
}

void TestWheelScroll::filterOnTheViewportScrollsToo()
{
    // A bare widget and bar show that the scroller works as an event filter on any widget that is
    // paired with a bar, with no board involved.
    QWidget viewport;
    QScrollBar bar(Qt::Vertical, &viewport);
    bar.setRange(0, 3000);
    bar.setValue(1000);
    WheelScroller scroller(bar);
    viewport.installEventFilter(&scroller);

    // A rotation of -360 is three notches: 1000 + 3 × 240 = 1720.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&viewport, &wheel);
    QCOMPARE(bar.value(), 1720);
    QVERIFY(wheel.isAccepted());
}

KIVCARDS_TEST_MAIN(TestWheelScroll)
#include "tst_wheelscroll.moc"
