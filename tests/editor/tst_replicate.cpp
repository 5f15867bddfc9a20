// Replicating a card without the window: the dates of the seven options, the
// number box's rules, the count message, the posting-into-the-past and
// large-number checks, what each copy is written with, the booking questions
// on a time-banded board, and how a run ends when it is stopped or fails,
// with another user working on the same file.
#include "support/testmain.h"
#include "editor/carddraft.h"
#include "editor/replicaterules.h"
#include "editor/replicaterun.h"
#include "store/orgsettings.h"
#include "store/projectdatabase.h"
#include "support/testproject.h"

#include <QSqlRecord>
#include <QtTest>

Q_DECLARE_METATYPE(ReplicateOption)

namespace {

// Read once when the test binary starts, and passed to every run as its "today". The checks for
// the past and the stamps on copies are made against this value, not against a fresh clock.
const QDate Today = QDate::currentDate();
const QDate Future(2030, 6, 12);  // a Wednesday
// Thirty characters long. A copy must store the whole of it in a text column, with nothing cut
// off.
const QString Thirty = QStringLiteral("123456789012345678901234567890");

// Parses each ISO text into a date, in the order given. A text that does not parse gives an
// invalid QDate, so a typo in a row shows up as a failed comparison.
QList<QDate> days(std::initializer_list<const char *> texts)
{
    QList<QDate> list;
    for (const char *text : texts)
        list << QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
    return list;
}

// Wraps a TestProject, which is a file project by default or a server project when asked. The
// settings are read from the project's own database first, then two are overridden. Without that
// order, the stored values would replace the overrides.
class Project {
public:
    explicit Project(TestProject::Backend backend = TestProject::Backend::File) : project(backend)
    {
        OrgSettingsStore::loadInto(project.db(), session().settings);
        session().settings.panelsMax = 20;
        // Lets runs start on any date, so that rows dated in 2030 or 9999 pass the check for the
        // past. Only the test for that check turns it off.
        session().settings.allowRetro = true;
    }

    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }
    ScriptedDialogs &dialogs() { return project.dialogs; }
    ProjectDatabase &db() { return project.db(); }

    // Narrows the new card's reference to 32 bits.
    qint32 add(const QVariantMap &columns) { return qint32(project.addCard(columns)); }

    // The saved card the editor shows: panel 2, 09:30 to 10:30 on Future.
    qint32 source()
    {
        // The values are chosen to be recognised in copies. Y_Coord, the colour and the memo with
        // its line break must carry over unchanged. User_Id and Created_date must be replaced by
        // the session's user and Today. Kiv20 mixes a quote, a percent sign and non-ASCII letters.
        return add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv_End", "2030-06-12"},
                    {"Start_Time", "09:30:00"}, {"End_Time", "10:30:00"}, {"Kiv3", "Alpha"},
                    {"Kiv20", "O'Brien 100% «ü»"}, {"Kiv_memo", "Line one\nLine two"}, {"Colour", 0x00112233},
                    {"Y_Coord", 1650}, {"User_Id", "someone"}, {"Created_date", "2020-01-01"}});
    }
    // The reference must name a saved card: the result of savedCard is dereferenced without a
    // check.
    CardDraft card(qint64 ref) { return *ReplicateRun::savedCard(db(), ref); }

    // Builds a fresh ReplicateRun for each call, with Today and the date the board shows. It then
    // runs it with the option, the number box's raw text, the start date and whether to warn about
    // bookings. Anything that lasts from one call to the next lives in the document or the
    // database, not in the run.
    ReplicateOutcome run(const CardDraft &card, ReplicateOption option, const QString &count, const QDate &from,
                         bool warn = false, const QDate &boardDate = Future)
    {
        return ReplicateRun(project.context(), Today, boardDate).run(card, {option, count, from, warn});
    }

    // Counts every row, the source card included. A run that writes nothing leaves this at the
    // number of cards added by hand.
    int cardCount() { return db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(); }
    QSqlRecord row(qint64 ref)
    {
        // The row must exist: the optional result is dereferenced without a check.
        return *db().first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
    }
    // Returns the stored start dates in the order of the references given. The comparisons
    // therefore also check the order in which copies were created.
    QList<QDate> storedDates(const QList<qint64> &refs)
    {
        QList<QDate> list;
        for (const qint64 ref : refs)
            list << QDate::fromString(row(ref).value(QStringLiteral("Kiv_Start")).toString(), Qt::ISODate);
        return list;
    }

    TestProject project;
};

}  // namespace

// Each slot named with "_data" fills the rows that the slot of the same name runs once per row.
// The rule slots call ReplicateRules directly, with no database. The other slots run a whole
// ReplicateRun against a project and check the rows written and the dialogs scripted in it.
class TestReplicate : public QObject {
    Q_OBJECT

private slots:
    // Pure rules: the dates each option makes, the count message, the number box and the
    // large-number question.
    void optionDates_data();
    void optionDates();
    void countMessages_data();
    void countMessages();
    void numberBox_data();
    void numberBox();
    void largeNumberAskedOnlyForLongDailyAndWeeklyRuns_data();
    void largeNumberAskedOnlyForLongDailyAndWeeklyRuns();

    // Whole runs on one connection: rows written, stamps, refusals and the board refresh.
    void eachOptionWritesItsDatesAndSaysSo_data();
    void eachOptionWritesItsDatesAndSaysSo();
    void copiesCarryTheEditorsCardColumnByColumn_data();
    void copiesCarryTheEditorsCardColumnByColumn();
    void completedAndRemovedCopies();
    void retroOffRefusesAStartBeforeToday();
    void largeNumberAnsweredNoWritesNothing();
    void refusedNumberWritesNothing_data();
    void refusedNumberWritesNothing();
    void boardRedrawnOnlyForTheBoardsDate();
    void copiesKeepTheLengthOfACardOfSeveralDays();
    void copiesPastTheLastDateAreRefused_data();
    void copiesPastTheLastDateAreRefused();
    void aStoredDateThatCannotBeReadIsKept();

    // Time-banded bookings, a database error and a second connection working on the same file.
    void fullBandAnsweredNoKeepsTheCopiesBeforeIt_data();
    void fullBandAnsweredNoKeepsTheCopiesBeforeIt();
    void bothBookingQuestionsCarryTheReplicateTitles();
    void noQuestionsUnlessWarnedOnABandedBoard();
    void errorPartWayWritesNothingAndSaysSo();
    void anotherUsersLockWritesNothing();
};

void TestReplicate::optionDates_data()
{
    QTest::addColumn<ReplicateOption>("option");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("number");
    QTest::addColumn<QList<QDate>>("expected");
    // Only the weeks-ahead row uses this. It must match the card start passed in optionDates, or
    // that row's expected date is wrong.
    const QDate cardStart(2030, 5, 1);

    QTest::newRow("just one") << ReplicateOption::JustOne << QDate(2030, 6, 3) << 1 << days({"2030-06-03"});
    // Crosses a year end: 30 and 31 December, then 1 January 2031.
    QTest::newRow("daily") << ReplicateOption::Daily << QDate(2030, 12, 30) << 3
                           << days({"2030-12-30", "2030-12-31", "2031-01-01"});
    QTest::newRow("weekly from Monday 3 June") << ReplicateOption::Weekly << QDate(2030, 6, 3) << 4
                                               << days({"2030-06-03", "2030-06-10", "2030-06-17", "2030-06-24"});
    QTest::newRow("fortnightly counts cards") << ReplicateOption::Fortnightly << QDate(2030, 6, 3) << 3
                                              << days({"2030-06-03", "2030-06-17", "2030-07-01"});
    // Each month is counted from the start date, not from the copy before it. February is cut to
    // the 28th, and March goes back to the 31st.
    QTest::newRow("monthly from 31 January") << ReplicateOption::Monthly << QDate(2030, 1, 31) << 3
                                             << days({"2030-01-31", "2030-02-28", "2030-03-31"});
    // 2028 is a leap year, so the 30th becomes 29 February rather than the 28th.
    QTest::newRow("monthly leap year") << ReplicateOption::Monthly << QDate(2028, 1, 30) << 2
                                       << days({"2028-01-30", "2028-02-29"});
    // A Friday counts itself. The run then skips Saturday and Sunday and goes on from Monday the
    // 17th.
    QTest::newRow("weekdays from Friday") << ReplicateOption::Weekdays << QDate(2030, 6, 14) << 3
                                          << days({"2030-06-14", "2030-06-17", "2030-06-18"});
    // A start on a weekend moves to the next Monday before counting begins.
    QTest::newRow("weekdays from Saturday") << ReplicateOption::Weekdays << QDate(2030, 6, 15) << 3
                                            << days({"2030-06-17", "2030-06-18", "2030-06-19"});
    QTest::newRow("weekdays from Sunday") << ReplicateOption::Weekdays << QDate(2030, 6, 16) << 2
                                          << days({"2030-06-17", "2030-06-18"});
    // Seven weekdays from Thursday 13 June: the 13th, the 14th, then the five days from Monday 17
    // to Friday 21.
    QTest::newRow("weekdays over two weekends")
        << ReplicateOption::Weekdays << QDate(2030, 6, 13) << 7
        << days({"2030-06-13", "2030-06-14", "2030-06-17", "2030-06-18", "2030-06-19", "2030-06-20", "2030-06-21"});
    // One date only, whatever the number. It is counted from the card's own start: 1 May plus 6 ×
    // 7 = 42 days gives 12 June. The starting date of 3 June is ignored.
    QTest::newRow("weeks ahead from the card, not the starting date")
        << ReplicateOption::WeeksAhead << QDate(2030, 6, 3) << 6 << QList<QDate>{cardStart.addDays(42)};
    // A number of zero makes no dates at all, not one.
    QTest::newRow("no days") << ReplicateOption::Daily << QDate(2030, 6, 3) << 0 << QList<QDate>{};
}

void TestReplicate::optionDates()
{
    QFETCH(ReplicateOption, option);
    QFETCH(QDate, from);
    QFETCH(int, number);
    QFETCH(QList<QDate>, expected);
    // 1 May 2030 is the card start that the weeks-ahead row is counted from.
    QCOMPARE(ReplicateRules::dates(option, from, number, QDate(2030, 5, 1)), expected);
}

void TestReplicate::countMessages_data()
{
    QTest::addColumn<ReplicateOption>("option");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    // Just One reads the same as one day of Daily.
    QTest::newRow("just one") << ReplicateOption::JustOne << 1 << "KivCards added for 1 Day";
    QTest::newRow("one day") << ReplicateOption::Daily << 1 << "KivCards added for 1 Day";
    QTest::newRow("days") << ReplicateOption::Daily << 12 << "KivCards added for 12 Days";
    QTest::newRow("week") << ReplicateOption::Weekly << 1 << "KivCards added for 1 Week";
    QTest::newRow("weeks") << ReplicateOption::Weekly << 4 << "KivCards added for 4 Weeks";
    QTest::newRow("fortnight") << ReplicateOption::Fortnightly << 1 << "KivCards added for 1 Fortnight";
    QTest::newRow("fortnights") << ReplicateOption::Fortnightly << 3 << "KivCards added for 3 Fortnights";
    QTest::newRow("month") << ReplicateOption::Monthly << 1 << "KivCards added for 1 Month";
    // 999 is the largest number the box accepts, and the message still names it in full.
    QTest::newRow("months") << ReplicateOption::Monthly << 999 << "KivCards added for 999 Months";
    QTest::newRow("weekday") << ReplicateOption::Weekdays << 1 << "KivCards added for 1 Weekday";
    QTest::newRow("weekdays") << ReplicateOption::Weekdays << 5 << "KivCards added for 5 Weekdays";
    // Weeks ahead takes the singular for one and the plural for more, like the other options.
    QTest::newRow("week ahead") << ReplicateOption::WeeksAhead << 1 << "KivCards added for 1 Week ahead";
    QTest::newRow("weeks ahead") << ReplicateOption::WeeksAhead << 6 << "KivCards added for 6 Weeks ahead";
}

void TestReplicate::countMessages()
{
    QFETCH(ReplicateOption, option);
    QFETCH(int, number);
    QFETCH(QString, expected);
    QCOMPARE(ReplicateRules::countMessage(option, number), expected);
}

void TestReplicate::numberBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");  // -1: refused
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    const QString numbers = QStringLiteral("You must supply Numbers");
    const QString tooBig = QStringLiteral("Sorry a Maximum of 999 Replications is allowed");
    // The largest accepted number. Accepted rows expect an empty title and message.
    QTest::newRow("999") << "999" << 999 << "" << "";
    // Leading zeros are read as a decimal number: "007" gives 7.
    QTest::newRow("leading zeros") << "007" << 7 << "" << "";
    // Only a number that is too big gets a title. Every other refusal has an empty title and the
    // same text.
    QTest::newRow("fourth digit") << "1000" << -1 << "Replicate - Occasions too big" << tooBig;
    QTest::newRow("empty") << "" << -1 << "" << numbers;
    QTest::newRow("pasted words") << "ten" << -1 << "" << numbers;
    QTest::newRow("pasted sign") << "-5" << -1 << "" << numbers;
    // The text is not trimmed, so a leading blank makes it a non-number.
    QTest::newRow("pasted blank") << " 5" << -1 << "" << numbers;
    // Zero, written with one nought or three, is refused with the same words as text that is not a
    // number.
    QTest::newRow("nought") << "0" << -1 << "" << numbers;
    QTest::newRow("noughts") << "000" << -1 << "" << numbers;
}

void TestReplicate::numberBox()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(QString, title);
    QFETCH(QString, message);
    // Returns either the number or a Notice to show. The row's -1 decides which of the two the
    // variant must hold.
    const auto counted = ReplicateRules::count(ReplicateOption::Daily, text);
    if (number >= 0) {
        QCOMPARE(std::get<int>(counted), number);
    } else {
        const Notice notice = std::get<Notice>(counted);
        QCOMPARE(notice.title, title);
        QCOMPARE(notice.text, message);
    }
    // "Just One" takes no number whatever the box holds.
    QCOMPARE(std::get<int>(ReplicateRules::count(ReplicateOption::JustOne, text)), 1);

    // Keys: digits and control keys pass, every other printable key is refused.
    QVERIFY(ReplicateRules::acceptsKey(QStringLiteral("7")));
    // A backspace is a control key, so it passes like a digit.
    QVERIFY(ReplicateRules::acceptsKey(QStringLiteral("\b")));
    QVERIFY(!ReplicateRules::acceptsKey(QStringLiteral("a")));
    QVERIFY(!ReplicateRules::acceptsKey(QStringLiteral(" ")));
    // A character with a numeric value but no plain digit is still refused.
    QVERIFY(!ReplicateRules::acceptsKey(QStringLiteral("½")));
}

void TestReplicate::largeNumberAskedOnlyForLongDailyAndWeeklyRuns_data()
{
    QTest::addColumn<ReplicateOption>("option");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("asks");
    // The question comes only for more than 365 days or more than 52 weeks. The other options
    // never ask, even at 400.
    QTest::newRow("365 days") << ReplicateOption::Daily << 365 << false;
    QTest::newRow("366 days") << ReplicateOption::Daily << 366 << true;
    QTest::newRow("52 weeks") << ReplicateOption::Weekly << 52 << false;
    QTest::newRow("53 weeks") << ReplicateOption::Weekly << 53 << true;
    QTest::newRow("400 months") << ReplicateOption::Monthly << 400 << false;
    QTest::newRow("400 fortnights") << ReplicateOption::Fortnightly << 400 << false;
    QTest::newRow("400 weekdays") << ReplicateOption::Weekdays << 400 << false;
    QTest::newRow("400 weeks ahead") << ReplicateOption::WeeksAhead << 400 << false;
}

void TestReplicate::largeNumberAskedOnlyForLongDailyAndWeeklyRuns()
{
    QFETCH(ReplicateOption, option);
    QFETCH(int, number);
    QFETCH(bool, asks);
    QCOMPARE(ReplicateRules::asksLargeNumber(option, number), asks);
}

void TestReplicate::eachOptionWritesItsDatesAndSaysSo_data()
{
    QTest::addColumn<ReplicateOption>("option");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QList<QDate>>("expected");
    QTest::addColumn<QString>("message");
    // Adds the backend column. Every row below must end with a backend value.
    addBackendColumn();
    QTest::newRow("just one on 3 June") << ReplicateOption::JustOne << "1" << QDate(2030, 6, 3)
                                        << days({"2030-06-03"}) << "KivCards added for 1 Day" << TestProject::Backend::File;
    QTest::newRow("weekly 4") << ReplicateOption::Weekly << "4" << QDate(2030, 6, 3)
                              << days({"2030-06-03", "2030-06-10", "2030-06-17", "2030-06-24"})
                              << "KivCards added for 4 Weeks" << TestProject::Backend::File;
    QTest::newRow("monthly from 31 January") << ReplicateOption::Monthly << "3" << QDate(2031, 1, 31)
                                             << days({"2031-01-31", "2031-02-28", "2031-03-31"})
                                             << "KivCards added for 3 Months" << TestProject::Backend::File;
    QTest::newRow("weekdays from Saturday") << ReplicateOption::Weekdays << "3" << QDate(2030, 6, 15)
                                            << days({"2030-06-17", "2030-06-18", "2030-06-19"})
                                            << "KivCards added for 3 Weekdays" << TestProject::Backend::File;
    // The starting date of 9 September is ignored. The single copy is the card's 12 June plus 42
    // days, which is 24 July.
    QTest::newRow("six weeks after the card's own date")
        << ReplicateOption::WeeksAhead << "6" << QDate(2030, 9, 9) << days({"2030-07-24"})
        << "KivCards added for 6 Weeks ahead" << TestProject::Backend::File;
    // An empty expected list means only the count of copies is checked here: 400 monthly copies,
    // and no large-number question.
    QTest::newRow("400 monthly asks nothing") << ReplicateOption::Monthly << "400" << QDate(2030, 6, 12)
                                              << QList<QDate>{} << "KivCards added for 400 Months" << TestProject::Backend::File;
    // The same runs on a server project.
    QTest::newRow("weekly 4, server") << ReplicateOption::Weekly << "4" << QDate(2030, 6, 3)
                                      << days({"2030-06-03", "2030-06-10", "2030-06-17", "2030-06-24"})
                                      << "KivCards added for 4 Weeks" << TestProject::Backend::Server;
    // Weeks ahead on the server backend, so the date arithmetic is checked there too.
    QTest::newRow("six weeks after the card's own date, server")
        << ReplicateOption::WeeksAhead << "6" << QDate(2030, 9, 9) << days({"2030-07-24"})
        << "KivCards added for 6 Weeks ahead" << TestProject::Backend::Server;
}

void TestReplicate::eachOptionWritesItsDatesAndSaysSo()
{
    QFETCH(ReplicateOption, option);
    QFETCH(QString, count);
    QFETCH(QDate, from);
    QFETCH(QList<QDate>, expected);
    QFETCH(QString, message);
    // Reads the row's backend, so the project below is built on it.
    KIVCARDS_FETCH_BACKEND(backend);
    Project p(backend);
    const qint32 source = p.source();
    const ReplicateOutcome outcome = p.run(p.card(source), option, count, from);

    QVERIFY(outcome.done());
    // Rows with dates compare them in order. The row with an empty list checks only that the
    // number of copies equals the number typed.
    if (!expected.isEmpty())
        QCOMPARE(p.storedDates(outcome.created), expected);
    else
        QCOMPARE(outcome.created.size(), count.toInt());
    // Only the copies were added: the source card is not rewritten or duplicated.
    QCOMPARE(p.cardCount(), 1 + outcome.created.size());
    // The count message is the only thing said, with no title.
    QCOMPARE(p.dialogs().messages.size(), 1);
    QCOMPARE(p.dialogs().last().title, QString());
    QCOMPARE(p.dialogs().last().text, message);
}

void TestReplicate::copiesCarryTheEditorsCardColumnByColumn_data() { addBothBackendRows(); }

void TestReplicate::copiesCarryTheEditorsCardColumnByColumn()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Project p(backend);
    // Copies take this user, while the saved source keeps "someone". That tells a written copy
    // apart from the source.
    p.session().userId = QStringLiteral("planner");
    const qint32 source = p.source();
    // What the editor shows, unsaved changes included.
    CardDraft card = p.card(source);
    // Unsaved edits to the draft, a full 30-character text, a cleared text and an end time with
    // seconds, must all reach the copies.
    card.text(4) = Thirty;
    card.text(20).clear();
    card.endTime = QTime(11, 15, 30);

    // Daily 2 from 1 July writes 1 and 2 July. The second copy, 2 July, is the one examined.
    const ReplicateOutcome outcome = p.run(card, ReplicateOption::Daily, QStringLiteral("2"), QDate(2030, 7, 1));
    QCOMPARE(outcome.created.size(), 2);
    const QSqlRecord copy = p.row(outcome.created.at(1));
    const QString today = Today.toString(Qt::ISODate);
    QCOMPARE(copy.value("Owning_Panel").toInt(), 2);
    // Both the created and card dates are Today, not the source's 2020 date.
    QCOMPARE(copy.value("Created_date").toString(), today);
    QCOMPARE(copy.value("Card_Date").toString(), today);
    // X_Coord is set to zero, while Y_Coord is carried over from the card.
    QCOMPARE(copy.value("X_Coord").toInt(), 0);
    QCOMPARE(copy.value("Y_Coord").toDouble(), 1650.0);
    QCOMPARE(copy.value("User_Id").toString(), QStringLiteral("planner"));
    QCOMPARE(copy.value("Kiv_Start").toString(), QStringLiteral("2030-07-02"));
    QCOMPARE(copy.value("Kiv_End").toString(), QStringLiteral("2030-07-02"));
    QCOMPARE(copy.value("Start_Time").toString(), QStringLiteral("09:30:00"));
    QCOMPARE(copy.value("End_Time").toString(), QStringLiteral("11:15:30"));
    QCOMPARE(copy.value("Kiv3").toString(), QStringLiteral("Alpha"));
    QCOMPARE(copy.value("Kiv4").toString(), Thirty);
    // A cleared text is written as NULL, not as an empty string, the same as a column that was
    // never set.
    QVERIFY(copy.value("Kiv20").isNull());
    QVERIFY(copy.value("Kiv5").isNull());
    QCOMPARE(copy.value("Kiv_memo").toString(), QStringLiteral("Line one\nLine two"));
    QCOMPARE(copy.value("Colour").toLongLong(), 0x00112233);
    QCOMPARE(copy.value("Completed").toInt(), 0);
    QCOMPARE(copy.value("Removed").toInt(), 0);
    for (const char *stamp : {"Completed_Date", "Removed_Date", "Removed_by", "Removed_Reason"})
        QVERIFY2(copy.value(stamp).isNull(), stamp);
    // No editor colour is returned when the card is not completed.
    QVERIFY(!outcome.editorColour);

    // The source card itself is not written.
    QCOMPARE(p.row(source).value("Kiv4").toString(), QString());
    QCOMPARE(p.row(source).value("User_Id").toString(), QStringLiteral("someone"));
    // The press point on the document is left as it was.
    QCOMPARE(p.document().press.y, 0.0f);
}

void TestReplicate::completedAndRemovedCopies()
{
    Project p;
    p.session().userId = QStringLiteral("planner");
    // The completed colour is kept as the decimal text of the colour number.
    p.session().settings.cardCompColour = QString::number(0x00C0C0C0);
    const qint32 source = p.source();
    CardDraft card = p.card(source);
    // Completed and removed are taken from the draft, so ticks not yet saved still reach the
    // copies.
    card.completed = true;  // ticked in the editor, not yet saved
    card.removed = true;
    card.wasRemoved = true;  // a card removed long ago: its copies are still stamped

    // Weekly 2 from 1 July writes 1 and 8 July. Both copies are checked below.
    const ReplicateOutcome outcome = p.run(card, ReplicateOption::Weekly, QStringLiteral("2"), QDate(2030, 7, 1));
    QCOMPARE(outcome.created.size(), 2);
    for (const qint64 ref : outcome.created) {
        const QSqlRecord copy = p.row(ref);
        QCOMPARE(copy.value("Completed").toInt(), 1);
        QCOMPARE(copy.value("Completed_Date").toString(), Today.toString(Qt::ISODate));
        // A completed copy takes the completed colour instead of the card's own colour.
        QCOMPARE(copy.value("Colour").toLongLong(), 0x00C0C0C0);
        QCOMPARE(copy.value("Removed").toInt(), 1);
        QCOMPARE(copy.value("Removed_Date").toString(), Today.toString(Qt::ISODate));
        // Removal is stamped with the session's user and Today, not with the card's earlier
        // removal.
        QCOMPARE(copy.value("Removed_by").toString(), QStringLiteral("planner"));
        QCOMPARE(copy.value("Removed_Reason").toString(), QStringLiteral("Via replicate"));
    }
    // The open editor turns to the completed colour.
    QCOMPARE(outcome.editorColour, std::optional<quint32>(0x00C0C0C0));
}

void TestReplicate::retroOffRefusesAStartBeforeToday()
{
    Project p;
    p.session().settings.allowRetro = false;
    const qint32 source = p.source();
    // Yesterday is refused before anything is written. The run stops after a single titled
    // message.
    const ReplicateOutcome refused = p.run(p.card(source), ReplicateOption::Daily, "3", Today.addDays(-1));
    QCOMPARE(refused.status, ReplicateOutcome::Status::Stopped);
    QCOMPARE(p.cardCount(), 1);
    QCOMPARE(p.dialogs().messages.size(), 1);
    QCOMPARE(p.dialogs().last().title, QStringLiteral("OOOOOpppps"));
    QCOMPARE(p.dialogs().last().text, QStringLiteral("You are trying to add a job prior to todays date\r\n"
                                                     "You have set your options not to allow this"));

    // Today itself is not in the past.
    QVERIFY(p.run(p.card(source), ReplicateOption::JustOne, "1", Today).done());
    QCOMPARE(p.cardCount(), 2);
}

void TestReplicate::largeNumberAnsweredNoWritesNothing()
{
    Project p;
    const qint32 source = p.source();
    // Scripted answers are used in order, one for each question asked.
    p.dialogs().answers = {DialogAnswer::No};
    const ReplicateOutcome outcome = p.run(p.card(source), ReplicateOption::Daily, "400", Future);
    QCOMPARE(outcome.status, ReplicateOutcome::Status::Stopped);
    QCOMPARE(p.cardCount(), 1);
    QCOMPARE(p.dialogs().messages.size(), 1);
    QCOMPARE(p.dialogs().last().title, QStringLiteral("Replicate - Large Number"));
    QCOMPARE(p.dialogs().last().text,
             QStringLiteral("400 is a large number of replications.\r\nDo you wish to Continue with Replicate?"));
    QCOMPARE(p.dialogs().last().buttons, MessageButtons::YesNo);

    // Yes goes on.
    p.dialogs().clear();
    // With the answers cleared, the question is still asked and the run goes on.
    QVERIFY(p.run(p.card(source), ReplicateOption::Daily, "400", Future).done());
    // 400 daily copies plus the source card.
    QCOMPARE(p.cardCount(), 401);
    // The question comes first, then the untitled count message.
    QCOMPARE(p.dialogs().titles(), QStringList({"Replicate - Large Number", ""}));
}

void TestReplicate::refusedNumberWritesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "You must supply Numbers";
    QTest::newRow("pasted text") << "twelve" << "You must supply Numbers";
    QTest::newRow("pasted 1000") << "1000" << "Sorry a Maximum of 999 Replications is allowed";
    QTest::newRow("nought") << "0" << "You must supply Numbers";
}

void TestReplicate::refusedNumberWritesNothing()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    Project p;
    const qint32 source = p.source();
    const ReplicateOutcome outcome = p.run(p.card(source), ReplicateOption::Weekly, text, Future);
    QCOMPARE(outcome.status, ReplicateOutcome::Status::Stopped);
    // A refused number also asks for focus to go back to the count box.
    QVERIFY(outcome.focusCount);
    QCOMPARE(p.cardCount(), 1);
    QCOMPARE(p.dialogs().messages.size(), 1);
    QCOMPARE(p.dialogs().last().text, message);
}

void TestReplicate::copiesKeepTheLengthOfACardOfSeveralDays()
{
    Project p;
    // Friday 13 to Monday 16 December.
    const qint32 source = p.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-12-13"}, {"Kiv_End", "2030-12-16"},
                                 {"Kiv3", "Scaffold"}});
    // Weekly 3 from Friday 3 January 2031. Each copy keeps the source's span of three days after
    // its start: 3 to 6, 10 to 13 and 17 to 20 January.
    const ReplicateOutcome outcome = p.run(p.card(source), ReplicateOption::Weekly, "3", QDate(2031, 1, 3));
    QCOMPARE(outcome.status, ReplicateOutcome::Status::Done);
    QStringList spans;
    for (const qint64 ref : outcome.created)
        spans << p.row(ref).value(QStringLiteral("Kiv_Start")).toString() + QLatin1Char('/')
                     + p.row(ref).value(QStringLiteral("Kiv_End")).toString();
    QCOMPARE(spans, (QStringList{"2031-01-03/2031-01-06", "2031-01-10/2031-01-13", "2031-01-17/2031-01-20"}));
}

void TestReplicate::copiesPastTheLastDateAreRefused_data()
{
    QTest::addColumn<QString>("end");
    // The option is passed as its index and turned back into an option by
    // ReplicateRules::optionAt.
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("refused");  // empty: every copy is written
    // Ten days from 27 December 9999 end on 5 January 10000. The first copy past the end, the
    // sixth, is the one named in the message.
    QTest::newRow("daily into year 10000") << "2030-06-12" << int(ReplicateOption::Daily) << "10"
                                           << QDate(9999, 12, 27) << "A copy dated 10000-01-01";
    // Five days from 27 December end exactly on 31 December 9999, so every copy is written.
    QTest::newRow("the last day fits") << "2030-06-12" << int(ReplicateOption::Daily) << "5" << QDate(9999, 12, 27)
                                       << "";
    // A three-day card copied to 30 December 9999 would end on 2 January 10000. Its end is
    // checked, not only its start.
    QTest::newRow("a long card ends past it") << "2030-06-15" << int(ReplicateOption::JustOne) << "1"
                                              << QDate(9999, 12, 30) << "A copy ending on 10000-01-02";
    // 30 November and 30 December 9999 fit, but the third copy would fall on 30 January 10000.
    QTest::newRow("monthly") << "2030-06-12" << int(ReplicateOption::Monthly) << "3" << QDate(9999, 11, 30)
                             << "A copy dated 10000-01-30";
}

void TestReplicate::copiesPastTheLastDateAreRefused()
{
    QFETCH(QString, end);
    QFETCH(int, option);
    QFETCH(QString, count);
    QFETCH(QDate, from);
    QFETCH(QString, refused);
    Project p;
    const qint32 source = p.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv_End", end}});
    const ReplicateOutcome outcome = p.run(p.card(source), ReplicateRules::optionAt(option), count, from);
    if (refused.isEmpty()) {
        QCOMPARE(outcome.status, ReplicateOutcome::Status::Done);
        // The last end written is the last date a card can hold.
        QCOMPARE(p.db().scalar(QStringLiteral("SELECT max(Kiv_End) FROM tblKivCards")).toString(),
                 QStringLiteral("9999-12-31"));
        return;
    }
    QCOMPARE(outcome.status, ReplicateOutcome::Status::Stopped);
    // Only the source remains, even when the first copies fit. The whole run is refused before any
    // row is written.
    QCOMPARE(p.cardCount(), 1);
    QCOMPARE(p.dialogs().titles(), QStringList{"Date Out of Range"});
    QCOMPARE(p.dialogs().last().text,
             refused + QStringLiteral(" is outside the dates KivCards can hold (0001-01-01 to 9999-12-31).\r\n"
                                      "No KivCards were added by this replication."));
}

void TestReplicate::aStoredDateThatCannotBeReadIsKept()
{
    Project p;
    // A five-digit year cannot be read as an ISO date, while the end date can.
    const qint32 source = p.add({{"Owning_Panel", 2}, {"Kiv_Start", "10000-01-01"}, {"Kiv_End", "2030-06-12"}});
    const CardDraft card = p.card(source);
    // The draft keeps the stored text it could not read, separately from the dates it could read.
    QCOMPARE(card.unreadableStart, QStringLiteral("10000-01-01"));
    QVERIFY(card.unreadableEnd.isEmpty());
    QCOMPARE(card.endDate, QDate(2030, 6, 12));
    // Copies made from another date are whole cards of one day.
    const ReplicateOutcome outcome = p.run(card, ReplicateOption::JustOne, "1", Future);
    QCOMPARE(outcome.status, ReplicateOutcome::Status::Done);
    // A copy made from 12 June is one day long and ends on that date, the same as the readable
    // end.
    QCOMPARE(p.row(outcome.created.first()).value(QStringLiteral("Kiv_End")).toString(), QStringLiteral("2030-06-12"));
    // The card itself keeps what it holds.
    QCOMPARE(p.row(source).value(QStringLiteral("Kiv_Start")).toString(), QStringLiteral("10000-01-01"));
}

void TestReplicate::boardRedrawnOnlyForTheBoardsDate()
{
    Project p;
    const qint32 source = p.source();
    // The only copy falls on 13 June, not on the board's 12 June, so the board is not marked for a
    // refresh.
    QVERIFY(p.run(p.card(source), ReplicateOption::JustOne, "1", Future.addDays(1), false, Future).done());
    QVERIFY(!p.document().refreshAfterEdit);
    // Weekly from the board's own date puts a copy on it, so the refresh is marked.
    QVERIFY(p.run(p.card(source), ReplicateOption::Weekly, "2", Future, false, Future).done());
    QVERIFY(p.document().refreshAfterEdit);
    // A later run onto another date does not forget the copies on the board's date.
    QVERIFY(p.run(p.card(source), ReplicateOption::JustOne, "1", Future.addDays(3), false, Future).done());
    QVERIFY(p.document().refreshAfterEdit);
}

void TestReplicate::fullBandAnsweredNoKeepsTheCopiesBeforeIt_data() { addBothBackendRows(); }

void TestReplicate::fullBandAnsweredNoKeepsTheCopiesBeforeIt()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Project p(backend);
    p.session().settings.timeBanding = true;
    // Banding is turned on in the session for this test only.
    p.session().settings.timeBandUnits = 1;
    const qint32 source = p.source();
    const CardDraft card = p.card(source);  // loaded before the other user's booking

    // Another user books the band on the third date of the run meanwhile.
    {
        // A second connection on the same file. It closes at the end of the block, before the run
        // starts.
        ProjectDatabase other(p.project.path());
        other.exec(QStringLiteral("INSERT INTO tblKivCards (Owning_Panel, Kiv_Start, Kiv_End, Start_Time, End_Time)"
                                  " VALUES (2, '2030-07-03', '2030-07-03', '09:00:00', '10:00:00')"));
    }
    p.dialogs().answers = {DialogAnswer::No};
    // Warned, daily 5 from 1 July. On 3 July the other booking, 09:00 to 10:00, starts before
    // 09:30 and ends after it, so the first question is asked. The answer No stops the run there.
    const ReplicateOutcome outcome = p.run(card, ReplicateOption::Daily, "5", QDate(2030, 7, 1), true);

    QCOMPARE(outcome.status, ReplicateOutcome::Status::Stopped);
    QCOMPARE(p.storedDates(outcome.created), days({"2030-07-01", "2030-07-02"}));
    // The source card, the other user's booking and the copies for 1 and 2 July.
    QCOMPARE(p.cardCount(), 4);
    // The question, and no count message after it.
    QCOMPARE(p.dialogs().messages.size(), 1);
    QCOMPARE(p.dialogs().last().title, QStringLiteral("Replicate - Earlier Bookings with later finishes"));
    QCOMPARE(p.dialogs().last().text,
             QStringLiteral("You already have 1 booking covered by this Start Time/End Time for panel 2\r\n"
                            "Click Yes to add this card anyway, or No to change this card"));
    // The two copies are committed: another user sees them.
    ProjectDatabase other(p.project.path());
    // A fresh connection counts the same four rows, so the two copies were committed and not held
    // back by the stop.
    QCOMPARE(other.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 4);
}

void TestReplicate::bothBookingQuestionsCarryTheReplicateTitles()
{
    Project p;
    p.session().settings.timeBanding = true;
    // Banding on for this test, with two units.
    p.session().settings.timeBandUnits = 2;
    const qint32 source = p.source();  // 09:30 to 10:30 in panel 2
    // Two of each booking on 1 July. One starts earlier and ends after 09:30, the other starts at
    // 10:00, before the card's 10:30 end. That makes each question report two bookings.
    for (int i = 0; i < 2; ++i) {
        p.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-07-01"}, {"Kiv_End", "2030-07-01"},
               {"Start_Time", "09:00:00"}, {"End_Time", "09:45:00"}});
        p.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-07-01"}, {"Kiv_End", "2030-07-01"},
               {"Start_Time", "10:00:00"}, {"End_Time", "11:00:00"}});
    }
    // A removed booking and one in another panel do not count.
    p.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-07-02"}, {"Kiv_End", "2030-07-02"}, {"Start_Time", "09:00:00"},
           {"End_Time", "10:00:00"}, {"Removed", 1}});
    p.add({{"Owning_Panel", 3}, {"Kiv_Start", "2030-07-02"}, {"Kiv_End", "2030-07-02"}, {"Start_Time", "09:00:00"},
           {"End_Time", "10:00:00"}});

    // One Yes for each of the two questions on 1 July. On 2 July only the removed and other-panel
    // bookings exist, so nothing is asked.
    p.dialogs().answers = {DialogAnswer::Yes, DialogAnswer::Yes};
    const ReplicateOutcome outcome = p.run(p.card(source), ReplicateOption::Daily, "2", QDate(2030, 7, 1), true);
    QVERIFY(outcome.done());
    QCOMPARE(outcome.created.size(), 2);
    QCOMPARE(p.dialogs().titles(),
             QStringList({"Replicate - Earlier Bookings with later finishes",
                          "Replicarte - Later Bookings where start is before this end time", ""}));
    // The second question counts two bookings and uses the plural.
    QCOMPARE(p.dialogs().messages.at(1).text,
             QStringLiteral("You already have 2 bookings covered by this End Time for panel 2\r\n"
                            "Click Yes to add this card anyway, or No to change this card"));
    // Both copies are written, so the count message follows the questions.
    QCOMPARE(p.dialogs().last().text, QStringLiteral("KivCards added for 2 Days"));
}

void TestReplicate::noQuestionsUnlessWarnedOnABandedBoard()
{
    Project p;
    // Only the units are set here. Banding stays as loaded from the project's settings until it is
    // turned on below.
    p.session().settings.timeBandUnits = 1;
    const qint32 source = p.source();
    p.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-07-01"}, {"Kiv_End", "2030-07-01"}, {"Start_Time", "09:00:00"},
           {"End_Time", "10:00:00"}});
    // Warned, but the board is not time banded.
    QVERIFY(p.run(p.card(source), ReplicateOption::JustOne, "1", QDate(2030, 7, 1), true).done());
    // Banded, but not warned.
    p.session().settings.timeBanding = true;
    // Banding is now on, but the warn flag is off, so nothing is asked.
    QVERIFY(p.run(p.card(source), ReplicateOption::JustOne, "1", QDate(2030, 7, 1), false).done());
    // Only the two untitled count messages were shown.
    QCOMPARE(p.dialogs().titles(), QStringList({"", ""}));
}

void TestReplicate::errorPartWayWritesNothingAndSaysSo()
{
    Project p;
    const qint32 source = p.source();
    // The database refuses the third copy.
    p.db().exec(QStringLiteral("CREATE TRIGGER refuseThird BEFORE INSERT ON tblKivCards"
                               " WHEN NEW.Kiv_Start = '2030-07-03' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const ReplicateOutcome outcome = p.run(p.card(source), ReplicateOption::Daily, "5", QDate(2030, 7, 1));
    // The copies of 1 and 2 July are gone too, so the whole run is undone. A No to a booking
    // question, by contrast, keeps the copies made before it.
    QCOMPARE(outcome.status, ReplicateOutcome::Status::Failed);
    QVERIFY(outcome.created.isEmpty());
    QCOMPARE(p.cardCount(), 1);
    QCOMPARE(p.dialogs().messages.size(), 1);
    QVERIFY(p.dialogs().last().text.contains(QStringLiteral("No KivCards were added by this replication.")));
    QVERIFY(p.dialogs().last().text.contains(QStringLiteral("Error found during module Replicate KivCards")));
    // Nothing was written, so the board is not marked for a refresh.
    QVERIFY(!p.document().refreshAfterEdit);
}

void TestReplicate::anotherUsersLockWritesNothing()
{
    Project p;
    const qint32 source = p.source();
    const CardDraft card = p.card(source);
    ProjectDatabase other(p.project.path());
    // BEGIN IMMEDIATE takes the write lock on the file and keeps it until the commit below. Their
    // insert stays uncommitted until then.
    other.exec(QStringLiteral("BEGIN IMMEDIATE"));
    other.exec(QStringLiteral("INSERT INTO tblKivCards (Owning_Panel, Kiv3) VALUES (4, 'theirs')"));

    // The run cannot write while the other connection holds the lock. It fails and says nothing
    // was added.
    const ReplicateOutcome outcome = p.run(card, ReplicateOption::Daily, "3", QDate(2030, 7, 1));
    QCOMPARE(outcome.status, ReplicateOutcome::Status::Failed);
    QVERIFY(p.dialogs().last().text.contains(QStringLiteral("No KivCards were added by this replication.")));
    other.exec(QStringLiteral("COMMIT"));

    // The other user's card is there, none of ours; a second try goes through.
    ProjectDatabase check(p.project.path());
    // The source card and the other user's card, with no copies of ours.
    QCOMPARE(check.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 2);
    QVERIFY(p.run(card, ReplicateOption::Daily, "3", QDate(2030, 7, 1)).done());
    // The three copies of the second try are added to those two rows.
    QCOMPARE(check.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 5);
}

// Runs the test class with the shared test main.
KIVCARDS_TEST_MAIN(TestReplicate)
#include "tst_replicate.moc"
