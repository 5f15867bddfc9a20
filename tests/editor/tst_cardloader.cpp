// The editor's Load without the window: an existing card (with its lock), a
// new card (panel, date deduced from the panel, time from the click), a
// fast-create template, the labels, the drop-down flags, the panel list and
// the Load's failures.
#include "support/testmain.h"
#include "editor/cardloader.h"
#include "store/orgsettings.h"
#include "support/testproject.h"

#include <QApplication>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Captured once and handed to every CardLoader as its today, so a card dated from it (three days
// back in the first test) matches the elapsed-days tooltip the loader works out from the same
// value.
const QDate Today = QDate::currentDate();

// Builds the board's panel headings "Panel 1" to "Panel N". In normal mode these become the
// editor's panel list, so count sets how many entries the load returns; 0 gives an empty list.
QStringList headings(int count)
{
    QStringList list;
    for (int panel = 1; panel <= count; ++panel)
        list << QStringLiteral("Panel %1").arg(panel);
    return list;
}

// Bundles a TestProject with the loader call. Each test builds its own, so database, session,
// document and scripted dialogs start fresh and messages from one test never reach another.
class Project {
public:
    Project()
    {
        // The stored organisation settings are loaded first and only then overridden. Reversing
        // the order would let loadInto replace the fixed panelsMax of 20 that the default load of
        // 20 panels relies on.
        OrgSettingsStore::loadInto(project.db(), session().settings);
        session().settings.panelsMax = 20;
        document().geometry.slotSpacing = 350;
    }

    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }
    ScriptedDialogs &dialogs() { return project.dialogs; }
    // Inserts a card row with just the given columns and returns its ref as qint32, the type the
    // request fields take.
    qint32 add(const QVariantMap &columns) { return qint32(project.addCard(columns)); }

    // Runs a new CardLoader on the current request with the board date and that many headings.
    // Because the loader is built on each call, settings changed on the session or document
    // beforehand are the ones it sees.
    EditorLoad load(const QDate &boardDate = QDate(2030, 6, 12), int panels = 20)
    {
        return CardLoader(project.context(), Today).run(request, {boardDate, headings(panels)});
    }
    // Reads the kivrefopen value of one user row, which holds the ref of the card that user has
    // open. Tests compare it with a card ref, or count non-zero rows to show that no lock was
    // taken.
    QVariant lockOf(const QString &user)
    {
        return project.db().scalar(QStringLiteral("SELECT kivrefopen FROM tblUsers WHERE userId = ?"), {user});
    }

    TestProject project;
    EditorRequest request;  // what the editor is asked to open
};

}  // namespace

// Each slot is a Qt Test case. A slot ending in _data adds the rows that QFETCH reads in the slot
// of the same name, which then runs once per row.
class TestCardLoader : public QObject {
    Q_OBJECT

private slots:
    void existingCardIsReadAndLocked();
    void readOnlyUserSeesTheCardWithoutLocking();
    void panelOutOfRange_data();
    void panelOutOfRange();
    void newCardDateFromThePanel_data();
    void newCardDateFromThePanel();
    void newCardTimeFromTheClick_data();
    void newCardTimeFromTheClick();
    void templateFillsANewCard();
    void labelsFromTheAliases();
    void dropDownFlagsFromTheAliases();
    void panelListInFlipMode();
    void missingColumnHasItsOwnMessage();
    void cardDeletedMeanwhileIsSaidPlainly();
};

void TestCardLoader::existingCardIsReadAndLocked()
{
    Project p;
    const QDate start = Today.addDays(-3);
    // The card fills every kind of field the loader reads (dates, times, low and high text fields,
    // memo, colour, both flags and Y coordinate), so one load checks each mapping.
    const qint64 ref = p.add({{"Owning_Panel", 7}, {"Kiv_Start", start.toString(Qt::ISODate)},
                              {"Kiv_End", start.addDays(2).toString(Qt::ISODate)}, {"Start_Time", "08:15:20"},
                              {"End_Time", "17:00:00"}, {"Kiv3", "Alpha"}, {"Kiv12", "Twelve"}, {"Kiv13", "Lower"},
                              {"Kiv20", "bob@example.org"}, {"Kiv_memo", "notes"}, {"Colour", 0x123456},
                              {"Completed", 1}, {"Removed", 1}, {"Y_Coord", 1250}});
    p.request.cardRef = ref;

    const EditorLoad loaded = p.load();

    const CardDraft &card = loaded.draft;
    QCOMPARE(card.kivRef, QString::number(ref));
    QVERIFY(!card.isNew());
    QCOMPARE(card.owningPanel, QStringLiteral("7"));
    // panelSelection is a zero-based index into the drop-down: owning panel 7 selects entry 6.
    QCOMPARE(loaded.panelSelection, 6);
    QCOMPARE(card.startDate, start);
    QCOMPARE(card.endDate, start.addDays(2));
    QCOMPARE(card.startTime, QTime(8, 15, 20));
    QCOMPARE(card.endTime, QTime(17, 0));
    QCOMPARE(card.text(3), QStringLiteral("Alpha"));
    QCOMPARE(card.text(12), QStringLiteral("Twelve"));
    QCOMPARE(card.text(13), QStringLiteral("Lower"));
    QCOMPARE(card.text(20), QStringLiteral("bob@example.org"));
    QCOMPARE(card.memo, QStringLiteral("notes"));
    QCOMPARE(card.colour, 0x123456u);
    // Both the current and the was-flags come from the stored value 1; the template test shows a
    // new card clears both.
    QVERIFY(card.completed && card.wasCompleted);
    QVERIFY(card.removed && card.wasRemoved);
    QCOMPARE(card.yCoordText, QStringLiteral("1250"));
    QCOMPARE(card.cardY, 1250);
    QCOMPARE(loaded.startDateToolTip, QStringLiteral("3 days elapsed until today"));
    QCOMPARE(loaded.printToolTip, QStringLiteral("Print details for this card #") + QString::number(ref));
    QVERIFY(loaded.doneAllowed && loaded.replicateAllowed && loaded.printAllowed);
    QVERIFY(p.dialogs().messages.isEmpty());
    // Opening an editable card writes its ref into the tester row, which is the lock the read-only
    // and new-card tests show is absent.
    QCOMPARE(p.lockOf(QStringLiteral("tester")).toInt(), ref);
}

void TestCardLoader::readOnlyUserSeesTheCardWithoutLocking()
{
    Project p;
    // With userStrength "1" the card still loads, but done and replicate are refused while print
    // stays allowed. No user row gets a lock, checked by counting every non-zero kivrefopen.
    p.session().userStrength = QStringLiteral("1");
    const qint64 ref = p.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv3", "look only"}});
    p.request.cardRef = ref;
    const EditorLoad loaded = p.load();
    QCOMPARE(loaded.draft.text(3), QStringLiteral("look only"));
    QVERIFY(!loaded.doneAllowed);
    QVERIFY(!loaded.replicateAllowed);
    QVERIFY(loaded.printAllowed);
    QCOMPARE(p.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblUsers WHERE kivrefopen <> 0")).toInt(), 0);
}

void TestCardLoader::panelOutOfRange_data()
{
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("panelsMax");
    QTest::addColumn<int>("boardPanels");
    QTest::addColumn<bool>("message");
    QTest::addColumn<int>("selection");
    // Panel 0 and panel 21 over panelsMax 20 are out of range: a message, and selection -1 when
    // the list has only 20 entries. With 30 board headings panel 21 is still listed, so it selects
    // index 20. Panels 40 and 50 within a matching panelsMax select panel minus 1, with no
    // message.
    QTest::newRow("panel 0") << 0 << 20 << 20 << true << -1;
    QTest::newRow("above panelsMax") << 21 << 20 << 20 << true << -1;
    QTest::newRow("above panelsMax, listed") << 21 << 20 << 30 << true << 20;
    QTest::newRow("panel 40 of 40") << 40 << 40 << 40 << false << 39;
    QTest::newRow("panel 50 of 50") << 50 << 50 << 50 << false << 49;
}

void TestCardLoader::panelOutOfRange()
{
    QFETCH(int, panel);
    QFETCH(int, panelsMax);
    QFETCH(int, boardPanels);
    QFETCH(bool, message);
    QFETCH(int, selection);
    Project p;
    p.session().settings.panelsMax = qint16(panelsMax);
    p.request.cardRef = p.add({{"Owning_Panel", panel}, {"Kiv_Start", "2030-06-12"}, {"Kiv3", "still loads"}});

    const EditorLoad loaded = p.load(QDate(2030, 6, 12), boardPanels);

    QCOMPARE(loaded.panelSelection, selection);
    // In every row the list holds one entry per board heading, and the card's fields load whether
    // or not the panel is in range.
    QCOMPARE(loaded.panelEntries.size(), boardPanels);
    QCOMPARE(loaded.draft.text(3), QStringLiteral("still loads"));
    if (message) {
        QCOMPARE(p.dialogs().messages.size(), 1);
        QCOMPARE(p.dialogs().last().title, QStringLiteral("Panel Out of Range"));
        QCOMPARE(p.dialogs().last().text,
                 QStringLiteral("This record is Black to highlight the fact that the panel is out of Range, please "
                                "select a panel\r\nfrom the drop down, then click the check box to save and correct "
                                "the record"));
    } else {
        QVERIFY(p.dialogs().messages.isEmpty());
    }
}

void TestCardLoader::newCardDateFromThePanel_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<bool>("deduce");
    QTest::addColumn<bool>("ignorePanel1");
    QTest::addColumn<int>("panel");
    QTest::addColumn<QDate>("board");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<bool>("nextMonth");

    // Board dates around Wednesday 2008-03-12. In week view panel n is Monday (10th) plus n-1
    // days, so panel 3 is the 12th even from Friday the 14th. With ignorePanel1 it is Monday plus
    // n-2, so panel 3 is Tuesday the 11th, and panel 1 keeps the board date. Panel 8 lies past
    // Sunday and also keeps it.
    const QDate wednesday(2008, 3, 12);
    QTest::newRow("week, panel 3 is Wednesday") << "w" << true << false << 3 << QDate(2008, 3, 14) << wednesday << false;
    QTest::newRow("week, panel 1 is Monday") << "w" << true << false << 1 << wednesday << QDate(2008, 3, 10) << false;
    QTest::newRow("week, ignore panel 1: panel 3 is Tuesday")
        << "w" << true << true << 3 << wednesday << QDate(2008, 3, 11) << false;
    QTest::newRow("week, ignore panel 1: panel 1 deduces nothing")
        << "w" << true << true << 1 << wednesday << wednesday << false;
    QTest::newRow("week, panel 8 is past Sunday") << "w" << true << false << 8 << wednesday << wednesday << false;
    QTest::newRow("Deduce Date off") << "w" << false << false << 3 << QDate(2008, 3, 14) << QDate(2008, 3, 14) << false;
    // Month view takes the panel as the day of the month: panel 20 gives March 20. April has 30
    // days, so panel 31 keeps the board date and raises the next-month message.
    QTest::newRow("month, panel 20") << "m" << true << false << 20 << wednesday << QDate(2008, 3, 20) << false;
    QTest::newRow("month of 30 days, panel 31")
        << "m" << true << false << 31 << QDate(2008, 4, 9) << QDate(2008, 4, 9) << true;
    QTest::newRow("quarter deduces nothing") << "q" << true << false << 3 << wednesday << wednesday << false;
    // Year view takes the panel as the month and keeps the board's day: July 12 becomes March 12.
    // From May 31, panel 2 becomes February 29, the last day of leap-year 2008's February.
    QTest::newRow("year, panel 3 is March") << "y" << true << false << 3 << QDate(2008, 7, 12) << QDate(2008, 3, 12)
                                          << false;
    QTest::newRow("year from the 31st, panel 2 is February's last day")
        << "y" << true << false << 2 << QDate(2008, 5, 31) << QDate(2008, 2, 29) << false;
}

void TestCardLoader::newCardDateFromThePanel()
{
    QFETCH(QString, period);
    QFETCH(bool, deduce);
    QFETCH(bool, ignorePanel1);
    QFETCH(int, panel);
    QFETCH(QDate, board);
    QFETCH(QDate, expected);
    QFETCH(bool, nextMonth);
    Project p;
    p.document().setPeriodView(period);
    p.document().options.deduceDate = deduce;
    p.document().options.ignorePanel1 = ignorePanel1;
    // Only a panel is set and no card ref, so the loader builds a new card. Start and end both
    // take the deduced date, and the owning panel is the clicked one.
    p.request.panel = panel;

    const EditorLoad loaded = p.load(board);

    QVERIFY(loaded.draft.isNew());
    QCOMPARE(loaded.draft.startDate, expected);
    QCOMPARE(loaded.draft.endDate, expected);
    QCOMPARE(loaded.draft.owningPanel, QString::number(panel));
    if (nextMonth) {
        // Only the month overflow posts a message, and it has an empty title.
        QCOMPARE(p.dialogs().messages.size(), 1);
        QCOMPARE(p.dialogs().last().title, QString());
        QCOMPARE(p.dialogs().last().text, QStringLiteral("This moves into the next month, the DATE will NOT be DEDUCED"));
    } else {
        QVERIFY(p.dialogs().messages.isEmpty());
    }
}

void TestCardLoader::newCardTimeFromTheClick_data()
{
    QTest::addColumn<bool>("timeBanding");
    QTest::addColumn<QTime>("click");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    // With time banding off both times are 12:00. With banding on, a 09:30 click starts at 09:30
    // and ends one 45-minute interval later, at 10:15. A click at 00:00 or none at all falls back
    // to 12:00 to 12:30, thirty minutes rather than the band interval.
    QTest::newRow("no time banding") << false << QTime(9, 30) << QTime(12, 0) << QTime(12, 0);
    QTest::newRow("clicked 09:30") << true << QTime(9, 30) << QTime(9, 30) << QTime(10, 15);
    QTest::newRow("clicked at the very top") << true << QTime(0, 0) << QTime(12, 0) << QTime(12, 30);
    QTest::newRow("never clicked") << true << QTime() << QTime(12, 0) << QTime(12, 30);
}

void TestCardLoader::newCardTimeFromTheClick()
{
    QFETCH(bool, timeBanding);
    QFETCH(QTime, click);
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    Project p;
    p.session().settings.timeBanding = timeBanding;
    p.session().settings.timeBandInterval = QTime(0, 45);
    p.request.position.time = click;
    p.request.panel = 2;
    // The default colour is stored as decimal text in the settings, and the draft's colour is that
    // number as an unsigned value.
    p.session().settings.cardColour = QStringLiteral("16744703");

    const EditorLoad loaded = p.load();

    QCOMPARE(loaded.draft.startTime, start);
    QCOMPARE(loaded.draft.endTime, end);
    QCOMPARE(loaded.draft.colour, 16744703u);
    QVERIFY(!loaded.draft.completed && !loaded.draft.removed);
    // A new card can't be replicated or printed, shows the design-time Y text and takes no lock.
    QVERIFY(!loaded.replicateAllowed);
    QVERIFY(!loaded.printAllowed);
    QCOMPARE(loaded.draft.yCoordText, CardDraft::YcoordDesignText);
    QCOMPARE(p.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblUsers WHERE kivrefopen <> 0")).toInt(), 0);
}

void TestCardLoader::templateFillsANewCard()
{
    Project p;
    // The template carries old dates, both flags and a Y coordinate, so the test can show which of
    // its values a fast-created card keeps.
    const qint32 templ = p.add({{"Owning_Panel", 5}, {"Kiv_Start", "2001-02-03"}, {"Kiv_End", "2001-02-04"},
                                {"Start_Time", "14:00:00"}, {"End_Time", "15:30:00"}, {"Kiv4", "Repeat me"},
                                {"Kiv19", "lower too"}, {"Kiv_memo", "template memo"}, {"Colour", 0x00AA00},
                                {"Completed", 1}, {"Removed", 1}, {"Y_Coord", 1600}});
    p.request.templateRef = templ;
    const QDate board(2030, 6, 12);

    const EditorLoad loaded = p.load(board);

    const CardDraft &card = loaded.draft;
    QVERIFY(loaded.fastCreate);
    QVERIFY(card.isNew());
    // The loader writes the template's ref into request.cardRef, though the draft itself stays
    // new.
    QCOMPARE(p.request.cardRef, templ);
    QCOMPARE(card.owningPanel, QStringLiteral("5"));
    // Dates come from the board, not the template's 2001 dates. Times, texts, memo, colour and Y
    // text are copied, while completed and removed are cleared.
    QCOMPARE(card.startDate, board);
    QCOMPARE(card.endDate, board);
    QCOMPARE(card.startTime, QTime(14, 0));
    QCOMPARE(card.endTime, QTime(15, 30));
    QCOMPARE(card.text(4), QStringLiteral("Repeat me"));
    QCOMPARE(card.text(19), QStringLiteral("lower too"));
    QCOMPARE(card.memo, QStringLiteral("template memo"));
    QCOMPARE(card.colour, 0x00AA00u);
    QCOMPARE(card.yCoordText, QStringLiteral("1600"));
    QVERIFY(!card.completed && !card.wasCompleted);
    QVERIFY(!card.removed && !card.wasRemoved);
    QVERIFY(!loaded.replicateAllowed);
    QVERIFY(loaded.printAllowed);
    QVERIFY(loaded.startDateToolTip.isEmpty());
    QCOMPARE(p.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblUsers WHERE kivrefopen <> 0")).toInt(), 0);
}

void TestCardLoader::labelsFromTheAliases()
{
    Project p;
    ProjectDatabase &db = p.project.db();
    // Sets the display name and Showme flag of one alias row, looked up by its Kiv_Cardname.
    auto alias = [&](const char *key, const QVariant &name, bool showme) {
        db.exec(QStringLiteral("UPDATE tblTCA SET Display_name = ?, Showme = ? WHERE Kiv_Cardname = ?"),
                {name, showme ? 1 : 0, QString::fromLatin1(key)});
    };
    // Every alias is blanked and hidden first, so only the five set below can change a caption.
    db.exec(QStringLiteral("UPDATE tblTCA SET Display_name = NULL, Showme = 0"));
    alias("lblCompleted", QStringLiteral("Done"), true);
    alias("lblKiv6", QStringLiteral("Customer"), true);
    alias("lblKiv16", QStringLiteral("E-mail"), true);
    alias("lblKiv3", QStringLiteral("Hidden alias"), false);
    // A QString-typed QVariant with no value is null, so Display_name is stored as NULL while
    // Showme is 1.
    alias("lblKiv4", QVariant(QMetaType(QMetaType::QString)), true);
    p.request.panel = 1;

    const EditorLoad loaded = p.load();

    // Caption keys don't always match the alias names: lblCompleted fills lblComplete, and lblKiv6
    // fills lblkiv6. A hidden or null alias falls back to the field's own name, such as Kiv3, and
    // Start_Time's default is StartTime. 25 captions come back in all.
    QCOMPARE(loaded.captions.value(QStringLiteral("lblComplete")), QStringLiteral("Done"));
    QCOMPARE(loaded.captions.value(QStringLiteral("lblkiv6")), QStringLiteral("Customer"));
    QCOMPARE(loaded.captions.value(QStringLiteral("lblkiv16")), QStringLiteral("E-mail"));
    QCOMPARE(loaded.captions.value(QStringLiteral("lblKiv3")), QStringLiteral("Kiv3"));
    QCOMPARE(loaded.captions.value(QStringLiteral("lblKiv4")), QStringLiteral("Kiv4"));
    QCOMPARE(loaded.captions.value(QStringLiteral("lblStart_Time")), QStringLiteral("StartTime"));
    QCOMPARE(loaded.captions.size(), 25);
}

void TestCardLoader::dropDownFlagsFromTheAliases()
{
    Project p;
    // Every drop-down flag is cleared first, so only the four names set here can turn one on.
    p.project.db().exec(QStringLiteral("UPDATE tblTCA SET Combome = 0"));
    p.project.db().exec(QStringLiteral(
        "UPDATE tblTCA SET Combome = 1 WHERE Kiv_Cardname IN ('lblKiv3', 'lblKiv12', 'lblKiv20', 'lblKiv_Start')"));
    p.request.panel = 1;

    const EditorLoad loaded = p.load();

    // The 18 flags cover Kiv3 to Kiv20 at index number minus 3: Kiv3 is 0, Kiv12 is 9 and Kiv20 is
    // 17. Kiv_Start's Combome has no slot among them.
    std::array<bool, 18> expected{};
    expected[0] = expected[9] = expected[17] = true;
    QCOMPARE(loaded.fieldHasList, expected);
}

void TestCardLoader::panelListInFlipMode()
{
    Project p;
    // In flip mode the list shows plain numbers 1 to N instead of the headings, and panel 3
    // selects index 2.
    p.document().setFlipMode(true);
    p.request.panel = 3;
    const EditorLoad loaded = p.load(QDate(2030, 6, 12), 4);
    QCOMPARE(loaded.panelEntries, (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(loaded.panelSelection, 2);

    // Turning flip mode off on the same project brings the headings back on the next load.
    p.document().setFlipMode(false);
    QCOMPARE(p.load(QDate(2030, 6, 12), 2).panelEntries, (QStringList{"Panel 1", "Panel 2"}));
}

void TestCardLoader::missingColumnHasItsOwnMessage()
{
    Project p;
    const qint64 ref = p.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv3", "loaded anyway"}});
    // With Combome dropped, the card is still read, but exactly one KivTop Load message appears.
    // Its text begins with the conversion hint and carries the error number between commas.
    p.project.db().exec(QStringLiteral("ALTER TABLE tblTCA DROP COLUMN Combome"));
    p.request.cardRef = ref;

    const EditorLoad loaded = p.load();

    QCOMPARE(loaded.draft.text(3), QStringLiteral("loaded anyway"));
    QCOMPARE(p.dialogs().messages.size(), 1);
    QCOMPARE(p.dialogs().last().title, QStringLiteral("KivTop Load"));
    QVERIFY(p.dialogs().last().text.startsWith(
        QStringLiteral("I suspect a new version of the database has been issued,\r\nand as yet you have not converted "
                       "to it, or else someone may have tampered with it\r\n\r\n")));
    QVERIFY(p.dialogs().last().text.contains(QStringLiteral(", -2147217904, ")));
}

// The board still showed the card, but another user has deleted it.
void TestCardLoader::cardDeletedMeanwhileIsSaidPlainly()
{
    Project p;
    const qint64 ref = p.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}});
    {
        // A second connection to the same database file deletes the card. Its scope closes it
        // before the load runs.
        ProjectDatabase other(p.project.path());
        other.exec(QStringLiteral("DELETE FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
    }
    p.request.cardRef = ref;
    const EditorLoad loaded = p.load();
    // The load reports gone, shows one untitled message and leaves no lock behind.
    QVERIFY(loaded.gone);
    QCOMPARE(p.dialogs().messages.size(), 1);
    QCOMPARE(p.dialogs().last().title, QString());
    QCOMPARE(p.dialogs().last().text, QStringLiteral("This KivCard has been deleted by another user."));
    QCOMPARE(p.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblUsers WHERE kivrefopen <> 0")).toInt(), 0);
}

KIVCARDS_TEST_MAIN(TestCardLoader)
#include "tst_cardloader.moc"
