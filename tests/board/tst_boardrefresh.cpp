/*
 * Tests BoardRefresher, SlotCalculation and BoardRows against a test project whose dialogs record
 * every message, beep and answer rather than showing them. The Board helper loads the organisation
 * settings, overrides a few of them, fixes the clock and adds cards through column maps. Each test
 * refreshes for the fixed displayed date, then checks the RefreshOutcome (placed cards, captions,
 * tool tip), the recorded messages in order, the per-user registry values and the document's
 * placement state. Several tests also check that boardBusy is false once a refresh or calculation
 * has ended, whether or not it failed.
 */
#include "support/testmain.h"
#include "board/boardrefresh.h"
#include "board/periods.h"
#include "board/slotcalculation.h"
#include "store/orgsettings.h"
#include "store/projectdatabase.h"
#include "support/testproject.h"

#include <QtTest>

namespace {

// Displayed and Day are the same date in two forms: cards get Day as both start and end, so under
// DateView::Equal they are exactly the cards selected for Displayed.
const QDate Displayed(2008, 3, 2);
const QString Day = QStringLiteral("2008-03-02");

// A project whose settings are in force as the board load leaves them:
// dates in use, date only, a 32-panel board.
class Board {
public:
    // The overrides come after loadInto so that they replace whatever the loaded settings hold: 32
    // panels at most, a slot spacing of 350, dates in use and an Equal date view.
    explicit Board(TestProject::Backend backend = TestProject::Backend::File) : project(backend)
    {
        OrgSettingsStore::loadInto(project.db(), session().settings);
        session().settings.panelsMax = 32;
        document().geometry.slotSpacing = 350;
        session().settings.useDate = true;
        document().setDateView(DateView::Equal);
        // The clock reads 09:58 on the displayed day, so a card starting at 09:58:30 is due within
        // the next minute and the reminder tests give the same result on every run.
        refresher.setClock([] { return QDateTime(Displayed, QTime(9, 58)); });
    }

    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }
    // The default columns give panel `panel` a card for Day; `more` is inserted afterwards, and
    // QVariantMap::insert replaces an existing key, so a caller can override Kiv_Start or
    // Owning_Panel. The returned reference is what tests compare with placement.cardRefs and with
    // captions.
    qint64 add(int panel, const QVariantMap &more = {})
    {
        QVariantMap columns{{"Kiv_Start", Day}, {"Kiv_End", Day}, {"Owning_Panel", panel}, {"Colour", 0xFFFF}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            columns.insert(it.key(), it.value());
        return project.addCard(columns);
    }
    // All the inserts share one transaction, committed at the end; each card gets a distinct Kiv3,
    // "card 1" up to "card N".
    void addMany(int count, int panel)
    {
        Transaction transaction(project.db());
        for (int i = 0; i < count; ++i)
            add(panel, {{"Kiv3", QStringLiteral("card %1").arg(i + 1)}});
        transaction.commit();
    }
    // By default 8 panels of 30 slots are shown, so a panel holding 32 cards overflows it.
    RefreshOutcome refresh(int panels = 8, int slotCount = 30) { return refresher.refresh(Displayed, panels, slotCount); }
    // Reads the value stored for the session's user under `key`; the tests expect an empty string
    // when nothing has been written.
    QString registry(const char *key) { return project.settings().user(session().userId, QString::fromLatin1(key)); }

    TestProject project;
    BoardRefresher refresher{project.context()};
};

// Builds the expected critical message text. For example, requirement(32, 2) asks for at least 32
// slots and 2 panels on the displayed date's short text.
QString requirement(int slotCount, int panels)
{
    return QStringLiteral("The display for ") + Periods::shortDateText(Displayed) + QStringLiteral(" requires at least ")
           + QString::number(slotCount) + QStringLiteral(" Slots and ") + QString::number(panels)
           + QStringLiteral(" Panels\r\n\r\nExit then Re Start with Assist Mode checked then\r\n\r\n"
                            "Adjust Your Values in Project Settings.");
}

}  // namespace

class TestBoardRefresh : public QObject {
    Q_OBJECT

private slots:
    void assistModeAnsweredNoLeavesTheBoard();
    void assistModeAnsweredYes();
    void refreshToolTip_data();
    void refreshToolTip();
    void emptySelection();
    void countsEveryRowWhenPlacementStops();
    void fullPanelAsksForMoreSlots();
    void slotCalculation_data();
    void slotCalculation();
    void slotCalculationFailureIsSaid();
    void remindersComeLast_data();
    void remindersComeLast();
    void theTimerSaysEachThingOnce();
    void asEnteredShowsTheReference();
    void oddTextIsShownAsTyped();
    void stickyPlacementFromTheProject();
    void timeBandErrorsGoToTheErrorReport();
    void errorsReleaseTheBoard();
};

// When Assist Mode is on and the answer is No, the refresh does nothing: no cards come back,
// Assist Mode stays on, the previous cardRefs ({101: 77}) are kept and the board is released.
// Exactly one critical Yes/No question is asked.
void TestBoardRefresh::assistModeAnsweredNoLeavesTheBoard()
{
    Board board;
    board.add(1);
    board.session().assistMode = true;
    board.document().placement.cardRefs = {{101, 77}};
    board.project.dialogs.answers = {DialogAnswer::No};

    const RefreshOutcome outcome = board.refresh();
    QVERIFY(!outcome.refreshed);
    QVERIFY(outcome.contents.cards.isEmpty());
    QVERIFY(board.session().assistMode);
    QVERIFY(!board.document().boardBusy);
    QCOMPARE(board.document().placement.cardRefs, (QHash<int, qint64>{{101, 77}}));
    QCOMPARE(board.project.dialogs.messages.size(), 1);
    const RecordedMessage &asked = board.project.dialogs.last();
    QCOMPARE(asked.title, QStringLiteral("Assist Mode"));
    QCOMPARE(asked.text, QStringLiteral("You are currently in Assist Mode - This will enable you to rectify some problems"
                                        "\r\nDo you want to show Cards now?"));
    QCOMPARE(asked.icon, MessageIcon::Critical);
    QCOMPARE(asked.buttons, MessageButtons::YesNo);
}

// Answering Yes turns Assist Mode off and places the single panel 1 card as button 101. Because
// the mode is now off, the second refresh asks nothing more.
void TestBoardRefresh::assistModeAnsweredYes()
{
    Board board;
    const qint64 ref = board.add(1);
    board.session().assistMode = true;
    board.project.dialogs.answers = {DialogAnswer::Yes};
    const RefreshOutcome outcome = board.refresh();
    QVERIFY(outcome.refreshed);
    QVERIFY(!board.session().assistMode);
    QCOMPARE(board.document().placement.cardRefs.value(101), ref);

    // Asked once only.
    board.refresh();
    QCOMPARE(board.project.dialogs.messages.size(), 1);
}

// The interval is in milliseconds and is shown in seconds (45000 gives 45 seconds); an interval of
// 0 reads "Refresh is off".
void TestBoardRefresh::refreshToolTip_data()
{
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("tip");
    QTest::newRow("off") << 0 << 0 << "0 KivCards Displayed, Refresh is off";
    QTest::newRow("every 45 seconds") << 3 << 45000 << "3 KivCards Displayed, Refresh every 45 seconds";
    QTest::newRow("every 90 seconds") << 1 << 90000 << "1 KivCards Displayed, Refresh every 90 seconds";
}

void TestBoardRefresh::refreshToolTip()
{
    QFETCH(int, cards);
    QFETCH(int, interval);
    QFETCH(QString, tip);
    Board board;
    for (int i = 0; i < cards; ++i)
        board.add(1);
    board.document().options.refreshInterval = interval;
    QCOMPARE(board.refresh().refreshToolTip, tip);
    // The static helper must give the same text as the refresh for the same count and interval.
    QCOMPARE(BoardRefresher::refreshToolTip(cards, interval), tip);
}

// The only card starts on the day after Displayed, so the Equal date view selects nothing. The
// refresh still succeeds, panel 8 still gets its caption "8", and no message is shown while
// warnNoCards is off.
void TestBoardRefresh::emptySelection()
{
    Board board;
    board.add(1, {{"Kiv_Start", "2008-03-03"}});
    RefreshOutcome outcome = board.refresh();
    QVERIFY(outcome.refreshed);
    QVERIFY(outcome.contents.cards.isEmpty());
    QCOMPARE(outcome.contents.panelCaptions.value(8), QStringLiteral("8"));
    QVERIFY(board.project.dialogs.messages.isEmpty());

    // With warnNoCards on, the refresh shows one untitled message and also resets a non-zero
    // bandStackCount to 0.
    board.session().settings.warnNoCards = true;
    board.document().placement.bandStackCount = 3;
    outcome = board.refresh();
    QCOMPARE(board.project.dialogs.messages.size(), 1);
    QCOMPARE(board.project.dialogs.last().title, QString());
    QCOMPARE(board.project.dialogs.last().text, QStringLiteral("There are No KivCards for this date"));
    QCOMPARE(board.document().placement.bandStackCount, 0);
    QVERIFY(!board.document().boardBusy);
}

// Thirty-two cards in panel 2 with 30 slots: 31 are placed, the last as button 231, and the 32nd
// is left out. Two messages follow, untitled advice first and then the critical requirement(32,
// 2). The required counts are stored in the registry with Reload set to True, and slotsSaved is
// set.
void TestBoardRefresh::fullPanelAsksForMoreSlots()
{
    Board board;
    board.addMany(32, 2);
    const RefreshOutcome outcome = board.refresh(8, 30);

    QCOMPARE(outcome.contents.cards.size(), 31);
    QCOMPARE(outcome.contents.cards.last().button, 231);
    QCOMPARE(board.project.dialogs.titles(), (QStringList{QString(), QStringLiteral("More Panels or Slots Required")}));
    QCOMPARE(board.project.dialogs.messages.at(0).text,
             QStringLiteral("You need to increase the number of slots or panels"));
    QCOMPARE(board.project.dialogs.messages.at(1).text, requirement(32, 2));
    QCOMPARE(board.project.dialogs.messages.at(1).icon, MessageIcon::Critical);
    QCOMPARE(board.registry("Reload"), QStringLiteral("True"));
    QCOMPARE(board.registry("Slots_num"), QStringLiteral("32"));
    QCOMPARE(board.registry("Panels_num"), QStringLiteral("2"));
    QVERIFY(board.document().placement.slotsSaved);
    QVERIFY(!board.document().placement.slotsExhausted);
    QVERIFY(!board.document().boardBusy);

    // Once saved, the calculation keeps quiet until the board is built again.
    board.project.dialogs.clear();
    board.refresh(8, 30);
    QCOMPARE(board.project.dialogs.titles(), QStringList{QString()});
}

// The setup column names a scenario built in slotCalculation. slotCount is the expected
// slotsPerPanel, wanted the slots the cards need, panels the panel count asked for, and capped
// marks the case where wanted exceeds the 100-slot limit (120 wanted, 100 given). addBackendColumn
// adds the database backend column.
void TestBoardRefresh::slotCalculation_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("panels");
    QTest::addColumn<bool>("capped");
    addBackendColumn();

    const auto file = TestProject::Backend::File;
    const auto server = TestProject::Backend::Server;
    // On the common ground, panel 3's four cards of the day are the busiest panel, giving 4 slots.
    // Panel 3 is also the highest panel with a counted card, since the panel 5 card is removed and
    // the panel 6 cards fall on other dates.
    QTest::newRow("busiest panel of the day") << "day" << 4 << 4 << 3 << false << file;
    QTest::newRow("more than 100 slots") << "crowded" << 100 << 120 << 1 << true << file;
    // A card in panel 40, beyond the 32-panel board, makes the calculation ask for 50 panels.
    QTest::newRow("panel beyond 32 asks for 50") << "far panel" << 1 << 1 << 50 << false << file;
    QTest::newRow("period counts the month, panels of every date") << "month" << 5 << 5 << 6 << false << file;
    QTest::newRow("time banded: latest start") << "banded" << 30 << 30 << 3 << false << file;
    QTest::newRow("re-analysed: busiest value, highest rank") << "flip" << 4 << 4 << 2 << false << file;
    QTest::newRow("busiest panel of the day, server") << "day" << 4 << 4 << 3 << false << server;
    QTest::newRow("re-analysed: busiest value, highest rank, server") << "flip" << 4 << 4 << 2 << false << server;
    // A card without a time or a panel never counts as the latest or the
    // highest, on either database.
    for (const auto &[backend, suffix] : backendRows()) {
        QTest::addRow("time banded: latest start, an untimed card too%s", suffix)
            << "banded, untimed" << 30 << 30 << 3 << false << backend;
        QTest::addRow("panel beyond 32, a card without a panel too%s", suffix)
            << "far panel, no panel" << 1 << 1 << 50 << false << backend;
    }
}

// Each row first checks the pure computation (SlotsNeeded), then runs the full calculation, which
// must succeed, show exactly one message and store Slots_num and Panels_num for the user.
void TestBoardRefresh::slotCalculation()
{
    QFETCH(QString, setup);
    QFETCH(int, slotCount);
    QFETCH(int, wanted);
    QFETCH(int, panels);
    QFETCH(bool, capped);
    KIVCARDS_FETCH_BACKEND(backend);

    Board board(backend);
    ProjectSettings &settings = board.session().settings;
    BoardDocument &document = board.document();
    // Common ground: three cards of the day in panel 1, four in panel 3, and
    // a removed panel 5 card that never counts.
    for (int i = 0; i < 3; ++i)
        board.add(1, {{"Kiv4", i == 0 ? "red" : "blue"}, {"Start_Time", "09:00:00"}});
    for (int i = 0; i < 4; ++i)
        board.add(3, {{"Kiv4", "blue"}, {"Start_Time", "16:10:00"}});
    // The removed panel 5 card must never count. The two panel 6 cards fall on other dates, so
    // they count only under the month or prior-date views.
    board.add(5, {{"Removed", 1}});
    board.add(6, {{"Kiv_Start", "2008-03-20"}, {"Kiv4", "red"}});
    board.add(6, {{"Kiv_Start", "2009-01-01"}});

    // Emptying the table leaves 120 cards in panel 1, more than the 100-slot cap.
    if (setup == QLatin1String("crowded")) {
        board.project.db().exec(QStringLiteral("DELETE FROM tblKivCards"));
        board.addMany(120, 1);
    } else if (setup.startsWith(QLatin1String("far panel"))) {
        board.project.db().exec(QStringLiteral("DELETE FROM tblKivCards"));
        board.add(40);
        if (setup.endsWith(QLatin1String("no panel")))
            board.add(40, {{"Owning_Panel", QVariant(QMetaType::fromType<int>())}});
    } else if (setup == QLatin1String("month")) {
        // The month period makes panel 6 hold five March cards: 20th to 24th. The 2009 card stays
        // outside the month.
        document.setPeriodView(PeriodView::Month);
        board.add(6, {{"Kiv_Start", "2008-03-21"}});
        board.add(6, {{"Kiv_Start", "2008-03-22"}});
        board.add(6, {{"Kiv_Start", "2008-03-23"}});
        board.add(6, {{"Kiv_Start", "2008-03-24"}});
    } else if (setup.startsWith(QLatin1String("banded"))) {
        if (setup.endsWith(QLatin1String("untimed")))
            board.add(2, {{"Start_Time", QVariant(QMetaType::fromType<QString>())}});
        // 16:10 lies 430 minutes after 09:00: band 14 of 30 minutes, so 15
        // bands of two slots.
        settings.timeBanding = true;
        settings.timeBandStart = QTime(9, 0);
        settings.timeBandInterval = QTime(0, 30);
        settings.timeBandUnits = 2;
    } else if (setup == QLatin1String("flip")) {
        // Up to the day, blue holds four cards and red one; tblFlip ranks two values.
        document.setFlipMode(true);
        document.setFlipField(QStringLiteral("Kiv4"));
        document.setDateView(DateView::AndPrior);
        board.project.db().exec(QStringLiteral("DELETE FROM tblKivCards WHERE Owning_Panel = 3 AND Kiv_Ref > 5"));
        board.project.db().exec(QStringLiteral("INSERT INTO tblFlip (flipfield, rank) VALUES ('blue', 1), ('red', 2)"));
    }

    // The selection is built the same way a board refresh builds it, from the settings and
    // document as altered by the setup.
    const CardSelection selection(SelectionView::forBoard(settings, document, Displayed));
    const SlotsNeeded needed = SlotCalculation::compute(board.project.db(), selection, settings);
    QCOMPARE(needed.slotsPerPanel, slotCount);
    QCOMPARE(needed.wanted, wanted);
    QCOMPARE(needed.panels, panels);

    QVERIFY(SlotCalculation(board.project.context()).run(Displayed));
    // Cards that need more slots than a panel can have get one message that
    // advises no impossible number.
    QCOMPARE(board.project.dialogs.titles(),
             QStringList{capped ? QStringLiteral("Ooooooerrrrrr Slots calc") : QStringLiteral("More Panels or Slots Required")});
    if (capped)
        QCOMPARE(board.project.dialogs.last().text,
                 QStringLiteral("The maximum number of slots has been\r\n allocated, please review your work\r\n\r\n"
                                "The display for ")
                     + Periods::shortDateText(Displayed) + QStringLiteral(" needs ") + QString::number(wanted)
                     + QStringLiteral(" Slots in one Panel; a Panel can have at most 100.\r\nChoose a shorter period "
                                      "or date view, or spread the KivCards over more Panels."));
    else
        QCOMPARE(board.project.dialogs.last().text, requirement(wanted, panels));
    QCOMPARE(board.registry("Slots_num"), QString::number(slotCount));
    QCOMPARE(board.registry("Panels_num"), QString::number(panels));
}

// With no cards the calculation finds no first row, so run returns false. It reports the error
// under the title "Get Panels calculation", writes no Reload value and leaves slotsSaved unset.
void TestBoardRefresh::slotCalculationFailureIsSaid()
{
    Board board;  // no cards: the calculation finds no first row
    board.document().boardBusy = true;
    QVERIFY(!SlotCalculation(board.project.context()).run(Displayed));
    QCOMPARE(board.project.dialogs.titles(), QStringList{QStringLiteral("Get Panels calculation")});
    QVERIFY(board.project.dialogs.last().text.startsWith(
        QStringLiteral("An Unexpected error occurred in Get Panels, try a reload 3021 ")));
    QCOMPARE(board.registry("Reload"), QString());
    QVERIFY(!board.document().placement.slotsSaved);
}

// The reminder text depends on the refresh interval: 60000 ms gives "the next few minutes" and
// 300000 ms gives "the next 5 Minutes".
void TestBoardRefresh::remindersComeLast_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("text");
    QTest::newRow("60 s") << 60000 << "You have an appointment booked during the next few minutes";
    QTest::newRow("300 s") << 300000 << "You have an appointment booked during the next 5 Minutes";
}

// Panel 1 gets one due card, one completed card with the same time, 29 fillers and a 32nd timed
// card that falls past the 31 placed. The test expects exactly one beep and one due card, because
// neither the completed card nor the unplaced one counts. The reminder message is shown after both
// slot messages.
void TestBoardRefresh::remindersComeLast()
{
    QFETCH(int, interval);
    QFETCH(QString, text);
    Board board;
    board.document().options.remindMe = true;
    board.document().options.refreshInterval = interval;
    board.add(1, {{"Start_Time", "09:58:30"}});
    board.add(1, {{"Start_Time", "09:58:30"}, {"Completed", 1}});
    board.addMany(29, 1);
    board.add(1, {{"Start_Time", "09:58:30"}});  // the 32nd: never placed, never due

    const RefreshOutcome outcome = board.refresh();
    QCOMPARE(board.project.dialogs.beeps, 1);
    QCOMPARE(board.project.dialogs.titles(),
             (QStringList{QString(), QStringLiteral("More Panels or Slots Required"),
                          QStringLiteral("9:58 : tester you have a reminder")}));
    QCOMPARE(board.project.dialogs.last().text, text);
    int due = 0;
    for (const PlacedCard &card : outcome.contents.cards)
        due += card.due ? 1 : 0;
    QCOMPARE(due, 1);
}

// A BoardMessageMemory shared with the refresher makes repeated refreshes of the same board
// silent; only messages that are new for that board are shown again.
void TestBoardRefresh::theTimerSaysEachThingOnce()
{
    Board board;
    BoardMessageMemory memory;
    board.refresher.rememberWith(memory);
    board.document().options.remindMe = true;
    board.document().options.refreshInterval = 60000;
    board.add(1, {{"Start_Time", "09:58:30"}});
    board.addMany(31, 1);
    board.refresh();
    QCOMPARE(board.project.dialogs.titles(),
             (QStringList{QString(), QStringLiteral("More Panels or Slots Required"),
                          QStringLiteral("9:58 : tester you have a reminder")}));

    // The next ticks show the same board: nothing is said again.
    board.project.dialogs.clear();
    board.refresh();
    board.refresh();
    QCOMPARE(board.project.dialogs.titles(), QStringList());
    QCOMPARE(board.project.dialogs.beeps, 0);

    // Another appointment falls due: only its reminder is new.
    board.project.db().exec(QStringLiteral("UPDATE tblKivCards SET Start_Time = '09:58:45' WHERE Kiv_Ref = 2"));
    board.refresh();
    QCOMPARE(board.project.dialogs.titles(), QStringList{QStringLiteral("9:58 : tester you have a reminder")});

    // Another date is another board; coming back says its messages again.
    board.project.dialogs.clear();
    board.session().settings.warnNoCards = true;
    // Refreshing the next day twice shows the no-cards text once. Returning to Displayed then
    // shows just the no-cards and slots-exhausted texts, in that order.
    board.refresher.refresh(Displayed.addDays(1), 8, 30);
    board.refresher.refresh(Displayed.addDays(1), 8, 30);
    const auto texts = [&board] {
        QStringList said;
        for (const RecordedMessage &message : board.project.dialogs.messages)
            said << message.text;
        return said;
    };
    QCOMPARE(texts(), QStringList{BoardRefresher::NoCardsText});
    board.refresh();
    QCOMPARE(texts(), (QStringList{BoardRefresher::NoCardsText, BoardRefresher::SlotsExhaustedText}));

    // Assist Mode's No holds for the session.
    board.project.dialogs.clear();
    // With Assist Mode on and the answer No, two refreshes both fail to refresh but the question
    // is asked only once.
    board.session().assistMode = true;
    board.project.dialogs.answers = {DialogAnswer::No};
    QVERIFY(!board.refresh().refreshed);
    QVERIFY(!board.refresh().refreshed);
    QCOMPARE(board.project.dialogs.titles(), QStringList{QStringLiteral("Assist Mode")});
}

// The "As Entered" heading switches the display field to Kiv_Ref. Each caption is then the card's
// reference, while the tool tip still shows the Kiv3 text.
void TestBoardRefresh::asEnteredShowsTheReference()
{
    Board board;
    const qint64 first = board.add(1, {{"Kiv3", "Smith"}});
    const qint64 second = board.add(1, {{"Kiv3", "Jones"}});
    board.session().settings.cardDispHeading = QStringLiteral("As Entered");
    const RefreshOutcome outcome = board.refresh();
    QCOMPARE(board.session().settings.cardDispField, QStringLiteral("Kiv_Ref"));
    QCOMPARE(outcome.contents.cards.at(0).caption, QString::number(first));
    QCOMPARE(outcome.contents.cards.at(1).caption, QString::number(second));
    QCOMPARE(outcome.contents.cards.at(0).toolTip, QStringLiteral("Smith"));
    QVERIFY(board.project.dialogs.messages.isEmpty());
}

// Quotes, a percent sign and non-Latin letters must reach the caption and tool tip unchanged. The
// custom tail sorts on Kiv5, and '%' sorts before an apostrophe, so "plain" comes first.
void TestBoardRefresh::oddTextIsShownAsTyped()
{
    Board board;
    const QString odd = QStringLiteral("O'Brien \"50%\" Zoë 日本");
    board.add(1, {{"Kiv3", odd}, {"Kiv5", "a'b"}});
    board.add(1, {{"Kiv3", "plain"}, {"Kiv5", "a%b"}});
    board.session().settings.useCustomQry = true;
    board.session().settings.customQry = QStringLiteral(", tblKivCards.Kiv5");
    board.session().settings.cardDispField = QStringLiteral("Kiv3");
    RefreshOutcome outcome = board.refresh();
    QCOMPARE(outcome.contents.cards.size(), 2);
    QCOMPARE(outcome.contents.cards.at(0).caption, QStringLiteral("plain"));  // "a%b" sorts before "a'b"
    QCOMPARE(outcome.contents.cards.at(1).caption, odd);
    QCOMPARE(outcome.contents.cards.at(1).toolTip, odd + QStringLiteral(", a'b"));

    // A sort tail that is not a list of card columns sorts by Kiv_Ref.
    board.session().settings.customQry = QStringLiteral(", Kiv5'; DELETE FROM tblKivCards; --");
    outcome = board.refresh();
    QCOMPARE(outcome.contents.cards.at(0).caption, odd);
    QCOMPARE(board.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 2);
}

// With sticky placement, cards follow their stored Y_Coord: the two at 1000 come first, in the
// order they were added (tops 700 and 800), and the one at 3000 comes last with top 2700. Buttons
// 101 to 103 are assigned in that same top order.
void TestBoardRefresh::stickyPlacementFromTheProject()
{
    Board board;
    const qint64 low = board.add(1, {{"Y_Coord", 3000}});
    const qint64 high = board.add(1, {{"Y_Coord", 1000}});
    const qint64 again = board.add(1, {{"Y_Coord", 1000}});
    board.session().settings.useSticky = true;
    const RefreshOutcome outcome = board.refresh();
    QCOMPARE(outcome.contents.cards.size(), 3);
    QCOMPARE(outcome.contents.cards.at(0).top, 700);
    QCOMPARE(outcome.contents.cards.at(1).top, 800);
    QCOMPARE(outcome.contents.cards.at(2).top, 2700);
    QCOMPARE(board.document().placement.cardRefs, (QHash<int, qint64>{{101, high}, {102, again}, {103, low}}));
}

// Time banding starts at 09:00 in 30-minute bands of one slot each. The first card ends before it
// starts, and the second starts before the band start. Both cards are still placed, but two
// messages are recorded: a module error for Time Band Position, then a warning about the 08:30
// start.
void TestBoardRefresh::timeBandErrorsGoToTheErrorReport()
{
    Board board;
    ProjectSettings &settings = board.session().settings;
    BoardDocument &document = board.document();
    settings.timeBanding = true;
    document.options.blockTime = true;
    settings.timeBandStart = QTime(9, 0);
    settings.timeBandInterval = QTime(0, 30);
    settings.timeBandUnits = 1;
    document.geometry.timeBandCount = 17;
    board.add(1, {{"Start_Time", "10:00:00"}, {"End_Time", "09:00:00"}});
    board.add(2, {{"Start_Time", "08:30:00"}, {"End_Time", "09:30:00"}});

    const RefreshOutcome outcome = board.refresh();
    QCOMPARE(outcome.contents.cards.size(), 2);
    QCOMPARE(board.project.dialogs.messages.size(), 2);
    QVERIFY(board.project.dialogs.messages.at(0).text.endsWith(QStringLiteral("Error found during module Time Band Position")));
    QCOMPARE(board.project.dialogs.messages.at(1).text,
             QStringLiteral("You have an appointment at 08:30:00 that's earlier than your start time"));
    // The early card's height equals the 350 slot spacing set in the Board constructor.
    QCOMPARE(outcome.contents.cards.at(1).height, 350);
    QVERIFY(!document.boardBusy);
}

// A flip field holding an expression rather than a column name makes the refresh throw KivError.
// boardBusy must still be false afterwards, and a later refresh with flip mode off succeeds.
void TestBoardRefresh::errorsReleaseTheBoard()
{
    // A refresh that fails is over: Exit and closing must not wait for it.
    Board board;
    board.add(1, {{"Kiv4", "x"}});
    board.document().setFlipMode(true);
    board.document().setFlipField(QStringLiteral("Kiv4 = Kiv4 OR 1"));
    QVERIFY_THROWS_EXCEPTION(KivError, board.refresh());
    QVERIFY(!board.document().boardBusy);

    board.document().setFlipMode(false);
    QVERIFY(board.refresh().refreshed);
    QVERIFY(!board.document().boardBusy);
}

// Built without Board because it needs a 60-second interval. Thirty-five cards go to panel 1 and
// five to panel 2, so only 31 are placed, yet the tool tip counts all 40. BoardRows::fetch returns
// all 40 rows, and the last one is the last card added, in panel 2.
void TestBoardRefresh::countsEveryRowWhenPlacementStops()
{
    // Rows after a full panel are not placed, but they still count in the
    // refresh button's tool tip, and fetching gives every row.
    TestProject project;
    OrgSettingsStore::loadInto(project.db(), project.session().settings);
    project.session().settings.panelsMax = 32;
    project.document().geometry.slotSpacing = 350;
    project.session().settings.useDate = true;
    project.document().setDateView(DateView::Equal);
    project.document().options.refreshInterval = 60000;
    {
        Transaction transaction(project.db());
        for (int i = 0; i < 40; ++i)
            project.addCard({{"Kiv_Start", "2008-03-02"}, {"Owning_Panel", i < 35 ? 1 : 2}, {"Kiv3", QString::number(i)}});
        transaction.commit();
    }
    BoardRefresher refresher(project.context());
    refresher.setClock([] { return QDateTime(QDate(2008, 3, 2), QTime(9, 58)); });
    const RefreshOutcome outcome = refresher.refresh(QDate(2008, 3, 2), 8, 30);
    QCOMPARE(outcome.contents.cards.size(), 31);
    QCOMPARE(outcome.refreshToolTip, QStringLiteral("40 KivCards Displayed, Refresh every 60 seconds"));
    QVERIFY(!project.document().boardBusy);

    const QList<CardRow> rows = BoardRows::fetch(
        project.db(), CardSelection(SelectionView::forBoard(project.session().settings, project.document(), QDate(2008, 3, 2))), QStringLiteral("Kiv3"));
    QCOMPARE(rows.size(), 40);
    QCOMPARE(rows.at(39).kiv3, QStringLiteral("39"));
    QCOMPARE(rows.at(39).owningPanel, 2);
}

KIVCARDS_TEST_MAIN(TestBoardRefresh)
#include "tst_boardrefresh.moc"
