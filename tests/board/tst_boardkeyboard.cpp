// The board from the keyboard: the focus card's moves (the rule alone), and a
// real board window taking the arrows and Enter while it has the focus.
#include "support/testmain.h"
#include "board/boardcanvas.h"
#include "board/boardlayout.h"
#include "board/boardview.h"
#include "board/keyboardfocus.h"
#include "common/resources.h"
#include "store/orgsettings.h"
#include "store/userview.h"
#include "support/testproject.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

PlacedCard card(int button, int top, qint64 ref = 0)
{
    PlacedCard c;
    c.button = button;
    c.ref = ref ? ref : button;
    c.panel = button / 100;
    c.top = top;
    c.colour = 0xC0FFFF;
    c.caption = QStringLiteral("Card %1").arg(button);
    return c;
}

// Panel 1: two cards; panel 2: none; panel 3: three; panel 5: one low down.
QList<PlacedCard> sampleCards()
{
    return {card(102, 1310), card(101, 950), card(301, 950), card(302, 1300), card(303, 1650), card(501, 2000)};
}

}  // namespace

class BoardKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initKivcardsResources(); }
    void focusMoves_data();
    void focusMoves();
    void boardWindowTakesTheKeys();
    void focusFollowsItsCardThroughARefresh();
};

void BoardKeyboardTest::focusMoves_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");

    QTest::newRow("no focus yet: the first card") << 0 << int(Qt::Key_Down) << 101;
    QTest::newRow("a card no longer shown: the first card") << 999 << int(Qt::Key_Right) << 101;
    QTest::newRow("down the panel") << 101 << int(Qt::Key_Down) << 102;
    QTest::newRow("up the panel") << 302 << int(Qt::Key_Up) << 301;
    QTest::newRow("past the bottom stays") << 303 << int(Qt::Key_Down) << 303;
    QTest::newRow("past the top stays") << 301 << int(Qt::Key_Up) << 301;
    QTest::newRow("right skips an empty panel, nearest height") << 102 << int(Qt::Key_Right) << 302;
    QTest::newRow("left back to the nearest height") << 303 << int(Qt::Key_Left) << 102;
    QTest::newRow("right to the only card of panel 5") << 301 << int(Qt::Key_Right) << 501;
    QTest::newRow("past the last panel stays") << 501 << int(Qt::Key_Right) << 501;
    QTest::newRow("past the first panel stays") << 101 << int(Qt::Key_Left) << 101;
    QTest::newRow("other keys change nothing") << 302 << int(Qt::Key_PageDown) << 302;
}

void BoardKeyboardTest::focusMoves()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, expected);
    QCOMPARE(KeyboardFocus::next(sampleCards(), from, Qt::Key(key)), expected);
    QCOMPARE(KeyboardFocus::next({}, from, Qt::Key(key)), 0);
}

namespace {

class Board {
public:
    Board()
    {
        const OrgSettings settings = OrgSettingsStore::loadInto(project.db(), project.session().settings);
        view.setLayout(BoardLayout::build(settings, project.session(), project.document(), ReloadRequest{}));
        BoardContents contents;
        contents.cards = sampleCards();
        view.setContents(contents);
        // Small enough that panel 5's card lies out of sight at first.
        view.resize(600, 300);
        view.show();
        ready = QTest::qWaitForWindowExposed(&view);
    }
    BoardCanvas *canvas() const { return view.canvas(); }
    QImage cardPicture(int button) const { return canvas()->grab(canvas()->cardRect(button)).toImage(); }
    bool inSight(int button) const
    {
        const QRect card = canvas()->cardRect(button).translated(canvas()->pos());
        return view.viewport()->rect().contains(card);
    }

    TestProject project;
    BoardView view;
    bool ready = false;
};

}  // namespace

void BoardKeyboardTest::boardWindowTakesTheKeys()
{
    Board board;
    QVERIFY(board.ready);
    QSignalSpy entered(&board.view, &BoardView::focusSinkEntered);
    QSignalSpy pressed(&board.view, &BoardView::cardPressed);

    // A click on the board gives the board the focus (and the card pressed
    // becomes the focus card).
    QTest::mouseClick(board.canvas(), Qt::LeftButton, {}, board.canvas()->cardRect(301).center());
    QVERIFY(board.view.focusSink()->hasFocus());
    QCOMPARE(entered.size(), 1);
    QCOMPARE(board.canvas()->focusCard(), 301);
    pressed.clear();

    // The focus card is drawn differently from the same card without it.
    const QImage focused = board.cardPicture(301);
    board.canvas()->setFocusShown(false);
    QVERIFY(board.cardPicture(301) != focused);
    board.canvas()->setFocusShown(true);

    QLineEdit *sink = board.view.focusSink();
    QTest::keyClick(sink, Qt::Key_Down);
    QCOMPARE(board.canvas()->focusCard(), 302);
    QTest::keyClick(sink, Qt::Key_Left);
    QCOMPARE(board.canvas()->focusCard(), 102);
    QTest::keyClick(sink, Qt::Key_Right);
    QTest::keyClick(sink, Qt::Key_Right);
    QCOMPARE(board.canvas()->focusCard(), 501);
    QVERIFY(board.inSight(501));
    QVERIFY(sink->text().isEmpty());  // the keys never reach the hidden box

    // Enter opens it as the open mouse button does (left, or right when the
    // buttons are swapped).
    QTest::keyClick(sink, Qt::Key_Return);
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed.at(0).at(0).toInt(), 501);
    QCOMPARE(pressed.at(0).at(1).value<Qt::MouseButton>(), Qt::LeftButton);
    board.canvas()->setDragButton(Qt::LeftButton);
    QTest::keyClick(sink, Qt::Key_Enter);
    QCOMPARE(pressed.size(), 2);
    QCOMPARE(pressed.at(1).at(1).value<Qt::MouseButton>(), Qt::RightButton);

    // An open card (hidden on the board) is not opened again.
    board.canvas()->setHiddenCard(501);
    QTest::keyClick(sink, Qt::Key_Return);
    QCOMPARE(pressed.size(), 2);
}

void BoardKeyboardTest::focusFollowsItsCardThroughARefresh()
{
    Board board;
    QVERIFY(board.ready);
    board.canvas()->setFocusCard(302);
    // Another user's change: the card (ref 302) now stands first in panel 4.
    BoardContents contents;
    contents.cards = {card(101, 950), card(401, 950, 302)};
    board.view.setContents(contents);
    QCOMPARE(board.canvas()->focusCard(), 401);
    // Gone altogether: no focus card, the next arrow starts at the first.
    contents.cards = {card(101, 950)};
    board.view.setContents(contents);
    QCOMPARE(board.canvas()->focusCard(), 0);
    QCOMPARE(KeyboardFocus::next(contents.cards, board.canvas()->focusCard(), Qt::Key_Down), 101);
}

KIVCARDS_TEST_MAIN(BoardKeyboardTest)
#include "tst_boardkeyboard.moc"
