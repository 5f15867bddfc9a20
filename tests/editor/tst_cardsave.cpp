// The card save without the window: its checks in order, the overbooking
// questions, what it writes for a new and an existing card, and how its
// failures end.
#include "support/testmain.h"
#include "editor/carddraft.h"
#include "editor/cardloader.h"
#include "editor/cardsave.h"
#include "editor/overbooking.h"
#include "board/dragdrop.h"
#include "board/periods.h"
#include "store/orgsettings.h"
#include "store/sqlvalue.h"
#include "support/testproject.h"

#include <QApplication>
#include <QSqlRecord>
#include <QtTest>

#include <utility>

namespace {

// Read once, when the program starts; every "today" stamp below is compared with this value.
const QDate Today = QDate::currentDate();
const QString Day = QStringLiteral("2030-06-12");
const QDate DayDate(2030, 6, 12);

// Wraps a TestProject with the organisation settings loaded, panelsMax 20 and a slot spacing of
// 350. Its request lasts across load calls, so a position, panel or template set on it applies to
// every later load.
class Project {
public:
    explicit Project(TestProject::Backend backend = TestProject::Backend::File) : project(backend)
    {
        OrgSettingsStore::loadInto(project.db(), session().settings);
        session().settings.panelsMax = 20;
        document().geometry.slotSpacing = 350;
    }

    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }
    ScriptedDialogs &dialogs() { return project.dialogs; }

    qint32 add(const QVariantMap &columns) { return qint32(project.addCard(columns)); }
    // Adds a one-day booking on Day. Entries in more are inserted after the defaults and replace
    // any with the same key, so {"Owning_Panel", 3} moves it while {"Removed", 1} adds a column.
    qint32 booking(int panel, const char *start, const char *end, const QVariantMap &more = {})
    {
        QVariantMap columns{{"Kiv_Start", Day}, {"Kiv_End", Day}, {"Owning_Panel", panel},
                            {"Start_Time", QString::fromLatin1(start)}, {"End_Time", QString::fromLatin1(end)}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            columns.insert(it.key(), it.value());
        return add(columns);
    }

    // A missing card ends the whole run with qFatal rather than handing back an empty record.
    QSqlRecord row(qint64 ref)
    {
        const auto record = project.db().first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
        if (!record)
            qFatal("no card %d", ref);
        return *record;
    }
    int cardCount() { return project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(); }
    // The highest Kiv_Ref in the table; newCardColumns expects the saved card's ref to equal it.
    qint64 lastRef() { return project.db().scalar(QStringLiteral("SELECT max(Kiv_Ref) FROM tblKivCards")).toLongLong(); }

    // The editor's Load for the card (or a new card when ref is 0).
    CardDraft load(qint64 ref, const QDate &boardDate = DayDate)
    {
        request.cardRef = ref;
        EditorLoad loaded;
        CardLoader(project.context(), Today).load(request, {boardDate, {"One", "Two", "Three"}}, loaded);
        return loaded.draft;
    }

    // The callback counts its calls in *hidden when a counter is given; the overbooking tests
    // expect one call for each overbooking question shown.
    SaveOutcome save(CardDraft &draft, int *hidden = nullptr)
    {
        return CardSave(project.context(), Today).save(draft, [hidden] {
            if (hidden)
                ++*hidden;
        });
    }

    TestProject project;
    EditorRequest request;  // what the editor is asked to open
};

// The draft has no kivRef, so it saves as a new card, one day long, 09:00 to 10:00 unless other
// times are given.
CardDraft newCard(int panel, const QDate &date, const QTime &start = QTime(9, 0), const QTime &end = QTime(10, 0))
{
    CardDraft draft;
    draft.owningPanel = QString::number(panel);
    draft.startDate = date;
    draft.endDate = date;
    draft.startTime = start;
    draft.endTime = end;
    return draft;
}

// A string that does not match HH:mm gives an invalid QTime.
QTime at(const char *text) { return QTime::fromString(QString::fromLatin1(text), QStringLiteral("HH:mm")); }

}  // namespace

class TestCardSave : public QObject {
    Q_OBJECT

private slots:
    void retroPostingRefusedForNewCardsOnly_data();
    void retroPostingRefusedForNewCardsOnly();
    void flipModeRefusesAndPointsAtExit();
    void overbooking_data();
    void overbooking();
    void overbookingAnsweredNoStopsTheSave();
    void newCardColumns_data();
    void newCardColumns();
    void emptyFieldsAreStoredAsNull();
    void oddTextIsStoredAsTyped();
    void panelOutOfRangeIsFiledInPanelOne_data();
    void panelOutOfRangeIsFiledInPanelOne();
    void completionStampKeptFromEarlierTick();
    void removalStampsKeptAfterUnticking();
    void existingCardKeepsItsPositionAndCreationDate();
    void verticalPositionOfNewCards_data();
    void verticalPositionOfNewCards();
    void overLongFieldIsReportedAndNothingWritten_data();
    void overLongFieldIsReportedAndNothingWritten();
    void lockedProjectSaysWaitAndWritesNothing_data();
    void lockedProjectSaysWaitAndWritesNothing();
    void cardChangedByAnotherUserIsNotUndone_data();
    void cardChangedByAnotherUserIsNotUndone();
    void lockIsKeptUntilTheSaveIsWritten_data();
    void lockIsKeptUntilTheSaveIsWritten();
    void cardDeletedMeanwhileCanBeSavedAsNew_data();
    void cardDeletedMeanwhileCanBeSavedAsNew();
};

void TestCardSave::retroPostingRefusedForNewCardsOnly_data()
{
    // Only a new card dated before today with retro posting off is refused; an existing card may
    // keep a past date.
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("allowRetro");
    QTest::addColumn<bool>("refused");
    QTest::newRow("new card, retro off") << false << false << true;
    QTest::newRow("new card, retro on") << false << true << false;
    QTest::newRow("existing card, retro off") << true << false << false;
}

void TestCardSave::retroPostingRefusedForNewCardsOnly()
{
    QFETCH(bool, existing);
    QFETCH(bool, allowRetro);
    QFETCH(bool, refused);
    Project p;
    p.session().settings.allowRetro = allowRetro;
    const QDate yesterday = Today.addDays(-1);
    CardDraft draft = newCard(2, yesterday);
    // The existing card is stored with yesterday's start, loaded back, and given yesterday's dates
    // again before the save.
    if (existing) {
        const qint64 ref = p.add({{"Owning_Panel", 2}, {"Kiv_Start", yesterday.toString(Qt::ISODate)}});
        draft = p.load(ref);
        draft.startDate = draft.endDate = yesterday;
    }
    draft.text(3) = QStringLiteral("late entry");
    const int before = p.cardCount();

    const SaveOutcome outcome = p.save(draft);

    if (refused) {
        // Stopped with the editor shown again, so the user can change the date.
        QCOMPARE(outcome.status, SaveOutcome::Status::Stopped);
        QVERIFY(outcome.showEditorAgain);
        QCOMPARE(p.dialogs().messages.size(), 1);
        QCOMPARE(p.dialogs().last().title, QStringLiteral("OOOOOpppps"));
        QCOMPARE(p.dialogs().last().text,
                 QStringLiteral("You are trying to add a job prior to todays date\r\n"
                                "You have set your options not to allow this, entry for ")
                     + Periods::shortDateText(yesterday) + QStringLiteral(" today is ")
                     + Periods::shortDateText(Today));
        // The refusal comes before any write.
        QCOMPARE(p.cardCount(), before);
    } else {
        QVERIFY(outcome.saved());
        QVERIFY(p.dialogs().messages.isEmpty());
        QCOMPARE(p.row(outcome.ref).value("Kiv3").toString(), QStringLiteral("late entry"));
        QCOMPARE(p.row(outcome.ref).value("Kiv_Start").toString(), yesterday.toString(Qt::ISODate));
    }
}

void TestCardSave::flipModeRefusesAndPointsAtExit()
{
    Project p;
    // Flip mode stops the save before anything is written and points the user at the exit button.
    p.document().setFlipMode(true);
    CardDraft draft = newCard(1, Today);
    const SaveOutcome outcome = p.save(draft);
    QCOMPARE(outcome.status, SaveOutcome::Status::Stopped);
    QCOMPARE(outcome.focus, EditorFocus::ExitButton);
    QCOMPARE(p.dialogs().last().title, QStringLiteral("Sorry No Update during Flip mode"));
    QCOMPARE(p.dialogs().last().text, QStringLiteral("It is inadvisable to Create or Edit KivCards in Re Analyse mode"));
    QCOMPARE(p.cardCount(), 0);
}

void TestCardSave::overbooking_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("units");
    // Each row's single 09:00-10:00 booking on panel 2 is the one the new times are compared with.
    QTest::addColumn<QVariantMap>("bookingChange");  // changes the one 09:00-10:00 booking of panel 2
    QTest::addColumn<QStringList>("titles");

    // a is the question about earlier bookings that finish after this card's start; b is the one
    // about later bookings that start before this card's end.
    const QString a = QStringLiteral("Earlier Bookings with later finishes");
    const QString b = QStringLiteral("Later Bookings where start is before this end time");
    // Read across: 09:30 starts inside the booking, 08:30-09:30 ends inside it. An equal start
    // counts for a new card but not for an existing one, and a start at 10:00, the booking's end,
    // does not overlap.
    QTest::newRow("starts inside: A") << "09:30" << "10:30" << false << 1 << QVariantMap{} << QStringList{a};
    QTest::newRow("ends inside: B") << "08:30" << "09:30" << false << 1 << QVariantMap{} << QStringList{b};
    QTest::newRow("same start, new card: A") << "09:00" << "09:15" << false << 1 << QVariantMap{} << QStringList{a};
    QTest::newRow("same start, existing card: none")
        << "09:00" << "09:15" << true << 1 << QVariantMap{} << QStringList{};
    QTest::newRow("starts at the end: none") << "10:00" << "11:00" << false << 1 << QVariantMap{} << QStringList{};
    // With two units per band one booking is still within room, and removed bookings, other panels
    // and other end dates are never counted.
    QTest::newRow("two units, one booking: none") << "09:30" << "10:30" << false << 2 << QVariantMap{} << QStringList{};
    QTest::newRow("removed booking: none")
        << "09:30" << "10:30" << false << 1 << QVariantMap{{"Removed", 1}} << QStringList{};
    QTest::newRow("other panel: none")
        << "09:30" << "10:30" << false << 1 << QVariantMap{{"Owning_Panel", 3}} << QStringList{};
    QTest::newRow("other end date: none")
        << "09:30" << "10:30" << false << 1 << QVariantMap{{"Kiv_End", "2030-06-13"}} << QStringList{};
    // The booking is widened to 08:00-10:00 so it covers the 08:59 start; the test adds a second
    // booking for the B half.
    QTest::newRow("covers both: A then B")
        << "08:59" << "11:00" << false << 1 << QVariantMap{{"Start_Time", "08:00:00"}} << QStringList{a};
}

void TestCardSave::overbooking()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, existing);
    QFETCH(int, units);
    QFETCH(QVariantMap, bookingChange);
    QFETCH(QStringList, titles);

    Project p;
    p.session().settings.timeBanding = true;
    p.session().settings.timeBandUnits = qint16(units);
    p.booking(2, "09:00:00", "10:00:00", bookingChange);
    // Only this row gets the 10:30-10:45 booking, which starts before the new card's 11:00 end, so
    // B is expected after A.
    if (QTest::currentDataTag() == QByteArray("covers both: A then B")) {
        p.booking(2, "10:30:00", "10:45:00");  // starts inside the new card: check B
        titles << QStringLiteral("Later Bookings where start is before this end time");
    }
    CardDraft draft = newCard(2, DayDate, at(qPrintable(start)), at(qPrintable(end)));
    // The existing card is a booking of its own with the same times; its ref and a Y of 950 make
    // the draft an existing card.
    if (existing) {
        const qint32 own = p.booking(2, qPrintable(start + ":00"), qPrintable(end + ":00"));
        draft.kivRef = QString::number(own);
        draft.yCoordText = QStringLiteral("950");
    }

    int hidden = 0;
    const SaveOutcome outcome = p.save(draft, &hidden);  // every question answered Yes

    // Every question was answered Yes, so each row ends saved, however many questions it asked.
    QVERIFY(outcome.saved());
    QCOMPARE(p.dialogs().titles(), titles);
    QCOMPARE(hidden, titles.size());
    for (const RecordedMessage &message : p.dialogs().messages)
        QCOMPARE(message.buttons, MessageButtons::YesNo);
    // One overlapping booking gives the singular "1 booking" text.
    if (titles.value(0) == QStringLiteral("Earlier Bookings with later finishes"))
        QCOMPARE(p.dialogs().messages.first().text,
                 QStringLiteral("You already have 1 booking covered by this Start Time/End Time for panel 2\r\n"
                                "Click Yes to add this card anyway, or No to change this card"));
    if (titles.value(0) == QStringLiteral("Later Bookings where start is before this end time"))
        QCOMPARE(p.dialogs().messages.first().text,
                 QStringLiteral("You already have 1 booking covered by this End Time for panel 2\r\n"
                                "Click Yes to add this card anyway, or No to change this card"));
}

void TestCardSave::overbookingAnsweredNoStopsTheSave()
{
    Project p;
    p.session().settings.timeBanding = true;
    p.session().settings.timeBandUnits = 1;
    p.booking(2, "09:00:00", "10:00:00");
    // Both bookings contain 09:30, so the question counts "2 bookings".
    p.booking(2, "09:10:00", "10:00:00");
    CardDraft draft = newCard(2, DayDate, at("09:30"), at("10:30"));
    p.dialogs().answers = {DialogAnswer::No};

    int hidden = 0;
    const SaveOutcome outcome = p.save(draft, &hidden);

    // No stops at the first question: B is never asked, focus goes to the start time, and only the
    // two bookings are in the table.
    QCOMPARE(outcome.status, SaveOutcome::Status::Stopped);
    QCOMPARE(outcome.focus, EditorFocus::StartTime);
    QVERIFY(outcome.showEditorAgain);
    QCOMPARE(hidden, 1);
    QCOMPARE(p.dialogs().titles(), QStringList{"Earlier Bookings with later finishes"});
    QVERIFY(p.dialogs().last().text.startsWith(QStringLiteral("You already have 2 bookings covered by")));
    QCOMPARE(p.cardCount(), 2);
}

void TestCardSave::newCardColumns_data() { addBothBackendRows(); }

void TestCardSave::newCardColumns()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Project p(backend);
    p.session().userId = QStringLiteral("mary");
    // Seconds in the start time are kept, as "09:15:30" below.
    CardDraft draft = newCard(4, DayDate, QTime(9, 15, 30), QTime(11, 0));
    // Two days on from Day gives an end of 2030-06-14.
    draft.endDate = DayDate.addDays(2);
    draft.text(3) = QStringLiteral("Smith");
    draft.text(20) = QStringLiteral("last field");
    draft.memo = QStringLiteral("line one\nline two");
    // The colour is stored as its integer value.
    draft.colour = 0x00FF8040;
    draft.completed = true;

    const SaveOutcome outcome = p.save(draft);

    QVERIFY(outcome.saved());
    QCOMPARE(outcome.ref, p.lastRef());
    const QSqlRecord row = p.row(outcome.ref);
    const QString today = Today.toString(Qt::ISODate);
    QCOMPARE(row.value("Owning_Panel").toInt(), 4);
    QCOMPARE(row.value("Kiv_Start").toString(), Day);
    QCOMPARE(row.value("Kiv_End").toString(), QStringLiteral("2030-06-14"));
    QCOMPARE(row.value("Start_Time").toString(), QStringLiteral("09:15:30"));
    QCOMPARE(row.value("End_Time").toString(), QStringLiteral("11:00:00"));
    QCOMPARE(row.value("Kiv3").toString(), QStringLiteral("Smith"));
    QCOMPARE(row.value("Kiv20").toString(), QStringLiteral("last field"));
    QCOMPARE(row.value("Kiv_memo").toString(), QStringLiteral("line one\nline two"));
    QCOMPARE(row.value("Colour").toLongLong(), 0x00FF8040LL);
    // A new card gets today as both creation and card date, the session's user, and today's
    // completion date because it is saved ticked.
    QCOMPARE(row.value("Created_date").toString(), today);
    QCOMPARE(row.value("Card_Date").toString(), today);
    QCOMPARE(row.value("User_Id").toString(), QStringLiteral("mary"));
    QCOMPARE(row.value("Completed").toInt(), 1);
    QCOMPARE(row.value("Completed_Date").toString(), today);
    QCOMPARE(row.value("Removed").toInt(), 0);
    QVERIFY(row.value("Removed_Date").isNull());
    // With no press and no template a new card goes to X 0 and Y 950.
    QCOMPARE(row.value("X_Coord").toInt(), 0);
    QCOMPARE(row.value("Y_Coord").toDouble(), 950.0);
    QVERIFY(p.dialogs().messages.isEmpty());
}

void TestCardSave::emptyFieldsAreStoredAsNull()
{
    Project p;
    // Y_Coord 1200 here only makes the stored card a complete one; emptiness is what is checked.
    const qint64 ref = p.add({{"Owning_Panel", 1}, {"Kiv_Start", Day}, {"Kiv3", "keep"}, {"Kiv4", "clear me"},
                              {"Kiv_memo", "old memo"}, {"Y_Coord", 1200}});
    CardDraft draft = p.load(ref);
    draft.text(4).clear();
    draft.memo.clear();

    QVERIFY(p.save(draft).saved());

    const QSqlRecord row = p.row(ref);
    QCOMPARE(row.value("Kiv3").toString(), QStringLiteral("keep"));
    // Kiv5, Kiv12, Kiv13 and Kiv20 were never set; after the save they are NULL as well, so an
    // empty field is never written as ''.
    for (const char *column : {"Kiv4", "Kiv5", "Kiv12", "Kiv13", "Kiv20", "Kiv_memo"}) {
        QVERIFY2(row.value(column).isNull(), column);
    }
    QCOMPARE(p.project.db()
                 .scalar(QStringLiteral("SELECT count(*) FROM tblKivCards WHERE Kiv5 = '' OR Kiv_memo = ''"))
                 .toInt(),
             0);
}

void TestCardSave::oddTextIsStoredAsTyped()
{
    Project p;
    CardDraft draft = newCard(1, DayDate);
    // Quotes, percent signs, SQL comment marks and non-ASCII text come back unchanged, and the
    // table still holds only this one card.
    const QString odd = QStringLiteral("O'Brien \"Zoë\" 100% ; --");
    draft.text(5) = odd;
    draft.text(6) = QStringLiteral("%_*' OR 1=1");
    draft.memo = QStringLiteral("naïve café — ünïcödé ✓");
    const SaveOutcome outcome = p.save(draft);
    QVERIFY(outcome.saved());
    const QSqlRecord row = p.row(outcome.ref);
    QCOMPARE(row.value("Kiv5").toString(), odd);
    QCOMPARE(row.value("Kiv6").toString(), QStringLiteral("%_*' OR 1=1"));
    QCOMPARE(row.value("Kiv_memo").toString(), draft.memo);
    QCOMPARE(p.cardCount(), 1);
}

void TestCardSave::panelOutOfRangeIsFiledInPanelOne_data()
{
    QTest::addColumn<QString>("panelText");
    QTest::addColumn<QVariant>("stored");
    // Panel 0, anything above panelsMax (20) and negatives are filed in panel 1; 20 itself is
    // kept, and an empty panel leaves the column NULL.
    QTest::newRow("no panel chosen") << "0" << QVariant(1);
    QTest::newRow("above panelsMax") << "21" << QVariant(1);
    QTest::newRow("negative") << "-3" << QVariant(1);
    QTest::newRow("last panel") << "20" << QVariant(20);
    QTest::newRow("in range") << "5" << QVariant(5);
    QTest::newRow("empty leaves it unset") << "" << QVariant();
}

void TestCardSave::panelOutOfRangeIsFiledInPanelOne()
{
    QFETCH(QString, panelText);
    QFETCH(QVariant, stored);
    Project p;
    CardDraft draft = newCard(1, DayDate);
    draft.owningPanel = panelText;
    const SaveOutcome outcome = p.save(draft);
    QVERIFY(outcome.saved());
    const QVariant value = p.row(outcome.ref).value("Owning_Panel");
    // An invalid QVariant in the row marks the case where NULL is expected.
    if (stored.isValid())
        QCOMPARE(value.toInt(), stored.toInt());
    else
        QVERIFY(value.isNull());
}

void TestCardSave::completionStampKeptFromEarlierTick()
{
    Project p;
    const QString lastWeek = Today.addDays(-7).toString(Qt::ISODate);
    const qint32 completedBefore =
        p.add({{"Owning_Panel", 1}, {"Kiv_Start", Day}, {"Completed", 1}, {"Completed_Date", lastWeek}});
    const qint32 open = p.add({{"Owning_Panel", 1}, {"Kiv_Start", Day}});

    CardDraft first = p.load(completedBefore);
    // wasCompleted records the state as loaded, which decides whether the completion date is
    // written again.
    QVERIFY(first.completed);
    QVERIFY(first.wasCompleted);
    first.text(3) = QStringLiteral("edited");
    QVERIFY(p.save(first).saved());
    // The card was already ticked, so last week's date survives the edit.
    QCOMPARE(p.row(completedBefore).value("Completed_Date").toString(), lastWeek);
    QCOMPARE(p.row(completedBefore).value("Completed").toInt(), 1);

    CardDraft second = p.load(open);
    QVERIFY(!second.wasCompleted);
    second.completed = true;
    QVERIFY(p.save(second).saved());
    // Ticked for the first time now, so today is stamped.
    QCOMPARE(p.row(open).value("Completed_Date").toString(), Today.toString(Qt::ISODate));
}

void TestCardSave::removalStampsKeptAfterUnticking()
{
    Project p;
    p.session().userId = QStringLiteral("remover");
    const qint64 ref = p.add({{"Owning_Panel", 1}, {"Kiv_Start", Day}});

    CardDraft draft = p.load(ref);
    draft.removed = true;
    QVERIFY(p.save(draft).saved());
    QSqlRecord row = p.row(ref);
    QCOMPARE(row.value("Removed").toInt(), 1);
    // Removing writes today's date, the session user and the "Never captured" reason.
    QCOMPARE(row.value("Removed_Date").toString(), Today.toString(Qt::ISODate));
    QCOMPARE(row.value("Removed_by").toString(), QStringLiteral("remover"));
    QCOMPARE(row.value("Removed_Reason").toString(), QStringLiteral("Never captured"));

    // Saved again while still removed: the stamps are not written again.
    p.project.db().exec(QStringLiteral("UPDATE tblKivCards SET Removed_Date = '2001-01-01' WHERE Kiv_Ref = ?"), {ref});
    p.session().userId = QStringLiteral("someone else");
    draft = p.load(ref);
    QVERIFY(draft.wasRemoved);
    QVERIFY(p.save(draft).saved());
    QCOMPARE(p.row(ref).value("Removed_Date").toString(), QStringLiteral("2001-01-01"));
    QCOMPARE(p.row(ref).value("Removed_by").toString(), QStringLiteral("remover"));

    draft = p.load(ref);
    // Unticking clears Removed but keeps all three stamps; User_Id follows the user of each save.
    draft.removed = false;
    QVERIFY(p.save(draft).saved());
    row = p.row(ref);
    QCOMPARE(row.value("Removed").toInt(), 0);
    QCOMPARE(row.value("Removed_Date").toString(), QStringLiteral("2001-01-01"));
    QCOMPARE(row.value("Removed_by").toString(), QStringLiteral("remover"));
    QCOMPARE(row.value("Removed_Reason").toString(), QStringLiteral("Never captured"));
    QCOMPARE(row.value("User_Id").toString(), QStringLiteral("someone else"));
}

void TestCardSave::existingCardKeepsItsPositionAndCreationDate()
{
    Project p;
    const qint64 ref = p.add({{"Owning_Panel", 3}, {"Kiv_Start", Day}, {"Created_date", "2020-01-01"},
                              {"Y_Coord", 1234.5}, {"X_Coord", 7}});
    p.request.position.y = 2600;  // a panel pressed since: only a new card goes there
    CardDraft draft = p.load(ref);
    QVERIFY(p.save(draft).saved());
    const QSqlRecord row = p.row(ref);
    // The stored Y is kept, while X is written as 0 on every save.
    QCOMPARE(row.value("Y_Coord").toDouble(), 1234.5);
    QCOMPARE(row.value("X_Coord").toInt(), 0);
    QCOMPARE(row.value("Created_date").toString(), QStringLiteral("2020-01-01"));
    QCOMPARE(draft.newCardY, 0.0f);
}

void TestCardSave::verticalPositionOfNewCards_data()
{
    QTest::addColumn<QString>("how");
    // The interval is the time band length; empty means no time banding.
    QTest::addColumn<double>("pressY");  // -1: no panel pressed since the last save
    QTest::addColumn<QString>("interval");
    QTest::addColumn<double>("expected");
    // A press at 300 still gives 950, while one at 2000 is kept; the toolbar, with nothing
    // pressed, also gives 950 and files the card in panel 1.
    QTest::newRow("double-click near the top") << "panel" << 300.0 << "" << 950.0;
    QTest::newRow("double-click at 2000") << "panel" << 2000.0 << "" << 2000.0;
    QTest::newRow("toolbar, nothing pressed") << "toolbar" << -1.0 << "" << 950.0;
    // A template's Y is used unless a panel was pressed, and a press (3000) wins over it.
    QTest::newRow("template at 1500") << "template1500" << -1.0 << "" << 1500.0;
    QTest::newRow("template at 1500, panel pressed") << "template1500" << 3000.0 << "" << 3000.0;
    // A template at Y 0 gives 950 without banding. With bands from 08:00, its 09:00 start is two
    // half-hour bands in (2000) or one hour band in (1300); the two rows differ by 700, which is 2
    // units times the 350 spacing.
    QTest::newRow("template at 0, no time banding") << "template0" << -1.0 << "" << 950.0;
    QTest::newRow("template at 0, half-hour bands") << "template0" << -1.0 << "00:30:00" << 2000.0;
    QTest::newRow("template at 0, hour bands") << "template0" << -1.0 << "01:00:00" << 1300.0;
}

void TestCardSave::verticalPositionOfNewCards()
{
    QFETCH(QString, how);
    QFETCH(double, pressY);
    QFETCH(QString, interval);
    QFETCH(double, expected);
    Project p;
    ProjectSettings &settings = p.session().settings;
    BoardDocument &document = p.document();
    if (!interval.isEmpty()) {
        settings.timeBanding = true;
        settings.timeBandStart = QTime(8, 0);
        settings.timeBandInterval = QTime::fromString(interval, QStringLiteral("HH:mm:ss"));
        settings.timeBandUnits = 2;
        document.geometry.slotSpacing = 350;
    }
    // A press is recorded in the document's press point.
    if (pressY >= 0)
        PanelPress::press(document, settings, pressY);
    // The press goes with the editor that opens next.
    p.request.position = std::exchange(document.press, PanelPoint{});

    CardDraft draft;
    if (how == QStringLiteral("panel") || how == QStringLiteral("toolbar")) {
        // Panel 1 for the toolbar, panel 4 for a double-click in a panel.
        p.request.panel = how == QStringLiteral("toolbar") ? 1 : 4;
        draft = p.load(0);
    } else {
        // A template card with its own times and the Y under test; load(0) with templateRef set
        // gives a new card from it.
        const double templateY = how == QStringLiteral("template0") ? 0 : 1500;
        const qint32 templ = p.add({{"Owning_Panel", 3}, {"Kiv_Start", "2001-01-01"}, {"Start_Time", "09:00:00"},
                                    {"End_Time", "09:30:00"}, {"Y_Coord", templateY}});
        p.request.templateRef = templ;
        draft = p.load(0);
        QVERIFY(draft.isNew());
    }

    const SaveOutcome outcome = p.save(draft);
    QVERIFY(outcome.saved());
    QCOMPARE(p.row(outcome.ref).value("Y_Coord").toDouble(), expected);
    // The draft's new-card Y is reset once the card is written.
    QCOMPARE(draft.newCardY, 0.0f);
    if (how == QStringLiteral("toolbar"))
        QCOMPARE(p.row(outcome.ref).value("Owning_Panel").toInt(), 1);
}

void TestCardSave::overLongFieldIsReportedAndNothingWritten_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new card") << false;
    QTest::newRow("existing card") << true;
}

void TestCardSave::overLongFieldIsReportedAndNothingWritten()
{
    QFETCH(bool, existing);
    Project p;
    CardDraft draft = newCard(1, DayDate);
    qint64 ref = 0;
    if (existing) {
        ref = p.add({{"Owning_Panel", 1}, {"Kiv_Start", Day}, {"Kiv3", "before"}});
        draft = p.load(ref);
    }
    // 31 characters is too long for Kiv3, so the database rejects the value.
    draft.text(3) = QStringLiteral("x").repeated(31);
    QCOMPARE(draft.text(3).size(), 31);
    const int before = p.cardCount();

    const SaveOutcome outcome = p.save(draft);

    // Failed, not Stopped: one error message names the module and the ErrorNumber::ValueRejected
    // number, and nothing is inserted or changed.
    QCOMPARE(outcome.status, SaveOutcome::Status::Failed);
    QCOMPARE(p.dialogs().messages.size(), 1);
    QVERIFY(p.dialogs().last().text.contains(QStringLiteral("Error found during module KivTop Done")));
    QVERIFY(p.dialogs().last().text.contains(QString::number(ErrorNumber::ValueRejected)));
    QCOMPARE(p.cardCount(), before);
    if (existing)
        QCOMPARE(p.row(ref).value("Kiv3").toString(), QStringLiteral("before"));
}

void TestCardSave::lockedProjectSaysWaitAndWritesNothing_data()
{
    QTest::addColumn<bool>("existing");
    addBackendColumn();
    QTest::newRow("new card") << false << TestProject::Backend::File;
    QTest::newRow("existing card") << true << TestProject::Backend::File;
    // Two file rows, new card and existing card, plus one existing-card row on the server.
    QTest::newRow("existing card, server") << true << TestProject::Backend::Server;
}

// Another user is writing (a file's write lock, the server's writers' lock):
// the save waits a moment, then says so and writes nothing.
void TestCardSave::lockedProjectSaysWaitAndWritesNothing()
{
    QFETCH(bool, existing);
    KIVCARDS_FETCH_BACKEND(backend);
    Project p(backend);
    CardDraft draft = newCard(1, DayDate);
    qint64 ref = 0;
    if (existing) {
        ref = p.add({{"Owning_Panel", 1}, {"Kiv_Start", Day}, {"Kiv3", "before"}});
        draft = p.load(ref);
    }
    draft.text(3) = QStringLiteral("after");
    const int before = p.cardCount();

    // A second connection to the same project stands in for the other user.
    ProjectDatabase other(p.project.path());
    std::optional<Transaction> holding(std::in_place, other);
    // An update inside the open transaction is what takes the lock; the transaction is not
    // committed.
    other.exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'held' WHERE Panel = 1"));
    // A short wait for the lock, rather than the program's five seconds.
    p.project.db().exec(backend == TestProject::Backend::Server ? QStringLiteral("SET lock_timeout = 50")
                                                                : QStringLiteral("PRAGMA busy_timeout = 50"));

    const SaveOutcome outcome = p.save(draft);
    // Destroying the Transaction without a commit ends the other user's hold before the retry
    // below.
    holding.reset();

    QCOMPARE(outcome.status, SaveOutcome::Status::Failed);
    QCOMPARE(p.dialogs().messages.size(), 1);
    QCOMPARE(p.dialogs().last().title, QStringLiteral("KivTop Done"));
    QCOMPARE(p.dialogs().last().text, QStringLiteral("Cant lock the record, wait a second then try again"));
    QCOMPARE(p.cardCount(), before);
    if (existing)
        QCOMPARE(p.row(ref).value("Kiv3").toString(), QStringLiteral("before"));

    // Once the other user is done the same save goes through.
    p.dialogs().clear();
    QVERIFY(p.save(draft).saved());
    QVERIFY(p.dialogs().messages.isEmpty());
}

void TestCardSave::cardDeletedMeanwhileCanBeSavedAsNew_data()
{
    QTest::addColumn<int>("answer");
    addBackendColumn();
    for (const auto &[backend, suffix] : backendRows()) {
        QTest::addRow("Yes: saved as a new card%s", suffix) << int(DialogAnswer::Yes) << backend;
        QTest::addRow("No: back to the card%s", suffix) << int(DialogAnswer::No) << backend;
    }
}

// Another user deletes the card while it is open (their lock had gone
// stale): the save says so plainly and offers a new card.
void TestCardSave::cardDeletedMeanwhileCanBeSavedAsNew()
{
    QFETCH(int, answer);
    KIVCARDS_FETCH_BACKEND(backend);
    Project p(backend);
    // The card is completed on its own date, so a new card made from it keeps the loaded fields.
    const qint64 ref = p.add({{"Owning_Panel", 2}, {"Kiv_Start", Day}, {"Kiv_End", Day}, {"Kiv3", "Boiler"},
                              {"Completed", 1}, {"Completed_Date", "2030-01-01"}});
    CardDraft draft = p.load(ref);
    {
        // The delete runs on its own connection and that connection is closed before the save.
        ProjectDatabase other(p.project.path());
        other.exec(QStringLiteral("DELETE FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
    }
    draft.text(4) = QStringLiteral("Valve");

    p.dialogs().answers.push_back(DialogAnswer(answer));
    const SaveOutcome outcome = p.save(draft);

    QCOMPARE(p.dialogs().messages.size(), 1);
    QCOMPARE(p.dialogs().last().text, QStringLiteral("This KivCard has been deleted by another user.\r\n"
                                                     "Do you want to save it as a new KivCard?"));
    QCOMPARE(p.dialogs().last().buttons, MessageButtons::YesNo);
    // 'tester' is the login of the project's own user; its kivrefopen shows whether the save kept
    // the lock.
    const QVariant lock = p.project.db().scalar(QStringLiteral("SELECT kivrefopen FROM tblUsers WHERE userId = 'tester'"));
    if (answer == int(DialogAnswer::No)) {
        // No: nothing is written and the lock on the vanished ref stays.
        QCOMPARE(outcome.status, SaveOutcome::Status::Stopped);
        QCOMPARE(p.cardCount(), 0);
        QCOMPARE(lock.toInt(), ref);
        return;
    }
    // Yes: the card is inserted under a new ref with the loaded fields and Bob's edit, today as
    // its creation date, and the lock is released.
    QVERIFY(outcome.saved());
    QVERIFY(outcome.ref != ref);
    QCOMPARE(p.cardCount(), 1);
    const QSqlRecord saved = p.row(outcome.ref);
    QCOMPARE(saved.value("Kiv3").toString(), QStringLiteral("Boiler"));
    QCOMPARE(saved.value("Kiv4").toString(), QStringLiteral("Valve"));
    QCOMPARE(saved.value("Owning_Panel").toInt(), 2);
    QCOMPARE(saved.value("Created_date").toString(), SqlValue::date(Today));
    QCOMPARE(lock.toInt(), 0);
}

void TestCardSave::lockIsKeptUntilTheSaveIsWritten_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("panelAfter");
    const QString changed = QStringLiteral("KivCard Changed");
    const QString overbooked = QStringLiteral("Earlier Bookings with later finishes");
    addBackendColumn();
    for (const auto &[backend, suffix] : backendRows()) {
        // A changed card asks "KivCard Changed": Cancel and Yes save nothing, No writes over it.
        // An overbooking asks with No or Yes, and only Yes moves the card to panel 2.
        QTest::addRow("changed: Cancel%s", suffix) << changed << int(DialogAnswer::Cancel) << false << 3 << backend;
        QTest::addRow("changed: Yes, reload%s", suffix) << changed << int(DialogAnswer::Yes) << false << 3 << backend;
        QTest::addRow("changed: No, save over%s", suffix) << changed << int(DialogAnswer::No) << true << 3 << backend;
        QTest::addRow("overbooked: No%s", suffix) << overbooked << int(DialogAnswer::No) << false << 3 << backend;
        QTest::addRow("overbooked: Yes%s", suffix) << overbooked << int(DialogAnswer::Yes) << true << 2 << backend;
    }
}

// While a save's question is open, and after a save that did not happen, the
// card stays locked: another user's drop is refused. The lock goes with the
// write that saves the card.
void TestCardSave::lockIsKeptUntilTheSaveIsWritten()
{
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QFETCH(int, panelAfter);
    KIVCARDS_FETCH_BACKEND(backend);
    Project p(backend);
    p.session().settings.timeBanding = true;
    p.session().settings.timeBandUnits = 1;
    // A booking on panel 2 from 09:00, and the card under test on panel 3 from 09:30, so moving it
    // to panel 2 raises the earlier-bookings question.
    p.booking(2, "09:00:00", "10:00:00");
    const qint64 ref = p.booking(3, "09:30:00", "10:30:00");
    CardDraft draft = p.load(ref);
    // The other connection changes only Kiv5, so in the changed rows the panel stays 3 even when
    // Bob saves over it.
    if (question == QStringLiteral("KivCard Changed")) {
        ProjectDatabase other(p.project.path());
        other.exec(QStringLiteral("UPDATE tblKivCards SET Kiv5 = 'theirs' WHERE Kiv_Ref = ?"), {ref});
    } else {
        draft.owningPanel = QStringLiteral("2");  // into the panel with the 09:00 booking
    }

    // A second user, on a connection of their own, tries to move the card
    // while the question is open.
    TestProject otherUser(QStringLiteral("alice"));
    AppContext &alice = otherUser.context();
    alice.useProject(p.project.path());
    OrgSettingsStore::loadInto(alice.db, alice.session.settings);
    alice.session.userId = QStringLiteral("alice");
    alice.session.userStrength = QStringLiteral("3");
    // Board item 301 is mapped to the card, so Alice's drop of that item reaches it.
    alice.document.placement.cardRefs.insert(301, ref);
    std::optional<DropOutcome> dropWhileAsked;
    // The drop is tried once, while the matching question is shown and before its answer is
    // returned.
    p.dialogs().whileShown = [&](const RecordedMessage &message) {
        if (message.title == question && !dropWhileAsked)
            dropWhileAsked = DragDrop::applyDrop(alice, 301, 5, 950, DayDate);
    };
    p.dialogs().answers.push_back(DialogAnswer(answer));
    const SaveOutcome outcome = p.save(draft);

    QCOMPARE(p.dialogs().messages.first().title, question);
    QVERIFY(dropWhileAsked);
    QVERIFY(!dropWhileAsked->moved);
    // The other user is told who holds the card.
    QCOMPARE(otherUser.dialogs.last().text,
             QStringLiteral("tester has this KivCard open, try again later or ask the other user to exit"));
    // Alice's drop never moved the card; only Bob's own save can change its panel.
    QCOMPARE(p.row(ref).value("Owning_Panel").toInt(), panelAfter);
    QCOMPARE(outcome.saved(), saved);
    const int lock =
        p.project.db().scalar(QStringLiteral("SELECT kivrefopen FROM tblUsers WHERE userId = 'tester'")).toInt();
    // The lock is cleared by the write that saves the card and kept in every other case.
    QCOMPARE(lock, saved ? 0 : ref);
}

void TestCardSave::cardChangedByAnotherUserIsNotUndone_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("reload");
    QTest::addColumn<QString>("panelAfter");
    QTest::addColumn<QString>("kiv4After");
    addBackendColumn();
    for (const auto &[backend, suffix] : backendRows()) {
        // Yes stops with reload set and leaves Alice's panel 4; No saves Bob's whole draft, so
        // panel 2 comes back with his Kiv4; Cancel stops with nothing written.
        QTest::addRow("Yes: reload theirs%s", suffix)
            << int(DialogAnswer::Yes) << int(SaveOutcome::Status::Stopped) << true << "4" << "Boiler" << backend;
        QTest::addRow("No: save over theirs%s", suffix)
            << int(DialogAnswer::No) << int(SaveOutcome::Status::Saved) << false << "2" << "Valve" << backend;
        QTest::addRow("Cancel: back to the card%s", suffix)
            << int(DialogAnswer::Cancel) << int(SaveOutcome::Status::Stopped) << false << "4" << "Boiler" << backend;
    }
}

// Bob has the card open; Alice (her own connection) moves it to panel 4; Bob
// edits another field and saves. Bob is told and chooses; nothing of Alice's
// change goes without his say.
void TestCardSave::cardChangedByAnotherUserIsNotUndone()
{
    QFETCH(int, answer);
    QFETCH(int, status);
    QFETCH(bool, reload);
    QFETCH(QString, panelAfter);
    QFETCH(QString, kiv4After);
    KIVCARDS_FETCH_BACKEND(backend);
    Project p(backend);
    p.session().userId = QStringLiteral("bob");
    const qint64 ref = p.add({{"Owning_Panel", 2}, {"Kiv_Start", Day}, {"Kiv_End", Day}, {"Kiv4", "Boiler"}});
    CardDraft draft = p.load(ref);
    {
        // Alice's change is committed and her connection closed before Bob saves.
        ProjectDatabase alice(p.project.path());
        Transaction transaction(alice);
        alice.exec(QStringLiteral("UPDATE tblKivCards SET Owning_Panel = 4 WHERE Kiv_Ref = ?"), {ref});
        transaction.commit();
    }
    draft.text(4) = QStringLiteral("Valve");

    p.dialogs().answers.push_back(DialogAnswer(answer));
    const SaveOutcome outcome = p.save(draft);
    QCOMPARE(int(outcome.status), status);
    QCOMPARE(outcome.reload, reload);
    QCOMPARE(p.dialogs().messages.size(), 1);
    QCOMPARE(p.dialogs().last().title, QStringLiteral("KivCard Changed"));
    QCOMPARE(p.dialogs().last().text,
             QStringLiteral("This KivCard has been changed by another user since you opened it.\r\n"
                            "Click Yes to reload it with their changes (yours are not saved),\r\n"
                            "No to save your version over theirs, or Cancel to go back to the card."));
    QCOMPARE(p.dialogs().last().buttons, MessageButtons::YesNoCancel);
    QCOMPARE(p.row(ref).value("Owning_Panel").toString(), panelAfter);
    QCOMPARE(p.row(ref).value("Kiv4").toString(), kiv4After);

    // A draft read after Alice's change meets no question when saved, and it keeps her panel.
    if (reload) {
        // Read again, the card shows Alice's panel and saves without a question.
        CardDraft again = p.load(ref);
        QCOMPARE(again.owningPanel, QStringLiteral("4"));
        again.text(5) = QStringLiteral("Checked");
        p.dialogs().clear();
        QVERIFY(p.save(again).saved());
        QVERIFY(p.dialogs().messages.isEmpty());
        QCOMPARE(p.row(ref).value("Owning_Panel").toString(), QStringLiteral("4"));
    }
}

KIVCARDS_TEST_MAIN(TestCardSave)
#include "tst_cardsave.moc"
