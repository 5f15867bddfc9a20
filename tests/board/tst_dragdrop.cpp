// The mouse rules of the board: which button opens and which drags a card,
// what a press of a panel remembers, and what a drop writes.
#include "support/testmain.h"
#include "board/boardrefresh.h"
#include "board/dragdrop.h"
#include "store/cardlock.h"
#include "store/orgsettings.h"
#include "support/testproject.h"

#include <QApplication>
#include <QFile>
#include <QSqlRecord>
#include <QDir>
#include <QPixmap>
#include <QtTest>

namespace {

// Every Board::addCard maps its new card to this button, so each drop and open in these tests acts
// on the most recently added card.
constexpr int Button = 203;  // the third card of panel 2

// Test fixture around a TestProject that pins the numbers the drop and press arithmetic depends
// on: 32 panels, a slot spacing of 350, and time bands that start at 08:00, are 30 minutes long,
// with 2 units.
class Board {
public:
    explicit Board(TestProject::Backend backend = TestProject::Backend::File) : project(backend)
    {
        // The organisation settings are loaded first so that the fixed values below override
        // whatever the database holds.
        OrgSettingsStore::loadInto(project.db(), session().settings);
        session().settings.panelsMax = 32;
        document().geometry.slotSpacing = 350;
        session().settings.timeBandStart = QTime(8, 0);
        session().settings.timeBandInterval = QTime(0, 30);
        session().settings.timeBandUnits = 2;
    }

    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }
    ScriptedDialogs &dialogs() { return project.dialogs; }

    qint32 addCard(const QVariantMap &columns)
    {
        const qint64 ref = qint64(project.addCard(columns));
        // insert replaces any earlier card on Button, so only the latest card can be dragged.
        document().placement.cardRefs.insert(Button, ref);
        return ref;
    }
    QSqlRecord row(qint64 ref)
    {
        // Reads the stored row directly, so the checks see what a drop wrote to the database and
        // not what the board document holds.
        return *project.db().first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
    }
    // Every drop starts from Button; the default shown date is Wednesday 12 March 2008, which the
    // week rows below build their days from.
    DropOutcome drop(int panel, double y, const QDate &displayed = QDate(2008, 3, 12))
    {
        return DragDrop::applyDrop(project.context(), Button, panel, y, displayed);
    }

    TestProject project;
};

// The card starts in panel 2 at Y 1300 and X 5, spans 1 to 3 March 2008, and runs 09:00 to 10:30,
// which is 90 minutes; refused drops must leave these values as they are.
const QVariantMap Card{{"Owning_Panel", 2}, {"Kiv_Start", "2008-03-01"}, {"Kiv_End", "2008-03-03"},
                       {"Start_Time", "09:00:00"}, {"End_Time", "10:30:00"}, {"Y_Coord", 1300}, {"X_Coord", 5}};

// All three outcome flags are set; in the tests below the first flag is false whenever the row was
// not written.
const DropOutcome Moved{true, true, true};

}  // namespace

class TestDragDrop : public QObject {
    Q_OBJECT

private slots:
    void buttonsOpenOrDrag_data();
    void buttonsOpenOrDrag();
    void openTakesTheButtonsCard();
    void dragIconIsTheUsersFileWhenItExists();
    void shippedMoveIconIsTheDefault();
    void panelPress_data();
    void panelPress();
    void panelPressFailsWithoutUnits();
    void dropRefused_data();
    void dropRefused();
    void dropMovesTheCard_data();
    void dropMovesTheCard();
    void dropDeducesTheDate_data();
    void dropDeducesTheDate();
    void dropWithoutUnits_data();
    void dropWithoutUnits();
    void dropOfAVanishedCardIsReported_data();
    void dropOfAVanishedCardIsReported();
    void dropOverAChangeSinceTheBoardShowedIt_data();
    void dropOverAChangeSinceTheBoardShowedIt();
    void dropOfACardOpenElsewhereMovesNothing_data();
    void dropOfACardOpenElsewhereMovesNothing();
    void dropAsksBeforeItLocksTheProject_data();
    void dropAsksBeforeItLocksTheProject();
};

void TestDragDrop::buttonsOpenOrDrag_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("swap");
    QTest::addColumn<int>("action");
    using A = CardPress::Action;
    // Unswapped, left opens and right drags; swapping trades the two, and middle does nothing
    // either way.
    QTest::newRow("left opens") << int(Qt::LeftButton) << false << int(A::Open);
    QTest::newRow("right drags") << int(Qt::RightButton) << false << int(A::Drag);
    QTest::newRow("swapped: left drags") << int(Qt::LeftButton) << true << int(A::Drag);
    QTest::newRow("swapped: right opens") << int(Qt::RightButton) << true << int(A::Open);
    QTest::newRow("middle does nothing") << int(Qt::MiddleButton) << false << int(A::None);
    QTest::newRow("middle, swapped") << int(Qt::MiddleButton) << true << int(A::None);
}

void TestDragDrop::buttonsOpenOrDrag()
{
    QFETCH(int, button);
    QFETCH(bool, swap);
    QFETCH(int, action);
    const auto mouse = Qt::MouseButton(button);
    QCOMPARE(int(CardPress::forButton(mouse, swap)), action);
    // Only for dragging rows: dragButton must name the same button that forButton treats as a
    // drag.
    if (action == int(CardPress::Action::Drag))
        QCOMPARE(CardPress::dragButton(swap), mouse);
}

void TestDragDrop::openTakesTheButtonsCard()
{
    Board board;
    board.document().placement.cardRefs.insert(Button, 77);
    // openRequest takes the card ref from the button's entry in placement, with no template.
    const EditorRequest request = CardPress::openRequest(board.document(), Button);
    QCOMPARE(request.cardRef, 77);
    QCOMPARE(request.cardButton, Button);
    QCOMPARE(request.templateRef, 0);
    // A button with no card gives ref 0.
    QCOMPARE(CardPress::openRequest(board.document(), 999).cardRef, 0);
}

void TestDragDrop::dragIconIsTheUsersFileWhenItExists()
{
    Board board;
    const QString noIcons = board.project.folder();
    // With no move icon chosen and no icons in the folder, the result is empty.
    QCOMPARE(CardPress::dragIcon(board.project.context(), noIcons), QString());
    const QString icon = board.project.filePath(QStringLiteral("hand.ico"));
    board.project.settings().setUser(board.session().userId, QStringLiteral("moveicon"), icon);
    // A chosen path that does not exist on disk is ignored.
    QCOMPARE(CardPress::dragIcon(board.project.context(), noIcons), QString());
    QFile file(icon);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("icon");
    file.close();
    // Once the file exists, its path is returned as it is.
    QCOMPARE(CardPress::dragIcon(board.project.context(), noIcons), icon);
}

void TestDragDrop::shippedMoveIconIsTheDefault()
{
    // The build draws the move icons beside the program; a user whose chosen
    // icon is gone (or who never chose one) drags with the shipped one.
    const QString program = QString::fromLocal8Bit(qgetenv("KIVCARDS_BIN_DIR"));
    // The test needs KIVCARDS_BIN_DIR set to the build's program folder; it fails rather than
    // skips when it is missing.
    QVERIFY(!program.isEmpty());
    const QString shipped = program + QStringLiteral("/Icons/kivtray.ico");
    QVERIFY(!QPixmap(shipped).isNull());
    const QStringList offered = QDir(program + QStringLiteral("/Icons")).entryList({QStringLiteral("*.ico")});
    // More than one icon must be offered, and the loop checks that each .ico loads as a pixmap.
    QVERIFY(offered.size() > 1);
    for (const QString &name : offered)
        QVERIFY2(!QPixmap(program + QStringLiteral("/Icons/") + name).isNull(), qPrintable(name));

    Board board;
    // The chosen path points beside the program, not into Icons, where no such file is checked
    // for, so dragIcon must fall back to Icons/kivtray.ico.
    board.project.settings().setUser(board.session().userId, QStringLiteral("moveicon"),
                                     program + QStringLiteral("/kivtray.ico"));
    QCOMPARE(CardPress::dragIcon(board.project.context(), program), shipped);
}

void TestDragDrop::panelPress_data()
{
    QTest::addColumn<bool>("timeBanding");
    QTest::addColumn<double>("y");
    QTest::addColumn<float>("newCardY");
    QTest::addColumn<QTime>("clickTime");
    // 08:00 + ((y - 600) / 350 / 2) half hours, cut to the minute
    QTest::newRow("top of a plain board") << false << 300.0 << 950.0f << QTime(8, 15);
    QTest::newRow("plain board at 2000") << false << 2000.0 << 2000.0f << QTime(9, 0);
    QTest::newRow("first band") << true << 600.0 << 600.0f << QTime(8, 0);
    QTest::newRow("two bands down") << true << 2000.0 << 2000.0f << QTime(9, 0);
    QTest::newRow("part of a band is cut") << true << 1000.0 << 1000.0f << QTime(8, 17);
    // A press above the first band goes before 08:00: (300-600)/700 × 30 ≈ -12.9 minutes, shown as
    // 07:47.
    QTest::newRow("above the first band") << true << 300.0 << 300.0f << QTime(7, 47);
}

void TestDragDrop::panelPress()
{
    QFETCH(bool, timeBanding);
    QFETCH(double, y);
    QFETCH(float, newCardY);
    QFETCH(QTime, clickTime);
    Board board;
    board.session().settings.timeBanding = timeBanding;
    // Time banding is the only setting that changes from row to row; a successful press reports
    // nothing.
    QVERIFY(PanelPress::pressReporting(board.project.context(), y));
    QCOMPARE(board.document().press.y, newCardY);
    QCOMPARE(board.document().press.time, clickTime);
    QVERIFY(board.dialogs().messages.isEmpty());
}

void TestDragDrop::panelPressFailsWithoutUnits()
{
    Board board;
    // With zero units the time calculation divides by zero, reported as error 11 under the module
    // name Mouse Down.
    board.session().settings.timeBandUnits = 0;
    board.document().press.time = QTime(10, 0);
    QVERIFY(!PanelPress::pressReporting(board.project.context(), 1500));
    // The press still stores its y, but the earlier time of 10:00 is kept and the call returns
    // false.
    QCOMPARE(board.document().press.y, 1500.0f);
    QCOMPARE(board.document().press.time, QTime(10, 0));
    QCOMPARE(board.dialogs().messages.size(), 1);
    QVERIFY(board.dialogs().last().text.contains(QStringLiteral("Error found during module Mouse Down")));
    QVERIFY(board.dialogs().last().text.contains(QStringLiteral("Division by zero, 11")));
}

void TestDragDrop::dropRefused_data()
{
    QTest::addColumn<bool>("flipMode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    // Flip mode refuses the drag with no icon, and a user strength of "1" is refused as read-only
    // with a warning icon.
    QTest::newRow("flip mode") << true << "Sorry No Drag and Drop in Flip mode"
                               << "It is inadvisable to Drag KivCards in Re Analyse mode" << int(MessageIcon::None);
    QTest::newRow("read-only user") << false << "Move KivCards Denied"
                                    << "Your permissions are for Read Only\r\nYou can not move KivCards around\r\n"
                                       "If this is incorrect please contact your administrator."
                                    << int(MessageIcon::Warning);
}

void TestDragDrop::dropRefused()
{
    QFETCH(bool, flipMode);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, icon);
    Board board;
    board.document().setFlipMode(flipMode);
    if (!flipMode)
        board.session().userStrength = QStringLiteral("1");
    board.document().press.y = 1234;
    const qint64 ref = board.addCard(Card);

    // A refused drop returns a default outcome.
    QCOMPARE(board.drop(7, 2000), DropOutcome{});

    QCOMPARE(board.dialogs().messages.size(), 1);
    QCOMPARE(board.dialogs().last().title, title);
    QCOMPARE(board.dialogs().last().text, text);
    QCOMPARE(int(board.dialogs().last().icon), icon);
    // The card keeps panel 2 and Y 1300 from Card, and the remembered press y is not cleared.
    QCOMPARE(board.row(ref).value("Owning_Panel").toInt(), 2);
    QCOMPARE(board.row(ref).value("Y_Coord").toDouble(), 1300.0);
    QCOMPARE(board.document().press.y, 1234.0f);
}

void TestDragDrop::dropMovesTheCard_data()
{
    QTest::addColumn<bool>("timeBanding");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("storedY");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    addBackendColumn();
    const auto file = TestProject::Backend::File;
    const auto server = TestProject::Backend::Server;
    // A plain board lifts a drop at y 100 to 950, the same floor a press uses, and keeps the
    // card's times.
    QTest::newRow("very top of a plain board") << false << 100.0 << 950.0 << "09:00:00" << "10:30:00" << file;
    QTest::newRow("plain board, times kept") << false << 2700.0 << 2700.0 << "09:00:00" << "10:30:00" << file;
    // Banded: (2700-600)/700 = 3 half hours after 08:00 gives 09:30, and the card's 90 minutes end
    // it at 11:00.
    QTest::newRow("time banded: start under the drop, same length") << true << 2700.0 << 2700.0 << "09:30:00"
                                                                    << "11:00:00" << file;
    // y 700 is 100/700 × 30 ≈ 4.3 minutes past 08:00, cut to 08:04, with the end at 09:34.
    QTest::newRow("time banded above the first slot") << true << 700.0 << 700.0 << "08:04:00" << "09:34:00" << file;
    QTest::newRow("plain board, times kept, server") << false << 2700.0 << 2700.0 << "09:00:00" << "10:30:00"
                                                     << server;
    QTest::newRow("time banded: start under the drop, same length, server")
        << true << 2700.0 << 2700.0 << "09:30:00" << "11:00:00" << server;
}

void TestDragDrop::dropMovesTheCard()
{
    QFETCH(bool, timeBanding);
    QFETCH(double, y);
    QFETCH(double, storedY);
    QFETCH(QString, start);
    QFETCH(QString, end);
    KIVCARDS_FETCH_BACKEND(backend);
    Board board(backend);
    board.session().settings.timeBanding = timeBanding;
    // A non-zero press y shows that a successful drop resets it to 0.
    board.document().press.y = 4000;
    const qint64 ref = board.addCard(Card);

    QCOMPARE(board.drop(9, y), Moved);

    const QSqlRecord row = board.row(ref);
    QCOMPARE(row.value("Owning_Panel").toInt(), 9);
    QCOMPARE(row.value("Y_Coord").toDouble(), storedY);
    // A move always resets X to 0 and leaves the start date alone, because date deduction is not
    // turned on here.
    QCOMPARE(row.value("X_Coord").toInt(), 0);
    QCOMPARE(row.value("Start_Time").toString(), start);
    QCOMPARE(row.value("End_Time").toString(), end);
    QCOMPARE(row.value("Kiv_Start").toString(), QStringLiteral("2008-03-01"));
    QCOMPARE(board.document().press.y, 0.0f);
    QVERIFY(board.dialogs().messages.isEmpty());
}

void TestDragDrop::dropDeducesTheDate_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<bool>("ignorePanel1");
    QTest::addColumn<QDate>("displayed");
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("nextMonth");
    QTest::newRow("week of Wed 12 March 2008, panel 5 is Friday")
        << "w" << false << QDate(2008, 3, 12) << 5 << "2008-03-14" << "2008-03-16" << false;
    QTest::newRow("week, ignore panel 1: panel 5 is Thursday")
        << "w" << true << QDate(2008, 3, 12) << 5 << "2008-03-13" << "2008-03-15" << false;
    // Panel 9 is past the week, so the card keeps its dates but still moves.
    QTest::newRow("week, panel 9 is outside") << "w" << false << QDate(2008, 3, 12) << 9 << "2008-03-01"
                                              << "2008-03-03" << false;
    QTest::newRow("February, panel 30 is next month")
        << "m" << false << QDate(2008, 2, 10) << 30 << "2008-03-01" << "2008-03-03" << true;
    QTest::newRow("February, panel 29") << "m" << false << QDate(2008, 2, 10) << 29 << "2008-02-29" << "2008-03-02"
                                        << false;
    QTest::newRow("quarter changes nothing") << "q" << false << QDate(2008, 3, 12) << 5 << "2008-03-01"
                                             << "2008-03-03" << false;
    // In a year view the panel gives the month, and the day, 12, matches the shown date's day.
    QTest::newRow("year, panel 12 is December") << "y" << false << QDate(2008, 3, 12) << 12 << "2008-12-12"
                                                << "2008-12-14" << false;
}

void TestDragDrop::dropDeducesTheDate()
{
    QFETCH(QString, period);
    QFETCH(bool, ignorePanel1);
    QFETCH(QDate, displayed);
    QFETCH(int, panel);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, nextMonth);
    Board board;
    board.document().options.deduceDate = true;
    board.document().setPeriodView(period);
    board.document().options.ignorePanel1 = ignorePanel1;
    const qint64 ref = board.addCard(Card);

    QCOMPARE(board.drop(panel, 1500, displayed), Moved);

    const QSqlRecord row = board.row(ref);
    QCOMPARE(row.value("Owning_Panel").toInt(), panel);
    QCOMPARE(row.value("Kiv_Start").toString(), start);
    QCOMPARE(row.value("Kiv_End").toString(), end);
    if (nextMonth) {
        QCOMPARE(board.dialogs().messages.size(), 1);
        QCOMPARE(board.dialogs().last().text, QStringLiteral("This moves into the next month, the DATE will NOT be DEDUCED"));
        QCOMPARE(board.dialogs().last().title, QString());
    } else {
        QVERIFY(board.dialogs().messages.isEmpty());
    }
}

void TestDragDrop::dropWithoutUnits_data()
{
    QTest::addColumn<bool>("timeBanding");
    QTest::addColumn<bool>("moves");
    // Zero units is reported on every drop, but only a time-banded board, which must work out a
    // new time, refuses to move the card.
    QTest::newRow("plain board still moves") << false << true;
    QTest::newRow("time banded board cannot re-time") << true << false;
}

void TestDragDrop::dropWithoutUnits()
{
    QFETCH(bool, timeBanding);
    QFETCH(bool, moves);
    Board board;
    board.session().settings.timeBanding = timeBanding;
    board.session().settings.timeBandUnits = 0;
    const qint64 ref = board.addCard(Card);

    QCOMPARE(board.drop(6, 2000) == Moved, moves);

    QCOMPARE(board.dialogs().messages.size(), 1);
    QVERIFY(board.dialogs().last().text.contains(QStringLiteral("Error found during module Mouse Down")));
    QCOMPARE(board.row(ref).value("Owning_Panel").toInt(), moves ? 6 : 2);
    // The start time is not touched in either case.
    QCOMPARE(board.row(ref).value("Start_Time").toString(), QStringLiteral("09:00:00"));
}

void TestDragDrop::dropOfAVanishedCardIsReported_data() { addBothBackendRows(); }

void TestDragDrop::dropOfAVanishedCardIsReported()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Board board(backend);
    const qint64 ref = board.addCard(Card);
    {
        // The row is deleted through a separate connection, closed before the drop, so the board
        // still maps Button to a ref that no longer exists.
        ProjectDatabase other(board.project.path());
        other.exec(QStringLiteral("DELETE FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
    }
    // Nothing is written, but the second flag is set, as in the "Yes" case below, and the user is
    // told.
    QCOMPARE(board.drop(4, 2000), (DropOutcome{false, true, true}));
    QCOMPARE(board.dialogs().messages.size(), 1);
    QCOMPARE(board.dialogs().last().text, QStringLiteral("This KivCard has been deleted by another user."));
}

void TestDragDrop::dropOverAChangeSinceTheBoardShowedIt_data()
{
    QTest::addColumn<bool>("whileNoticeShown");
    QTest::addColumn<int>("answer");
    addBackendColumn();
    // backendRows yields each backend with a suffix that keeps the row names unique.
    for (const auto &[backend, suffix] : backendRows()) {
        QTest::addRow("changed before the drop, Yes%s", suffix) << false << int(DialogAnswer::Yes) << backend;
        QTest::addRow("changed before the drop, No%s", suffix) << false << int(DialogAnswer::No) << backend;
        QTest::addRow("changed while the notice is open%s", suffix) << true << int(DialogAnswer::Yes) << backend;
    }
}

// The board showed the card in panel 2; Alice (her own connection) moves it
// to panel 12 and widens its times; the drop to panel 30 must not undo that.
// The user is told and may refresh; from the refreshed board the drop works
// from Alice's row.
void TestDragDrop::dropOverAChangeSinceTheBoardShowedIt()
{
    QFETCH(bool, whileNoticeShown);
    QFETCH(int, answer);
    KIVCARDS_FETCH_BACKEND(backend);
    Board board(backend);
    board.document().options.deduceDate = true;
    board.document().setPeriodView(PeriodView::Month);
    board.session().settings.timeBanding = true;
    const qint64 ref = board.addCard(Card);
    const QDate displayed(2008, 2, 12);  // panel 30 lies in the next month: a notice first
    // Banding is turned off only during the refresh and turned back on, so the drop itself is
    // time-banded; the lambda returns the button the refresh gave the card.
    auto showBoard = [&] {
        board.session().settings.timeBanding = false;
        BoardRefresher(board.project.context()).refresh(QDate(2008, 3, 1), 32, 30);
        board.session().settings.timeBanding = true;
        return board.document().placement.cardRefs.key(ref);
    };
    const int button = showBoard();
    QVERIFY(button > 0);
    // The board remembers the row version it showed, 0 for a new card.
    QCOMPARE(board.document().placement.cardVersions.value(button), 0);
    board.dialogs().clear();

    auto aliceMoves = [&] {
        ProjectDatabase alice(board.project.path());
        alice.exec(QStringLiteral("UPDATE tblKivCards SET Owning_Panel = 12, End_Time = '11:30:00' WHERE Kiv_Ref = ?"),
                   {ref});
    };
    // In one row Alice's update runs while the empty-titled next-month notice is open, after the
    // drop has started but before it writes; in the others it runs before the drop.
    if (whileNoticeShown)
        board.dialogs().whileShown = [&](const RecordedMessage &message) {
            if (message.title.isEmpty())
                aliceMoves();
        };
    else
        aliceMoves();
    // Ok answers the next-month notice; the second answer goes to the "KivCard Changed" question.
    board.dialogs().answers = {DialogAnswer::Ok, DialogAnswer(answer)};

    const DropOutcome outcome = DragDrop::applyDrop(board.project.context(), button, 30, 1500, displayed);

    // Nothing is written, and the second flag follows the user's choice to refresh.
    QCOMPARE(outcome, (DropOutcome{false, answer == int(DialogAnswer::Yes), true}));
    QCOMPARE(board.dialogs().titles(), (QStringList{QString(), QStringLiteral("KivCard Changed")}));
    QCOMPARE(board.dialogs().last().text,
             QStringLiteral("This KivCard has been changed by another user since your board showed it, so it has "
                            "not been moved.\r\nClick Yes to refresh the board and see their change, or No to "
                            "leave the board as it is."));
    QCOMPARE(board.dialogs().last().buttons, MessageButtons::YesNo);
    // Alice's panel and end time are still stored.
    QCOMPARE(board.row(ref).value("Owning_Panel").toInt(), 12);
    QCOMPARE(board.row(ref).value("End_Time").toString(), QStringLiteral("11:30:00"));

    // From the board as it is now, the drop moves Alice's card and keeps her
    // length of 2 1/2 hours.
    board.dialogs().clear();
    board.dialogs().whileShown = {};
    // After a fresh refresh the board holds her row version, so the same drop now goes through.
    const int shown = showBoard();
    QCOMPARE(DragDrop::applyDrop(board.project.context(), shown, 30, 1500, displayed), Moved);
    QCOMPARE(board.row(ref).value("Owning_Panel").toInt(), 30);
    const QTime start = QTime::fromString(board.row(ref).value("Start_Time").toString(), QStringLiteral("HH:mm:ss"));
    // Her times were 09:00 to 11:30, which is 150 minutes, and the re-timed card keeps that
    // length.
    QCOMPARE(start.secsTo(QTime::fromString(board.row(ref).value("End_Time").toString(), QStringLiteral("HH:mm:ss"))),
             150 * 60);
}

void TestDragDrop::dropOfACardOpenElsewhereMovesNothing_data() { addBothBackendRows(); }

// Bob has the card open in his editor (his own connection); Alice's drop is
// refused exactly as a save would be, and works once Bob has left the card.
void TestDragDrop::dropOfACardOpenElsewhereMovesNothing()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Board board(backend);
    board.session().userId = QStringLiteral("alice");
    const qint64 ref = board.addCard(Card);
    ProjectDatabase bob(board.project.path());
    // Bob's lock is taken on his own connection, under his name, for this card and day.
    CardLock::hold(bob, QStringLiteral("Bob"), ref, QDate(2008, 3, 12));

    const DropOutcome refused = board.drop(4, 2000);
    // The refusal writes nothing and sets only the last flag, and the message names the holder.
    QCOMPARE(refused, (DropOutcome{false, false, true}));
    QCOMPARE(board.dialogs().messages.size(), 1);
    QCOMPARE(board.dialogs().last().title, QString());
    QCOMPARE(board.dialogs().last().text,
             QStringLiteral("Bob has this KivCard open, try again later or ask the other user to exit"));
    const QSqlRecord unmoved = board.row(ref);
    QCOMPARE(unmoved.value("Owning_Panel").toInt(), 2);
    QCOMPARE(unmoved.value("Y_Coord").toDouble(), 1300.0);
    // Row_Version still 0 shows that no update reached the row.
    QCOMPARE(unmoved.value("Row_Version").toInt(), 0);

    // Alice's own open card never stops her.
    CardLock::release(bob, QStringLiteral("Bob"), QDate(2008, 3, 12));
    // The lock is held under "alice", the session's own user id, so it must not block her.
    CardLock::hold(board.project.db(), QStringLiteral("alice"), ref, QDate(2008, 3, 12));
    board.dialogs().clear();
    QCOMPARE(board.drop(4, 2000), Moved);
    QVERIFY(board.dialogs().messages.isEmpty());
    QCOMPARE(board.row(ref).value("Owning_Panel").toInt(), 4);
}

void TestDragDrop::dropAsksBeforeItLocksTheProject_data() { addBothBackendRows(); }

void TestDragDrop::dropAsksBeforeItLocksTheProject()
{
    // The "next month" message is shown before the drop takes the project's
    // write lock: another user saves while it is open, and both changes
    // stay.
    KIVCARDS_FETCH_BACKEND(backend);
    Board board(backend);
    board.document().options.deduceDate = true;
    board.document().setPeriodView(PeriodView::Month);
    const qint64 ref = board.addCard(Card);
    // A second card that only Marion's write touches.
    const qint64 theirs = board.project.addCard({{"Kiv3", "theirs"}});
    bool theySaved = false;
    board.dialogs().whileShown = [&](const RecordedMessage &) {
        ProjectDatabase marion(board.project.path());
        try {
            Transaction transaction(marion);
            marion.exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'Marion was here' WHERE Kiv_Ref = ?"), {theirs});
            transaction.commit();
            theySaved = true;
        } catch (const KivError &) {
        }
    };

    // The drop to panel 30 from February moves the card without a deduced date, after the notice.
    QCOMPARE(board.drop(30, 1500, QDate(2008, 2, 12)), Moved);

    QCOMPARE(board.dialogs().titles(), QStringList{QString()});
    QCOMPARE(board.dialogs().last().text,
             QStringLiteral("This moves into the next month, the DATE will NOT be DEDUCED"));
    QVERIFY(theySaved);
    QCOMPARE(board.row(ref).value("Owning_Panel").toInt(), 30);
    QCOMPARE(board.row(ref).value("Kiv_Start").toString(), QStringLiteral("2008-03-01"));
    // Both Marion's change and the moved card are kept.
    QCOMPARE(board.row(qint32(theirs)).value("Kiv3").toString(), QStringLiteral("Marion was here"));
}

KIVCARDS_TEST_MAIN(TestDragDrop)
#include "tst_dragdrop.moc"
