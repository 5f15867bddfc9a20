/*
 * Feeds placeCards hand-built CardRow lists and PlacementSettings and checks the PlacementResult
 * it returns. The results checked are button numbers (panel times 100 plus the card's place in
 * that panel), tops and heights in twips, colours, panel captions, hour totals, tooltips and
 * reminder flags, along with the messages and errors gathered in events. The helpers card and
 * timedCard build rows, board and bandedBoard build settings, and messageTexts and tops flatten a
 * result into lists that compare in one go. Each test calls placeCards afresh, so no state passes
 * from one test to the next.
 */
#include "support/testmain.h"
#include "board/cardplacement.h"

#include <QtTest>

namespace {

// The caption falls back to the ref as text, so rows stay distinct in a comparison. Every row gets
// the same start day, which reminderRule treats as today and moves when it needs another day.
CardRow card(qint64 ref, int panel, const QString &caption = {})
{
    CardRow row;
    row.ref = ref;
    row.owningPanel = panel;
    row.caption = caption.isEmpty() ? QString::number(ref) : caption;
    row.colour = 0x00FFFF;
    row.kivStart = QDate(2008, 3, 2);
    return row;
}

// When no valid end is given, the card lasts thirty minutes: a 09:10 start ends at 09:40, which is
// exactly one band of bandedBoard.
CardRow timedCard(qint64 ref, int panel, const QTime &start, const QTime &end = {})
{
    CardRow row = card(ref, panel);
    row.startTime = start;
    row.endTime = end.isValid() ? end : start.addSecs(30 * 60);
    return row;
}

// A 32-panel board of 30 slots.
PlacementSettings board(int panels = 32, int slotCount = 30)
{
    PlacementSettings settings;
    settings.panelCount = panels;
    settings.slotsPerPanel = slotCount;
    settings.slotSpacing = slotCount > 89 ? 310 : 350;
    settings.panelsMax = 32;
    return settings;
}

// Time bands of 30 minutes from 09:00 to 17:00 (17 bands), on panels with
// room for them unless told otherwise.
PlacementSettings bandedBoard(int units = 1, int slotCount = 0)
{
    // Without a slot count a panel gets 20 slots per unit, so units 1 gives 20 slots for the 17
    // bands and units 2 gives 40. The timeBands rows show that units is the number of slots each
    // band takes.
    PlacementSettings settings = board(32, slotCount > 0 ? slotCount : 20 * units);
    settings.timeBanding = true;
    settings.bands = {QTime(9, 0), QTime(0, 30), units, 17};
    return settings;
}

// An error event has no message text, so it is written as its number and operation. That lets one
// QStringList hold both kinds of event in the order placeCards raised them.
QStringList messageTexts(const PlacementResult &result)
{
    QStringList texts;
    for (const PlacementEvent &event : result.events)
        texts << (event.error ? QStringLiteral("error %1 in %2").arg(event.error->number()).arg(event.operation)
                              : event.message.text);
    return texts;
}

// The list follows the order of result.contents.cards, which is the order placeCards placed them
// in.
QList<int> tops(const PlacementResult &result)
{
    QList<int> list;
    for (const PlacedCard &placed : result.contents.cards)
        list << placed.top;
    return list;
}

}  // namespace

class TestCardPlacement : public QObject {
    Q_OBJECT

private slots:
    void slotOrderNumbersTheButtons();
    void panelHoldsOneCardMoreThanItsSlots_data();
    void panelHoldsOneCardMoreThanItsSlots();
    void panelsOutsideTheRange_data();
    void panelsOutsideTheRange();
    void coloursOfCompletedAndBlackCards();
    void countsAndHourTotals();
    void toolTips_data();
    void toolTips();
    void stickyPositions_data();
    void stickyPositions();
    void reanalysedBoardIgnoresStickyPositions();
    void timeBands_data();
    void timeBands();
    void bandMessagesAfterTheLastCard();
    void blockTime();
    void reminderRule_data();
    void reminderRule();
    void reminderMessage_data();
    void reminderMessage();
};

void TestCardPlacement::slotOrderNumbersTheButtons()
{
    PlacementSettings settings = board();
    settings.useSmallFonts = true;
    // Three rows for panel 3 and one for panel 5, in that order: the buttons count up within a
    // panel and start again at 1 in the next one.
    const PlacementResult result = placeCards({card(11, 3, "first"), card(12, 3), card(13, 3), card(14, 5)}, settings);

    QCOMPARE(result.contents.cards.size(), 4);
    QList<int> buttons;
    for (const PlacedCard &placed : result.contents.cards)
        buttons << placed.button;
    QCOMPARE(buttons, (QList<int>{301, 302, 303, 501}));
    // Each slot is 350 below the last: 660, 660 + 350 = 1010, 1010 + 350 = 1360. Panel 5's first
    // card is back at 660.
    QCOMPARE(tops(result), (QList<int>{660, 1010, 1360, 660}));
    // cardRefs maps a button number back to the row's ref, so a click on button 302 can find row
    // 12.
    QCOMPARE(result.cardRefs.value(302), 12);
    QCOMPARE(result.cardRefs.value(501), 14);
    QCOMPARE(result.cardRefs.size(), 4);
    QCOMPARE(result.contents.cards.first().caption, QStringLiteral("first"));
    QCOMPARE(result.contents.cards.first().height, 300);
    QVERIFY(result.contents.cards.first().smallFont);
    // A caption exists for every one of the 32 panels, even panels with no cards. With showCount
    // off, the caption is just the panel number.
    QCOMPARE(result.contents.panelCaptions.size(), 32);
    QCOMPARE(result.contents.panelCaptions.value(3), QStringLiteral("3"));
    // Without time banding no totals are kept, and with no problems no events are raised.
    QVERIFY(result.contents.totalTimes.isEmpty());
    QVERIFY(!result.slotsExhausted);
    QVERIFY(result.events.isEmpty());
}

void TestCardPlacement::panelHoldsOneCardMoreThanItsSlots_data()
{
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("placed");
    QTest::addColumn<bool>("exhausted");
    // A panel holds one card more than its slot count: 30 slots take 31 cards, and a 32nd card
    // sets slotsExhausted.
    QTest::newRow("30 slots, 31 cards") << 30 << 31 << 31 << false;
    QTest::newRow("30 slots, 32 cards") << 30 << 32 << 31 << true;
    QTest::newRow("90 slots, 91 cards") << 90 << 91 << 91 << false;
    QTest::newRow("90 slots, 92 cards") << 90 << 92 << 91 << true;
    // A hundred cards is as far as a panel's button numbers go: the 101st
    // would take the number of the next panel's first card.
    QTest::newRow("99 slots, 100 cards") << 99 << 100 << 100 << false;
    // From 99 slots up, the limit is the hundred button numbers a panel has, not its slot count
    // plus one.
    QTest::newRow("100 slots, 100 cards") << 100 << 100 << 100 << false;
    QTest::newRow("100 slots, 101 cards") << 100 << 101 << 100 << true;
}

void TestCardPlacement::panelHoldsOneCardMoreThanItsSlots()
{
    QFETCH(int, slotCount);
    QFETCH(int, cards);
    QFETCH(int, placed);
    QFETCH(bool, exhausted);

    QList<CardRow> rows;
    for (int i = 1; i <= cards; ++i)
        rows << card(i, 2);
    // The panel-3 row comes last, so whether it is placed shows whether placement carried on after
    // panel 2.
    rows << card(1000, 3);  // never reached once panel 2 is full
    const PlacementSettings settings = board(32, slotCount);
    const PlacementResult result = placeCards(rows, settings);

    QCOMPARE(result.slotsExhausted, exhausted);
    // When panel 2 is not exhausted the panel-3 card is placed too, which adds one card to the
    // count.
    QCOMPARE(result.contents.cards.size(), exhausted ? placed : placed + 1);
    const PlacedCard &last = result.contents.cards.at(placed - 1);
    QCOMPARE(last.button, 200 + placed);
    // Worked example: with 30 slots the 31st card sits at 660 + 30 × 350 = 11160.
    QCOMPARE(last.top, 660 + (placed - 1) * settings.slotSpacing);
    // The number after panel 2's last card is no card of panel 2's.
    QCOMPARE(result.cardRefs.value(200 + placed + 1, 0), !exhausted && placed == 100 ? 1000 : 0);
    // Every card has a button number of its own.
    QSet<int> buttons;
    for (const PlacedCard &each : result.contents.cards)
        buttons.insert(each.button);
    QCOMPARE(buttons.size(), result.contents.cards.size());
    QCOMPARE(result.cardRefs.size(), result.contents.cards.size());
}

void TestCardPlacement::panelsOutsideTheRange_data()
{
    QTest::addColumn<int>("boardPanels");
    QTest::addColumn<QList<int>>("owningPanels");
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<QList<bool>>("black");
    QTest::addColumn<bool>("exhausted");

    // A panel-0 row is shown black in panel 1 as button 101. The real panel-1 card then takes the
    // next number, 102.
    QTest::newRow("panel 0 shows black in panel 1") << 32 << QList<int>{0, 1} << QList<int>{101, 102}
                                                    << QList<bool>{true, false} << false;
    // A negative panel is handled like panel 0, and panel 2's numbering is untouched by it.
    QTest::newRow("negative panel") << 32 << QList<int>{-3, 2} << QList<int>{101, 201} << QList<bool>{true, false}
                                    << false;
    // A row for panel 40 on a 32-panel board ends placement and sets slotsExhausted. Only the
    // panel-1 card is placed, and both panel-40 rows are dropped.
    QTest::newRow("panel 40 stops a 32-panel board") << 32 << QList<int>{1, 40, 40} << QList<int>{101}
                                                     << QList<bool>{false} << true;
    // A 40-panel board of a 32-panel project (reload mode): panel 35 is
    // beyond panelsMax, goes to panel 1 and carries on its numbering.
    QTest::newRow("beyond panelsMax on a larger board") << 40 << QList<int>{1, 2, 35} << QList<int>{101, 201, 102}
                                                        << QList<bool>{false, false, true} << false;
}

void TestCardPlacement::panelsOutsideTheRange()
{
    QFETCH(int, boardPanels);
    QFETCH(QList<int>, owningPanels);
    QFETCH(QList<int>, buttons);
    QFETCH(QList<bool>, black);
    QFETCH(bool, exhausted);

    QList<CardRow> rows;
    for (int i = 0; i < owningPanels.size(); ++i)
        rows << card(i + 1, owningPanels.at(i));
    // Rows are given refs 1, 2, 3… in the order of owningPanels, so result index i matches data
    // index i.
    const PlacementResult result = placeCards(rows, board(boardPanels));

    QCOMPARE(result.slotsExhausted, exhausted);
    QCOMPARE(result.contents.cards.size(), buttons.size());
    for (int i = 0; i < buttons.size(); ++i) {
        const PlacedCard &placed = result.contents.cards.at(i);
        QCOMPARE(placed.button, buttons.at(i));
        QCOMPARE(placed.black, black.at(i));
        // A card's panel always follows from its button by integer division: 102 is in panel 1.
        QCOMPARE(placed.panel, placed.button / 100);
        // A black card's colour is 0, whatever colour its row had.
        if (placed.black)
            QCOMPARE(placed.colour, 0u);
    }
}

void TestCardPlacement::coloursOfCompletedAndBlackCards()
{
    PlacementSettings settings = board();
    // Completed cards take this colour instead of their own.
    settings.completedColour = 0xDFDFDF;
    CardRow done = card(1, 1);
    done.completed = true;
    CardRow open = card(2, 1);
    open.colour = 0x123456;
    CardRow doneOutside = card(3, 0);
    doneOutside.completed = true;
    const PlacementResult result = placeCards({doneOutside, done, open}, settings);
    // The completed row of panel 0 is black with colour 0, so being outside the panels outweighs
    // being completed.
    QCOMPARE(result.contents.cards.at(0).colour, 0u);
    QCOMPARE(result.contents.cards.at(1).colour, 0xDFDFDFu);
    QCOMPARE(result.contents.cards.at(2).colour, 0x123456u);
}

void TestCardPlacement::countsAndHourTotals()
{
    // Four slots per band gives 80 slots, so every card fits in its band.
    PlacementSettings settings = bandedBoard(4);
    settings.showCount = true;
    const QList<CardRow> rows{timedCard(1, 1, QTime(9, 0), QTime(10, 30)), timedCard(2, 1, QTime(9, 0), QTime(9, 45)),
                              timedCard(3, 2, QTime(9, 0), QTime(10, 0))};
    PlacementResult result = placeCards(rows, settings);
    // With showCount on, the caption adds the panel's card count in brackets. A panel with no
    // cards keeps its bare number.
    QCOMPARE(result.contents.panelCaptions.value(1), QStringLiteral("1  - [2] "));
    QCOMPARE(result.contents.panelCaptions.value(2), QStringLiteral("2  - [1] "));
    QCOMPARE(result.contents.panelCaptions.value(3), QStringLiteral("3"));
    // Panel 1 has 90 minutes plus 45 minutes, which is 2 hours 15 minutes. Panel 2 has one card of
    // 60 minutes. Panel 3 has no cards and no total.
    QCOMPARE(result.contents.totalTimes.value(1), QStringLiteral("Hours 02:15"));
    QCOMPARE(result.contents.totalTimes.value(2), QStringLiteral("Hours 01:00"));
    QVERIFY(!result.contents.totalTimes.contains(3));

    // Totals belong to time-banded boards only; counts do not.
    settings.timeBanding = false;
    result = placeCards(rows, settings);
    QVERIFY(result.contents.totalTimes.isEmpty());
    QCOMPARE(result.contents.panelCaptions.value(1), QStringLiteral("1  - [2] "));

    // hoursText takes seconds. 26 × 3600 + 5 × 60 + 59 gives 26:05: the seconds are dropped, not
    // rounded, and the hours run past 24.
    QCOMPARE(hoursText(26 * 3600 + 5 * 60 + 59), QStringLiteral("26:05"));
}

void TestCardPlacement::toolTips_data()
{
    QTest::addColumn<QStringList>("texts");  // Kiv3..Kiv6
    QTest::addColumn<QString>("tip");
    // The four texts are joined with a comma and a space.
    QTest::newRow("all four") << QStringList{"Smith", "Leeds", "Van", "Urgent"} << "Smith, Leeds, Van, Urgent";
    // Empty texts after the first are left out together with their separators.
    QTest::newRow("gaps skipped") << QStringList{"Smith", "", "Van", ""} << "Smith, Van";
    QTest::newRow("Kiv3 alone") << QStringList{"Smith", "", "", ""} << "Smith";
    // The first text always leads the tip, even when it is empty, so its separator stays.
    QTest::newRow("empty Kiv3 still leads") << QStringList{"", "Leeds", "", ""} << ", Leeds";
    // Quotes, percent signs and non-ASCII text pass through unchanged.
    QTest::newRow("odd text") << QStringList{"O'Brien", "100%", "\"x\"", "ü日本"} << "O'Brien, 100%, \"x\", ü日本";
}

void TestCardPlacement::toolTips()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, tip);
    CardRow row = card(1, 1);
    row.kiv3 = texts.at(0);
    row.kiv4 = texts.at(1);
    row.kiv5 = texts.at(2);
    row.kiv6 = texts.at(3);
    QCOMPARE(placeCards({row}, board()).contents.cards.first().toolTip, tip);
}

void TestCardPlacement::stickyPositions_data()
{
    QTest::addColumn<QList<double>>("yCoords");  // -1 = Null
    QTest::addColumn<QList<int>>("tops");
    // A stored y gives a top 300 less, so y 1000 gives 700. Cards dropped at the same height
    // cascade 100 apart: 700, 800, 900.
    QTest::newRow("three dropped at 1000 cascade") << QList<double>{1000, 1000, 1000} << QList<int>{700, 800, 900};
    // The second drop, at 1030, would top at 730. That is close to the first card, so it cascades
    // to 800 like an exact repeat.
    QTest::newRow("close drops stack too") << QList<double>{1000, 1030, 1060} << QList<int>{700, 800, 930};
    // Drops far apart keep their own tops, 300 above each y, in placement order rather than sorted
    // order.
    QTest::newRow("apart keep their places") << QList<double>{1000, 2000, 1500} << QList<int>{700, 1700, 1200};
    // Both a low y and Null are placed as if at 950, giving 650. The second card then cascades 100
    // below the first.
    QTest::newRow("low values and Null sit at 950") << QList<double>{400, -1} << QList<int>{650, 750};
    // A drop at 3000 is far below the cascade, so it starts afresh at 2700, and the next drop at
    // the same height cascades to 2800.
    QTest::newRow("a far card ends the cascade") << QList<double>{1000, 1000, 3000, 3000} << QList<int>{700, 800, 2700, 2800};
}

void TestCardPlacement::stickyPositions()
{
    QFETCH(QList<double>, yCoords);
    QFETCH(QList<int>, tops);
    PlacementSettings settings = board();
    settings.useSticky = true;
    QList<CardRow> rows;
    for (int i = 0; i < yCoords.size(); ++i) {
        CardRow row = card(i + 1, 4);
        // A negative value in the data stands for Null: the row is flagged Null and its y is
        // zeroed.
        row.yCoordNull = yCoords.at(i) < 0;
        row.yCoord = row.yCoordNull ? 0 : yCoords.at(i);
        rows << row;
    }
    rows << card(99, 5);  // a new panel starts afresh
    rows.last().yCoord = 1000;
    rows.last().yCoordNull = false;
    // The panel-5 card's y of 1000 gives 700 however far panel 4's cascade went.
    tops << 700;
    QCOMPARE(::tops(placeCards(rows, settings)), tops);
}

void TestCardPlacement::reanalysedBoardIgnoresStickyPositions()
{
    PlacementSettings settings = board();
    settings.useSticky = true;
    // With flipMode set, the stored y of 5000 is ignored and the cards take slot order, 660 and
    // 1010.
    settings.flipMode = true;
    CardRow a = card(1, 1), b = card(2, 1);
    a.yCoord = b.yCoord = 5000;
    a.yCoordNull = b.yCoordNull = false;
    QCOMPARE(tops(placeCards({a, b}, settings)), (QList<int>{660, 1010}));
}

void TestCardPlacement::timeBands_data()
{
    QTest::addColumn<int>("units");
    QTest::addColumn<QList<int>>("panels");
    QTest::addColumn<QList<QTime>>("starts");
    QTest::addColumn<QList<int>>("tops");
    QTest::addColumn<QStringList>("messages");

    // With one slot per band, 09:10 and 09:20 both fall in the 09:00 band. The second card
    // overlays the first at 660, and the message names its start time and the one card already
    // there.
    QTest::newRow("band full overlays the first card")
        << 1 << QList<int>{1, 1} << QList<QTime>{QTime(9, 10), QTime(9, 20)} << QList<int>{660, 660}
        << QStringList{"You need to increase your slot spacing - see settings\r\n"
                       "you already have 1 appointment covering 09:20:00"};
    // Two slots per band: 09:10 takes 660 and 09:20 takes 1010. 09:25 finds both slots full, so it
    // overlays the band's first slot.
    QTest::newRow("two slots per band stack, the third overlays")
        << 2 << QList<int>{1, 1, 1} << QList<QTime>{QTime(9, 10), QTime(9, 20), QTime(9, 25)}
        << QList<int>{660, 1010, 660}
        << QStringList{"You need to increase your slot spacing - see settings\r\n"
                       "you already have 2 appointments covering 09:25:00"};
    // A card before the 09:00 start is put in the first band, and the message about it is checked
    // for an Information icon.
    QTest::newRow("earlier than the start goes into the first band")
        << 1 << QList<int>{1} << QList<QTime>{QTime(8, 30)} << QList<int>{660}
        << QStringList{"You have an appointment at 08:30:00 that's earlier than your start time"};
    // 10:00 is two bands past 09:00, and at two slots per band that is slot 4, top 660 + 4 × 350.
    // 16:59 falls in band 15, which is slot 30.
    QTest::newRow("later bands") << 2 << QList<int>{1, 1} << QList<QTime>{QTime(10, 0), QTime(16, 59)}
                                 << QList<int>{660 + 4 * 350, 660 + 30 * 350} << QStringList{};
    QTest::newRow("same time in another panel") << 1 << QList<int>{1, 2} << QList<QTime>{QTime(9, 0), QTime(9, 0)}
                                                << QList<int>{660, 660} << QStringList{};
    // 17:30 is past the seventeenth band, which ends at 17:30. The card lands below the bands, and
    // the message asks for more bands.
    QTest::newRow("after the last band") << 1 << QList<int>{1} << QList<QTime>{QTime(17, 30)}
                                         << QList<int>{20 * 350 + 1320 - 350}
                                         << QStringList{"You need to increase your time bands - see Settings \r\n"
                                                        "You have appointments at 17:30:00"};
}

void TestCardPlacement::timeBands()
{
    QFETCH(int, units);
    QFETCH(QList<int>, panels);
    QFETCH(QList<QTime>, starts);
    QFETCH(QList<int>, tops);
    QFETCH(QStringList, messages);

    // 20 slots a unit: the 17 bands fit.
    QList<CardRow> rows;
    for (int i = 0; i < starts.size(); ++i)
        rows << timedCard(i + 1, panels.at(i), starts.at(i));
    // The settings come from bandedBoard(units), so each row's units also sets the panel to 20
    // slots per unit.
    const PlacementResult result = placeCards(rows, bandedBoard(units));
    QCOMPARE(::tops(result), tops);
    QCOMPARE(messageTexts(result), messages);
    // Only the early-appointment message has its icon checked. The other messages are compared by
    // text alone.
    if (messages.size() == 1 && messages.first().startsWith(QStringLiteral("You have an appointment")))
        QCOMPARE(result.events.first().message.icon, MessageIcon::Information);
}

void TestCardPlacement::bandMessagesAfterTheLastCard()
{
    // Ten slots cannot hold 17 bands; a 16:00 card lies below the panel.
    const PlacementResult result = placeCards({timedCard(1, 1, QTime(16, 0))}, bandedBoard(1, 10));
    // Worked example: 660 + 14 × 350 = 5560, well below the tenth slot.
    QCOMPARE(result.contents.cards.first().top, 660 + 14 * 350);
    QCOMPARE(messageTexts(result),
             (QStringList{"There are insufficient slots for time banding, either:\r\n"
                          "a) reduce the slot spacing which is currently 1\r\n"
                          "or\r\n"
                          "b) increase the slots in your panel to 17",
                          "Some appointments exist outside the scope of your panel"}));

    // The band bookkeeping comes back for the next card save or refresh.
    QCOMPARE(result.bands.lastSlot, 14);
    QCOMPARE(result.bands.lastPanel, 1);
    QCOMPARE(result.bands.stackCount, 1);

    // The insufficient-slots check runs even without cards.
    QCOMPARE(messageTexts(placeCards({}, bandedBoard(1, 10))).size(), 1);
    // With 20 slots the 17 bands fit, so an empty board raises nothing.
    QVERIFY(placeCards({}, bandedBoard(1)).events.isEmpty());
}

void TestCardPlacement::blockTime()
{
    // With blockTime, a card's height spans the bands its times cover, at two slots per band.
    PlacementSettings settings = bandedBoard(2);
    settings.blockTime = true;
    const PlacementResult result = placeCards({timedCard(1, 1, QTime(9, 0), QTime(10, 15)),
                                               timedCard(2, 2, QTime(10, 0), QTime(9, 0)),
                                               timedCard(3, 3, QTime(9, 30), QTime(10, 0))},
                                              settings);
    // 75 minutes of 30-minute bands of two slots: 5 slots of 350.
    QCOMPARE(result.contents.cards.at(0).height, 1750);
    // An end before the start cannot be drawn: reported, the card stays in slot order.
    QCOMPARE(messageTexts(result), QStringList{"error 380 in Time Band Position"});
    // Card 2 ends before it starts, so it gets the 300 height of an untimed card and the first
    // slot of panel 2. The error in events records this.
    QCOMPARE(result.contents.cards.at(1).top, 660);
    QCOMPARE(result.contents.cards.at(1).height, 300);
    // Card 3 starts at 09:30, one band in, which is slot 2 at 660 + 700. Its 30 minutes cover one
    // band of two slots, so it is 700 high.
    QCOMPARE(result.contents.cards.at(2).top, 660 + 2 * 350);
    QCOMPARE(result.contents.cards.at(2).height, 700);
}

void TestCardPlacement::reminderRule_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<int>("daysAway");
    QTest::addColumn<bool>("due");

    // A card of today at 10:00 with a five-minute refresh.
    QTest::newRow("09:55 exactly") << QTime(9, 55) << 300000 << false << 0 << false;
    // With a 300000 ms refresh the card is due when now is after 09:55 and before 10:02. Both ends
    // are excluded, as the 09:55 and 10:02 rows show.
    QTest::newRow("just after 09:55") << QTime(9, 55, 1) << 300000 << false << 0 << true;
    QTest::newRow("just before 10:02") << QTime(10, 1, 59) << 300000 << false << 0 << true;
    QTest::newRow("10:02") << QTime(10, 2) << 300000 << false << 0 << false;
    QTest::newRow("09:58") << QTime(9, 58) << 300000 << false << 0 << true;
    // A completed card is not due even inside the window.
    QTest::newRow("completed card") << QTime(9, 58) << 300000 << true << 0 << false;
    // A card on another day is not due, whatever the time.
    QTest::newRow("tomorrow") << QTime(9, 58) << 300000 << false << 1 << false;
    // With the refresh at 0, the card is due once its start time has passed, at 10:01, and not a
    // minute before it.
    QTest::newRow("refresh off, just started") << QTime(10, 1) << 0 << false << 0 << true;
    QTest::newRow("refresh off, before start") << QTime(9, 59) << 0 << false << 0 << false;
}

void TestCardPlacement::reminderRule()
{
    QFETCH(QTime, now);
    QFETCH(int, interval);
    QFETCH(bool, completed);
    QFETCH(int, daysAway);
    QFETCH(bool, due);

    // This is the same day card() gives every row, so daysAway 0 means the card is for today.
    const QDate today(2008, 3, 2);
    CardRow row = timedCard(1, 1, QTime(10, 0));
    row.kivStart = today.addDays(daysAway);
    row.completed = completed;
    PlacementSettings settings = board();
    // The reminder is enabled and given today, the time now and the refresh interval in
    // milliseconds.
    settings.reminder = {true, today, now, interval};
    const PlacementResult result = placeCards({row}, settings);
    QCOMPARE(result.contents.cards.first().due, due);
    // With one card on the board, the result's reminderDue matches that card's due flag.
    QCOMPARE(result.reminderDue, due);

    // With the reminder disabled, even a card that would be due leaves reminderDue false.
    settings.reminder.enabled = false;
    QVERIFY(!placeCards({row}, settings).reminderDue);
}

void TestCardPlacement::reminderMessage_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("text");
    // An interval of a minute or less gives the vague wording, and so does an interval of 0.
    QTest::newRow("60 s") << 60000 << "You have an appointment booked during the next few minutes";
    // Intervals are turned into whole minutes: 90 s, which is 1.5 minutes, shows as 2.
    QTest::newRow("90 s rounds to 2") << 90000 << "You have an appointment booked during the next 2 Minutes";
    // 150 s is 2.5 minutes and shows as 2, so halves round to the even number.
    QTest::newRow("150 s rounds to even") << 150000 << "You have an appointment booked during the next 2 Minutes";
    QTest::newRow("300 s") << 300000 << "You have an appointment booked during the next 5 Minutes";
    QTest::newRow("off") << 0 << "You have an appointment booked during the next few minutes";
}

void TestCardPlacement::reminderMessage()
{
    QFETCH(int, interval);
    QFETCH(QString, text);
    QCOMPARE(ReminderRule::text(interval), text);
    // The title shows the hour without a leading zero and drops the seconds, so 09:05:30 reads
    // 9:05.
    QCOMPARE(ReminderRule::title(QTime(9, 5, 30), QStringLiteral("jo")), QStringLiteral("9:05 : jo you have a reminder"));
}

KIVCARDS_TEST_MAIN(TestCardPlacement)
#include "tst_cardplacement.moc"
