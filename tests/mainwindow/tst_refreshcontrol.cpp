// The board's timed refresh: tick counting, the pauses (nested, and the one
// kept until the user is back at the board), the refresh button, the skip of an unchanged project, the
// reminder across ticks, and the refresh interval dialog.
#include "support/testmain.h"
#include "mainwindow/refreshcontrol.h"

#include "board/boardrefresh.h"
#include "board/commandrunner.h"
#include "mainwindow/refreshintervaldialog.h"
#include "store/orgsettings.h"
#include "store/userview.h"
#include "support/recordingboard.h"
#include "support/testproject.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Tests the timer-driven board reload: the pure tick rule in RefreshTicker, the RefreshControl
// that owns the timer, button and pauses, and the interval rules and dialog that set the interval.
// The Refresh fixture wires a RefreshControl to a real TestProject, a QTimer, a QPushButton and a
// reload callback that counts its calls; the RecordingBoard shares the control's pauses, so
// CommandRunner and the dialog pause and refresh that same control. Tests drive tick(),
// backAtBoard() and pauses, then check the timer, the button text and tool tip, the reload count
// and the messages the project records. The metatype declaration lets AfterCommand be a QTest data
// column.
Q_DECLARE_METATYPE(AfterCommand)

namespace {

// A refresh control on a real project with a board reload that counts.
class Refresh {
public:
    explicit Refresh(qint32 interval = 45000)
    {
        document().options.refreshInterval = interval;
        // The reload callback counts every call in reloads and returns reloadSucceeds, so a test
        // can make a reload fail by clearing that flag; failed attempts still count.
        control = std::make_unique<RefreshControl>(project.context(), timer, button, [this] {
            ++reloads;
            return reloadSucceeds;
        });
        // The board's refresh goes to the control and the board uses the control's pauses, so
        // commands run through the board pause and refresh this same control.
        board.onRefresh = [this] { return control->refreshBoard(); };
        board.usePauses(control->pauses());
    }

    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }
    QList<RecordedMessage> &messages() { return project.dialogs.messages; }
    // An invalid QVariant here means nothing was ever written to that column, which several tests
    // use to show that a change stayed in memory.
    QVariant storedInterval()
    {
        return project.db().scalar(QStringLiteral("SELECT Time_banding_units FROM tblOrg WHERE System_name = ?"),
                                   {QStringLiteral("zzzzzztester")});
    }

    TestProject project;
    QTimer timer;
    QPushButton button{QStringLiteral("Refresh Off")};
    std::unique_ptr<RefreshControl> control;
    RecordingBoard board;  // the main window's part, around the control
    // Counts calls to the reload callback, successful or not.
    int reloads = 0;
    bool reloadSucceeds = true;
};

// Another user's connection to the same project file.
void otherUserAddsACard(const QString &path)
{
    // A second connection on the same file, so the commit is seen as a change made outside this
    // program's own session.
    ProjectDatabase other(path);
    Transaction transaction(other);
    other.exec(QStringLiteral("INSERT INTO tblKivCards (Kiv_Start, Kiv_End, Owning_Panel, Kiv3) VALUES (?, ?, ?, ?)"),
               {QStringLiteral("2024-03-13"), QStringLiteral("2024-03-13"), 2, QStringLiteral("from marion")});
    transaction.commit();
}

}  // namespace

// Each slot ending in _data feeds its rows to the slot of the same name; the groups cover ticks,
// pauses and the button, the skip of an unchanged project, and the interval dialog.
class TestRefreshControl : public QObject {
    Q_OBJECT
private slots:
    void tickCounting_data();
    void tickCounting();
    void shortenedIntervalStillRefreshes();
    void ticksDriveTheTimerAndTheBoard();
    void tickWithRefreshOffStopsTheTimer();

    void suspendAndResume();
    void nestedPausesResumeWhenTheLastEnds_data();
    void nestedPausesResumeWhenTheLastEnds();
    void commandPauseOutlivesTheCommandUntilBack_data();
    void commandPauseOutlivesTheCommandUntilBack();
    void pauseOutlivingTheControlEndsQuietly();
    void dialogSuspendsWhileOpen();
    void buttonSwitchesOffAndOnAgain_data();
    void buttonSwitchesOffAndOnAgain();
    void buttonWithoutAnIntervalWarns();

    void unchangedProjectIsNotReloaded();
    void ownChangesNeedTheExplicitRefresh();
    void reminderReloadsAnUnchangedProject();
    void boardChangeReloadsAnUnchangedProject_data();
    void boardChangeReloadsAnUnchangedProject();

    void intervalKeys_data();
    void intervalKeys();
    void intervalLengthChecks_data();
    void intervalLengthChecks();
    void dialogRejectsLettersAndEscapeRestores();
    void dialogHoldsFiveDigitsInTheBoxButNotCancel();
    void dialogStoresTheInterval_data();
    void dialogStoresTheInterval();
    void dialogOkWithAnEmptyBoxByMouse();
};

// Intervals up to 60 s run the timer at the interval itself and every tick reloads; longer ones
// drop the timer to 1000 ms and reload once per interval/1000 ticks, e.g. 90000 reloads on tick 90
// and 180, but 269 ticks still give 2 because the third comes at 270.
void TestRefreshControl::tickCounting_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("reloads");
    QTest::addColumn<int>("timerInterval");

    QTest::newRow("45 s: every tick reloads") << 45000 << 3 << 3 << 45000;
    QTest::newRow("60 s: still on the timer itself") << 60000 << 2 << 2 << 60000;
    QTest::newRow("61 s: counted, 60 ticks") << 61000 << 60 << 0 << 1000;
    QTest::newRow("61 s: counted, 61 ticks") << 61000 << 61 << 1 << 1000;
    QTest::newRow("90 s: 89 ticks") << 90000 << 89 << 0 << 1000;
    QTest::newRow("90 s: 90 ticks") << 90000 << 90 << 1 << 1000;
    QTest::newRow("90 s: 180 ticks") << 90000 << 180 << 2 << 1000;
    QTest::newRow("90 s: 269 ticks") << 90000 << 269 << 2 << 1000;
}

// Runs the ticker alone, with no timer or project, summing the reloads and keeping the timer
// interval of the last step.
void TestRefreshControl::tickCounting()
{
    QFETCH(int, interval);
    QFETCH(int, ticks);
    QFETCH(int, reloads);
    QFETCH(int, timerInterval);

    RefreshTicker ticker;
    int done = 0;
    int lastInterval = 0;
    for (int i = 0; i < ticks; ++i) {
        const RefreshTicker::Step step = ticker.tick(interval);
        done += step.reload ? 1 : 0;
        lastInterval = step.timerInterval;
    }
    QCOMPARE(done, reloads);
    QCOMPARE(lastInterval, timerInterval);
}

// Under 120 s the count of 100 is below the 120 ticks needed; at 90 s the count is already past
// 90, so the next tick reloads rather than waiting for an exact match, and the count restarts at
// 0.
void TestRefreshControl::shortenedIntervalStillRefreshes()
{
    RefreshTicker ticker;
    for (int i = 0; i < 100; ++i)
        QVERIFY(!ticker.tick(120000).reload);
    // The interval drops to 90 s while the count stands at 100.
    QVERIFY(ticker.tick(90000).reload);
    QCOMPARE(ticker.count(), 0);
}

void TestRefreshControl::ticksDriveTheTimerAndTheBoard()
{
    // The first tick runs after one second whatever the interval; only after it does the timer
    // move to the 45 s interval.
    Refresh refresh(45000);
    refresh.control->backAtBoard();
    QCOMPARE(refresh.timer.interval(), 1000);  // the first tick comes after a second
    QVERIFY(refresh.timer.isActive());

    refresh.control->tick();
    QCOMPARE(refresh.timer.interval(), 45000);
    QCOMPARE(refresh.reloads, 1);
    QCOMPARE(refresh.button.text(), QStringLiteral("Refresh On"));

    // At 90 s the control counts ticks on a 1000 ms timer: 89 ticks leave no reload and the count
    // at 89, the 90th reloads and resets the count.
    Refresh counted(90000);
    counted.control->backAtBoard();
    for (int i = 0; i < 89; ++i)
        counted.control->tick();
    QCOMPARE(counted.reloads, 0);
    QCOMPARE(counted.control->tickCount(), 89);
    QCOMPARE(counted.timer.interval(), 1000);
    counted.control->tick();
    QCOMPARE(counted.reloads, 1);
    QCOMPARE(counted.control->tickCount(), 0);
}

void TestRefreshControl::tickWithRefreshOffStopsTheTimer()
{
    // With the interval at 0 a tick switches off a timer that is already running, and does not
    // reload.
    Refresh refresh(0);
    refresh.timer.start(1000);
    refresh.control->tick();
    QVERIFY(!refresh.timer.isActive());
    QCOMPARE(refresh.reloads, 0);
}

void TestRefreshControl::suspendAndResume()
{
    Refresh refresh(45000);
    // A timer interval other than 1000 beforehand shows that backAtBoard itself sets the
    // one-second first tick.
    refresh.timer.setInterval(200);
    refresh.control->backAtBoard();
    QVERIFY(refresh.timer.isActive());
    QCOMPARE(refresh.timer.interval(), 1000);
    QVERIFY(!refresh.control->isPaused());
    QCOMPARE(refresh.button.text(), QStringLiteral("Refresh On"));

    // The pause kept until the user is back at the board stops the timer and marks the button with
    // the menu tool tip.
    refresh.control->pauseUntilBack();
    QVERIFY(!refresh.timer.isActive());
    QVERIFY(refresh.control->isPaused());
    QCOMPARE(refresh.button.text(), QStringLiteral("Refresh Off"));
    QCOMPARE(refresh.button.toolTip(), QStringLiteral("Refresh switched off during Menu Options"));

    // Resuming keeps the tool tip; with the interval at 0 the timer stays off.
    refresh.document().options.refreshInterval = 0;
    refresh.control->backAtBoard();
    QVERIFY(!refresh.timer.isActive());
    QVERIFY(!refresh.control->isPaused());
    QCOMPARE(refresh.button.text(), QStringLiteral("Refresh Off"));
    QCOMPARE(refresh.button.toolTip(), QStringLiteral("Refresh switched off during Menu Options"));
}

// Two pauses, and the pause kept until the user is back at the board, end in
// every order: the timer runs again only when none is left.
void TestRefreshControl::nestedPausesResumeWhenTheLastEnds_data()
{
    // Each entry ends one pause; "back" ends the pause taken by pauseUntilBack.
    QTest::addColumn<QStringList>("endings");  // "outer", "inner" or "back", in the order they happen
    QTest::newRow("inner first") << QStringList{"inner", "outer"};
    QTest::newRow("outer first") << QStringList{"outer", "inner"};
    QTest::newRow("back while both live") << QStringList{"back", "inner", "outer"};
    QTest::newRow("back between") << QStringList{"inner", "back", "outer"};
    QTest::newRow("back last") << QStringList{"outer", "inner", "back"};
}

void TestRefreshControl::nestedPausesResumeWhenTheLastEnds()
{
    QFETCH(QStringList, endings);
    Refresh refresh(45000);
    refresh.control->backAtBoard();
    QVERIFY(refresh.timer.isActive());

    // A dialog's pause, the card editor's over it, and a menu's pause kept
    // until the user is back at the board (ended by "back" in the table;
    // taken only when the table ends it).
    RefreshPause outer = refresh.control->pause();
    RefreshPause inner = refresh.control->pause();
    if (endings.contains(QStringLiteral("back")))
        refresh.control->pauseUntilBack();
    QVERIFY(!refresh.timer.isActive());
    QCOMPARE(refresh.button.text(), QStringLiteral("Refresh Off"));

    // After every ending but the last the refresh stays paused with the timer stopped and the
    // button off; the last one turns all three back on.
    for (qsizetype i = 0; i < endings.size(); ++i) {
        const QString &ending = endings.at(i);
        if (ending == QLatin1String("outer"))
            outer.end();
        else if (ending == QLatin1String("inner"))
            inner.end();
        else
            refresh.control->backAtBoard();
        const bool last = i == endings.size() - 1;
        QCOMPARE(refresh.control->isPaused(), !last);
        QCOMPARE(refresh.timer.isActive(), last);
        QCOMPARE(refresh.button.text(), last ? QStringLiteral("Refresh On") : QStringLiteral("Refresh Off"));
    }
    // Ending the pauses only restarts the timer; none of them reloads the board.
    QCOMPARE(refresh.reloads, 0);
    // An ended pause ends once: ending it again (or destroying it) changes nothing.
    outer.end();
    QVERIFY(refresh.timer.isActive());

    // A pause moved into another keeps the refresh off until the one holding it ends.
    RefreshPause first = refresh.control->pause();
    RefreshPause held = std::move(first);
    QVERIFY(!first.isActive());
    QVERIFY(refresh.control->isPaused());
    // The count of 1 shows the pause held before this assignment was released, so only the new one
    // is left.
    held = refresh.control->pause();  // the old pause ends after the new one began
    QVERIFY(!refresh.timer.isActive());
    QCOMPARE(refresh.control->pauses().count(), 1);
    held.end();
    QVERIFY(refresh.timer.isActive());
}

// A command's pause outlives the command when its step does not bring the
// user back (Refresh, Nothing, an error): the refresh stays off until the
// board's focus box takes the focus again. Inside a dialog's pause even the
// user's return leaves it off until the dialog closes.
void TestRefreshControl::commandPauseOutlivesTheCommandUntilBack_data()
{
    // offAfterwards says whether the pause taken for the command is still in force once run()
    // returns.
    QTest::addColumn<AfterCommand>("after");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("offAfterwards");
    QTest::newRow("refresh and resume") << AfterCommand::RefreshAndResume << false << false;
    QTest::newRow("resume") << AfterCommand::Resume << false << false;
    QTest::newRow("refresh") << AfterCommand::Refresh << false << true;
    QTest::newRow("nothing") << AfterCommand::Nothing << false << true;
    QTest::newRow("error") << AfterCommand::RefreshAndResume << true << true;
}

void TestRefreshControl::commandPauseOutlivesTheCommandUntilBack()
{
    QFETCH(AfterCommand, after);
    QFETCH(bool, fails);
    QFETCH(bool, offAfterwards);
    Refresh refresh(45000);
    refresh.control->backAtBoard();
    QVERIFY(refresh.timer.isActive());

    bool pausedInside = false;
    // run() pauses the control around the body; the body records whether the pause and the stopped
    // timer were in force while it ran, and throws to stand for a failing command.
    const bool ran = CommandRunner(refresh.project.context(), refresh.board).run(QStringLiteral("Count Click"), [&] {
        pausedInside = refresh.control->isPaused() && !refresh.timer.isActive();
        if (fails)
            throw KivError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("KivCards"));
    }, after);
    // A throwing body makes run() return false and record one message; the pause is then left
    // until the user is back.
    QCOMPARE(ran, !fails);
    QVERIFY(pausedInside);
    QCOMPARE(refresh.control->isPaused(), offAfterwards);
    QCOMPARE(refresh.timer.isActive(), !offAfterwards);
    QCOMPARE(refresh.messages().size(), fails ? 1 : 0);

    // The user back at the board ends what the command left.
    refresh.control->backAtBoard();
    QVERIFY(!refresh.control->isPaused());
    QVERIFY(refresh.timer.isActive());

    // A command run inside another that brings the user back (Save As inside
    // Compact) cannot start the refresh under the outer one.
    CommandRunner(refresh.project.context(), refresh.board).run(QStringLiteral("Compact Errors"), [&] {
        CommandRunner(refresh.project.context(), refresh.board).run(QStringLiteral("Save The Project"), [] {},
                                                                     AfterCommand::Resume);
        QVERIFY(refresh.control->isPaused());
        QVERIFY(!refresh.timer.isActive());
    }, after);
    refresh.control->backAtBoard();
    QVERIFY(refresh.timer.isActive());

    // Under a dialog's pause the command's end and the user's return leave
    // the refresh off; the dialog's close brings it back.
    RefreshPause dialog = refresh.control->pause();
    // The dialog's pause outlives both the command's pause and backAtBoard, so only dialog.end()
    // restarts the timer.
    CommandRunner(refresh.project.context(), refresh.board).run(QStringLiteral("Count Click"), [] {}, after);
    refresh.control->backAtBoard();
    QVERIFY(refresh.control->isPaused());
    QVERIFY(!refresh.timer.isActive());
    dialog.end();
    QVERIFY(refresh.timer.isActive());
}

void TestRefreshControl::pauseOutlivingTheControlEndsQuietly()
{
    // Declared outside the block so the pause outlives the fixture and its control; it is empty
    // until the assignment inside the block.
    RefreshPause left;
    {
        Refresh refresh(45000);
        refresh.control->backAtBoard();
        left = refresh.control->pause();
        refresh.control->pauseUntilBack();
        QVERIFY(!refresh.timer.isActive());
    }
    QVERIFY(left.isActive());
    left.end();  // the control and its timer are gone: nothing is told
    QVERIFY(!left.isActive());
}

void TestRefreshControl::dialogSuspendsWhileOpen()
{
    Refresh refresh(45000);
    refresh.control->backAtBoard();
    QDialog dialog;
    // The pause is tied to the dialog's lifetime on screen: showing it stops the timer and closing
    // it resumes.
    refresh.control->pauseWhileOpen(dialog);
    dialog.show();
    QVERIFY(!refresh.timer.isActive());
    QVERIFY(refresh.control->isPaused());
    dialog.close();
    QVERIFY(refresh.timer.isActive());
    QVERIFY(!refresh.control->isPaused());
}

void TestRefreshControl::buttonSwitchesOffAndOnAgain_data()
{
    QTest::addColumn<bool>("remindMe");
    QTest::newRow("without reminders") << false;
    QTest::newRow("with reminders") << true;
}

// The button toggles refresh for this run: switching off sets the document's interval to 0 and
// keeps the old one in savedInterval, which the second click restores.
void TestRefreshControl::buttonSwitchesOffAndOnAgain()
{
    QFETCH(bool, remindMe);
    Refresh refresh(45000);
    refresh.document().options.remindMe = remindMe;
    refresh.control->backAtBoard();
    QVERIFY(refresh.button.isEnabled());

    refresh.button.click();
    QVERIFY(!refresh.timer.isActive());
    QCOMPARE(refresh.document().options.refreshInterval, 0);
    QCOMPARE(refresh.control->savedInterval(), 45000);
    QCOMPARE(refresh.button.text(), QStringLiteral("Refresh Off"));
    QCOMPARE(refresh.button.toolTip(), QStringLiteral("Refresh Suspended"));
    QCOMPARE(refresh.reloads, 0);
    // The reminder warning appears only when the reminder is on, as an information message.
    if (remindMe) {
        QCOMPARE(refresh.messages().size(), 1);
        QCOMPARE(refresh.project.dialogs.last().title, QStringLiteral("Refresh Set to zero"));
        QCOMPARE(refresh.project.dialogs.last().text,
                 QStringLiteral("Warning, setting Refresh off will affect your Reminder!"));
        QCOMPARE(refresh.project.dialogs.last().icon, MessageIcon::Information);
    } else {
        QVERIFY(refresh.messages().isEmpty());
    }
    // Switching refresh off is for this run only: nothing is stored.
    QVERIFY(!refresh.storedInterval().isValid());

    refresh.messages().clear();
    // Switching back on reloads once at once and shows the restored interval in seconds, 45000 /
    // 1000 = 45, in the tool tip.
    refresh.button.click();
    QCOMPARE(refresh.reloads, 1);
    QCOMPARE(refresh.document().options.refreshInterval, 45000);
    QVERIFY(refresh.timer.isActive());
    QCOMPARE(refresh.button.text(), QStringLiteral("Refresh On"));
    QCOMPARE(refresh.button.toolTip(), QStringLiteral("Refresh Started every 45 seconds"));
    QVERIFY(refresh.messages().isEmpty());
    QVERIFY(refresh.button.isEnabled());
}

void TestRefreshControl::buttonWithoutAnIntervalWarns()
{
    // With no interval and nothing saved, a click still reloads once but warns and leaves the
    // timer off.
    Refresh refresh(0);
    refresh.button.click();
    QCOMPARE(refresh.reloads, 1);
    QCOMPARE(refresh.button.toolTip(), QStringLiteral("Refresh Started every 0 seconds"));
    QCOMPARE(refresh.messages().size(), 1);
    QCOMPARE(refresh.project.dialogs.last().title, QStringLiteral("Refresh Rate"));
    QCOMPARE(refresh.project.dialogs.last().text,
             QStringLiteral("Warning your current Refresh is O seconds AND not set"));
    QVERIFY(!refresh.timer.isActive());
}

void TestRefreshControl::unchangedProjectIsNotReloaded()
{
    // At 30 s each tick may reload; the first always does, and later ticks on an unchanged project
    // are skipped and counted in skippedReloads.
    Refresh refresh(30000);
    refresh.control->tick();
    QCOMPARE(refresh.reloads, 1);
    refresh.control->tick();
    refresh.control->tick();
    QCOMPARE(refresh.reloads, 1);
    QCOMPARE(refresh.control->skippedReloads(), 2);

    // Another user commits: the next tick reloads, the one after does not.
    otherUserAddsACard(refresh.project.path());
    // The commit from the other connection makes just the next tick reload; the one after it is
    // skipped again.
    refresh.control->tick();
    QCOMPARE(refresh.reloads, 2);
    refresh.control->tick();
    QCOMPARE(refresh.reloads, 2);

    // A new connection (after an error report or another project) reloads.
    refresh.project.db().replace();
    refresh.control->tick();
    QCOMPARE(refresh.reloads, 3);

    // A failed reload is tried again at the next tick.
    refresh.reloadSucceeds = false;
    otherUserAddsACard(refresh.project.path());
    refresh.control->tick();
    refresh.reloadSucceeds = true;
    refresh.control->tick();
    // The failed attempt and its retry both call the callback, so the count goes from 3 to 5;
    // after the retry succeeds the project counts as unchanged again.
    QCOMPARE(refresh.reloads, 5);
    refresh.control->tick();
    QCOMPARE(refresh.reloads, 5);

    // Assist mode always asks.
    refresh.session().assistMode = true;
    refresh.control->tick();
    QCOMPARE(refresh.reloads, 6);
}

void TestRefreshControl::boardChangeReloadsAnUnchangedProject_data()
{
    QTest::addColumn<QString>("change");
    // Setting the same date or view emits no changed() signal and leaves ticks skipping; the flip
    // sets two fields, giving two signals but still one reload.
    QTest::addColumn<int>("changes");  // changed() signals
    QTest::addColumn<int>("reloads");  // after the next tick

    QTest::newRow("another date") << "date" << 1 << 2;
    QTest::newRow("the same date") << "same date" << 0 << 1;
    QTest::newRow("a period view") << "period" << 1 << 2;
    QTest::newRow("a date view") << "date view" << 1 << 2;
    QTest::newRow("the date view it has") << "same date view" << 0 << 1;
    QTest::newRow("re-analysis") << "flip" << 2 << 2;
    // The view options come with their command's own refresh.
    QTest::newRow("a view option") << "option" << 0 << 1;
}

// Once the board is to show another date or view, the next tick reloads it
// even though the project file has not changed; then ticks skip again.
void TestRefreshControl::boardChangeReloadsAnUnchangedProject()
{
    QFETCH(QString, change);
    QFETCH(int, changes);
    QFETCH(int, reloads);
    Refresh refresh(30000);
    BoardDocument &document = refresh.document();
    // Date and view are set before the first tick, so that reload takes them in and the second
    // tick is skipped, leaving one reload before the change.
    document.setDisplayedDate(QDate(2024, 3, 13));
    document.setDateView(DateView::Equal);
    refresh.control->tick();
    refresh.control->tick();
    QCOMPARE(refresh.reloads, 1);
    QSignalSpy changed(&document, &BoardDocument::changed);

    if (change == QLatin1String("date"))
        document.setDisplayedDate(QDate(2024, 3, 14));
    else if (change == QLatin1String("same date"))
        document.setDisplayedDate(QDate(2024, 3, 13));
    else if (change == QLatin1String("period"))
        document.setPeriodView(PeriodView::Week);
    else if (change == QLatin1String("date view"))
        document.setDateView(DateView::AndFuture);
    else if (change == QLatin1String("same date view"))
        document.setDateView(DateView::Equal);
    else if (change == QLatin1String("flip")) {
        document.setFlipField(QStringLiteral("Kiv4"));
        document.setFlipMode(true);
    } else
        document.options.showCount = true;
    QCOMPARE(changed.size(), changes);

    // The tick after the change reloads only when a change was signalled; the next tick is skipped
    // again in every row.
    refresh.control->tick();
    QCOMPARE(refresh.reloads, reloads);
    refresh.control->tick();
    QCOMPARE(refresh.reloads, reloads);
}

void TestRefreshControl::ownChangesNeedTheExplicitRefresh()
{
    Refresh refresh(30000);
    refresh.control->tick();
    QCOMPARE(refresh.reloads, 1);

    // This program's own write does not move the counter ...
    refresh.project.addCard({{"Kiv_Start", "2024-03-13"}, {"Owning_Panel", 1}});
    refresh.control->tick();
    QCOMPARE(refresh.reloads, 1);
    // ... so the command that made it refreshes explicitly, which always reloads.
    QVERIFY(refresh.control->refreshBoard());
    QCOMPARE(refresh.reloads, 2);
    refresh.control->tick();
    QCOMPARE(refresh.reloads, 2);
}

void TestRefreshControl::reminderReloadsAnUnchangedProject()
{
    // A card of today at 10:00 and a five-minute refresh, counted in ticks.
    TestProject project;
    // The org settings are loaded so the refresher works with the project's stored options; the
    // date, the view and the card's times decide whether the card is due.
    ProjectSettings &settings = project.session().settings;
    BoardDocument &document = project.document();
    OrgSettingsStore::loadInto(project.db(), settings);
    settings.useDate = true;
    document.setDateView(DateView::Equal);
    document.options.remindMe = true;
    document.options.refreshInterval = 300000;
    const QDate today(2024, 3, 13);
    project.addCard({{"Kiv_Start", "2024-03-13"}, {"Kiv_End", "2024-03-13"}, {"Owning_Panel", 1},
                     {"Start_Time", "10:00:00"}, {"End_Time", "11:00:00"}});

    QDateTime now;
    // A fixed clock makes the refresher's idea of now, and so whether the card is due, depend only
    // on the time each step sets.
    BoardRefresher refresher(project.context());
    refresher.setClock([&now] { return now; });
    bool due = false;
    int reloads = 0;
    QTimer timer;
    QPushButton button;
    // Each reload runs a real board refresh for today and records whether the first card shown is
    // marked due.
    RefreshControl control(project.context(), timer, button, [&] {
        const RefreshOutcome outcome = refresher.refresh(today, 8, 30);
        due = !outcome.contents.cards.isEmpty() && outcome.contents.cards.first().due;
        ++reloads;
        return true;
    });
    // 300 ticks on a 1000 ms timer make one 300000 ms interval, so each call gives the control one
    // chance to reload at the time it set.
    const auto fiveMinutesOfTicks = [&](QTime at) {
        now = QDateTime(today, at);
        for (int i = 0; i < 300; ++i)
            control.tick();
    };

    // The first call reloads because the first tick always does; at 9:54:30 the 10:00 card is not
    // yet due.
    fiveMinutesOfTicks(QTime(9, 54, 30));
    QCOMPARE(reloads, 1);
    QVERIFY(!due);
    // At 9:59:30 the card is due: the reminder reloads the unchanged project, beeps once and shows
    // a message.
    fiveMinutesOfTicks(QTime(9, 59, 30));
    QCOMPARE(reloads, 2);
    QVERIFY(due);
    QCOMPARE(project.dialogs.beeps, 1);
    QCOMPARE(project.dialogs.last().text.isEmpty(), false);
    // At 10:04:30 the reminder still reloads the unchanged project, and the card is no longer due.
    fiveMinutesOfTicks(QTime(10, 4, 30));
    QCOMPARE(reloads, 3);
    QVERIFY(!due);

    // Without the reminder the same unchanged project is left alone.
    document.options.remindMe = false;
    fiveMinutesOfTicks(QTime(10, 9, 30));
    fiveMinutesOfTicks(QTime(10, 14, 30));
    QCOMPARE(reloads, 3);
    QCOMPARE(control.skippedReloads(), 2);
}

void TestRefreshControl::intervalKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("action");

    using A = RefreshIntervalRules::KeyAction;
    QTest::newRow("digit") << int(Qt::Key_7) << "7" << int(A::Accept);
    QTest::newRow("zero") << int(Qt::Key_0) << "0" << int(A::Accept);
    QTest::newRow("letter") << int(Qt::Key_A) << "a" << int(A::Reject);
    QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << int(A::Reject);
    QTest::newRow("space") << int(Qt::Key_Space) << " " << int(A::Reject);
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << int(A::Accept);
    QTest::newRow("arrow") << int(Qt::Key_Left) << "" << int(A::Accept);
    QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << int(A::MoveNext);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << "\r" << int(A::MoveNext);
    QTest::newRow("escape") << int(Qt::Key_Escape) << "\x1b" << int(A::RestoreValue);
}

void TestRefreshControl::intervalKeys()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, action);
    QCOMPARE(int(RefreshIntervalRules::forKey(key, text)), action);
}

void TestRefreshControl::intervalLengthChecks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("interval");
    // Empty and five-digit text fail both checks; intervalFor still turns the seconds into
    // milliseconds, e.g. 12345 gives 12345000 and empty gives 0.
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("0") << "0" << true << 0;
    QTest::newRow("45") << "45" << true << 45000;
    QTest::newRow("9999") << "9999" << true << 9999000;
    QTest::newRow("five digits") << "12345" << false << 12345000;
}

void TestRefreshControl::intervalLengthChecks()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, interval);
    // Each check returns nothing when the text is accepted and a message when it is not, so
    // negating it gives the expected outcome.
    QCOMPARE(!RefreshIntervalRules::leavingCheck(text), accepted);
    QCOMPARE(!RefreshIntervalRules::okCheck(text), accepted);
    QCOMPARE(RefreshIntervalRules::intervalFor(text), interval);
    if (!accepted) {
        QCOMPARE(RefreshIntervalRules::leavingCheck(text)->title, QStringLiteral("KivCards Lite Refresh Interval"));
        QCOMPARE(RefreshIntervalRules::okCheck(text)->text,
                 QStringLiteral("Length must be between 1 and 4 characters,\r\n"
                                "you can set the value to 0 seconds, this sets refresh Off"));
    }
}

void TestRefreshControl::dialogRejectsLettersAndEscapeRestores()
{
    Refresh refresh(45000);
    QPointer<RefreshIntervalDialog> dialog = RefreshIntervalDialog::open(refresh.project.context(), refresh.board,
                                                                         nullptr);
    // The box opens with the current interval in seconds, selected and focused, so the first digit
    // typed replaces it.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Update Refresh Interval"));
    QLineEdit *box = dialog->secondsBox();
    QCOMPARE(box->text(), QStringLiteral("45"));
    QCOMPARE(box->selectedText(), QStringLiteral("45"));
    QVERIFY(box->hasFocus());

    // The 9 replaces the selected 45; the X is refused with a beep and a message with no title,
    // and the box keeps the 9.
    QTest::keyClicks(box, QStringLiteral("9"));
    QTest::keyClick(box, Qt::Key_X);
    QCOMPARE(box->text(), QStringLiteral("9"));
    QCOMPARE(refresh.project.dialogs.beeps, 1);
    QCOMPARE(refresh.messages().size(), 1);
    QCOMPARE(refresh.project.dialogs.last().title, QString());
    QCOMPARE(refresh.project.dialogs.last().text, QStringLiteral("You must supply Numbers"));

    QTest::keyClicks(box, QStringLiteral("0"));
    // Escape puts back the value the box opened with and keeps the dialog open and focused, with
    // no further message.
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(box->text(), QStringLiteral("45"));
    QVERIFY(box->hasFocus());
    QCOMPARE(refresh.messages().size(), 1);

    // The dialog deletes itself on closing, which the QPointer turning null shows; nothing is
    // stored and the interval is unchanged.
    dialog->reject();
    QTRY_VERIFY(!dialog);
    QVERIFY(!refresh.storedInterval().isValid());
    QCOMPARE(refresh.document().options.refreshInterval, 45000);
}

void TestRefreshControl::dialogHoldsFiveDigitsInTheBoxButNotCancel()
{
    Refresh refresh(45000);
    QPointer<RefreshIntervalDialog> dialog = RefreshIntervalDialog::open(refresh.project.context(), refresh.board,
                                                                         nullptr);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QLineEdit *box = dialog->secondsBox();
    // Typing is not cut off at four digits; the length is checked only when focus leaves the box
    // or OK is used.
    QTest::keyClicks(box, QStringLiteral("12345"));
    QCOMPARE(box->text(), QStringLiteral("12345"));

    // Tab leaves the box, so the leaving check shows its message and returns the focus to the box.
    QTest::keyClick(box, Qt::Key_Tab);
    QTRY_COMPARE(refresh.messages().size(), 1);
    QCOMPARE(refresh.project.dialogs.last().title, QStringLiteral("KivCards Lite Refresh Interval"));
    QCOMPARE(refresh.project.dialogs.last().text, QStringLiteral("Between 1 and 4 Characters are allowed"));
    QTRY_VERIFY(box->hasFocus());

    // Enter leaves the box too, and meets the same check.
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_COMPARE(refresh.messages().size(), 2);
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(dialog->isVisible());

    // Cancel is never held up by the check.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialog);
    QApplication::processEvents();
    QCOMPARE(refresh.messages().size(), 2);
    QVERIFY(!refresh.storedInterval().isValid());
    QCOMPARE(refresh.document().options.refreshInterval, 45000);
    QCOMPARE(refresh.reloads, 0);
}

void TestRefreshControl::dialogStoresTheInterval_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("remindMe");
    QTest::addColumn<int>("interval");
    // The titles of the messages recorded, in order; setting 0 warns about the rate, and with the
    // reminder on also about the reminder.
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("45 seconds") << "45" << true << 45000 << QStringList();
    QTest::newRow("90 seconds") << "90" << false << 90000 << QStringList();
    QTest::newRow("0: refresh off") << "0" << false << 0 << QStringList{"Refresh Rate"};
    QTest::newRow("0 with reminders") << "0" << true << 0 << QStringList{"Refresh Rate", "Refresh Set to zero"};
}

void TestRefreshControl::dialogStoresTheInterval()
{
    QFETCH(QString, typed);
    QFETCH(bool, remindMe);
    QFETCH(int, interval);
    QFETCH(QStringList, titles);

    Refresh refresh(30000);
    refresh.document().options.remindMe = remindMe;
    // The pause is taken before the dialog opens, so the end of the test shows that storing the
    // interval also ends it.
    refresh.control->pauseUntilBack();
    QPointer<RefreshIntervalDialog> dialog = RefreshIntervalDialog::open(refresh.project.context(), refresh.board,
                                                                         nullptr);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTest::keyClicks(dialog->secondsBox(), typed);
    // Enter in the box passes the check and moves the focus to OK; Enter on OK stores the interval
    // and closes the dialog.
    QTest::keyClick(dialog->secondsBox(), Qt::Key_Return);
    QTRY_VERIFY(dialog->okButton()->hasFocus());
    QTest::keyClick(dialog->okButton(), Qt::Key_Return);
    QTRY_VERIFY(!dialog);

    // The interval reaches both the document and the database, the board reloads once, and the
    // timer runs only for a non-zero interval.
    QCOMPARE(refresh.document().options.refreshInterval, interval);
    QCOMPARE(refresh.storedInterval().toInt(), interval);
    QCOMPARE(refresh.reloads, 1);
    QCOMPARE(refresh.project.dialogs.titles(), titles);
    QCOMPARE(refresh.timer.isActive(), interval > 0);
    QVERIFY(!refresh.control->isPaused());

    // The view row keeps the rest of the user's view.
    refresh.document().setPeriodView(PeriodView::Week);
    UserView::saveUserView(refresh.project.db(), refresh.session().userId, refresh.document());
    BoardDocument reread;
    UserView::restoreViewRow(refresh.project.db(), QStringLiteral("tester"), reread);
    QCOMPARE(reread.options.refreshInterval, interval);
    QCOMPARE(reread.periodView(), PeriodView::Week);
}

void TestRefreshControl::dialogOkWithAnEmptyBoxByMouse()
{
    Refresh refresh(45000);
    QPointer<RefreshIntervalDialog> dialog = RefreshIntervalDialog::open(refresh.project.context(), refresh.board,
                                                                         nullptr);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // The box opens with 45 selected, so Backspace empties it.
    QTest::keyClick(dialog->secondsBox(), Qt::Key_Backspace);
    QCOMPARE(dialog->secondsBox()->text(), QString());

    // OK with an empty box fails the OK check: one message, the dialog stays open, the focus
    // returns to the box and nothing is stored.
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(refresh.project.dialogs.titles(), QStringList{"KivCards Lite Refresh Interval"});
    QVERIFY(refresh.project.dialogs.last().text.startsWith(QStringLiteral("Length must be between 1 and 4")));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->secondsBox()->hasFocus());
    QVERIFY(!refresh.storedInterval().isValid());
    // Closes the dialog the test left open.
    dialog->reject();
}

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
KIVCARDS_TEST_MAIN(TestRefreshControl)
#include "tst_refreshcontrol.moc"
