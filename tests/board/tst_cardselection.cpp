/*
 * Tests how CardSelection turns a SelectionView (displayed date, period code, date view, flags,
 * custom sort tail, flip field) into a board query, along with the Periods date ranges and week
 * numbers and CardHeading's choice of caption column. Most database tests build a TestProject,
 * load the ten fixture cards and the tblFlip ranks with addFixture, build a CardSelection from
 * viewOf, then run its boardQuery through selected and compare the resulting "name:panel" string.
 * Sort tails and flip fields are checked both by parsing alone and by their effect on row order,
 * and several tests also confirm that the cards table is still intact afterwards. Heading tests
 * run CardHeading::choose on alias lists built in code, and CardHeading::apply against the project
 * database and its recorded dialogs.
 */
#include "support/testmain.h"
#include "board/cardheading.h"
#include "board/cardselection.h"
#include "board/periods.h"
#include "support/testproject.h"

#include <QtTest>

namespace {

// One fixture card. A null kiv4 or kiv5 is stored as an SQL null through textOrNull.
struct FixtureCard {
    const char *name;
    const char *start;
    // Stored as Owning_Panel, which is the first ordering key in every selection that is not
    // re-analysed.
    int panel;
    const char *startTime;
    // Stored as Removed 1 or 0. Card f is removed, and although its date matches the displayed
    // date, it appears in no expected list.
    bool removed;
    const char *kiv4;  // the re-analysis field
    const char *kiv5;  // a sort field
};

// Refs follow the order of this list. The displayed date of most cases is
// Sunday 2 March 2008.
const FixtureCard fixtureCards[] = {
    {"a", "2007-12-31", 2, "10:00:00", false, nullptr, nullptr},
    {"b", "2008-02-24", 1, "10:00:00", false, nullptr, nullptr},
    {"c", "2008-02-25", 2, "10:00:00", false, nullptr, nullptr},
    {"d", "2008-03-02", 1, "09:00:00", false, "north", "B"},
    {"e", "2008-03-02", 1, "08:00:00", false, "south", "A"},
    {"f", "2008-03-02", 1, "07:00:00", true, "north", "Z"},
    {"g", "2008-03-03", 1, "10:00:00", false, "north", "C"},
    {"h", "2008-03-31", 3, "10:00:00", false, "east", "D"},
    {"i", "2008-04-01", 1, "10:00:00", false, nullptr, nullptr},
    {"j", "2009-01-01", 1, "10:00:00", false, nullptr, nullptr},
};

// For nullptr this gives a null QVariant typed as QString, so the column receives a typed null
// rather than text. The custom sort tests rely on these nulls sorting first or last.
QVariant textOrNull(const char *text)
{
    return text ? QVariant(QString::fromUtf8(text)) : QVariant(QMetaType(QMetaType::QString));
}

// Every card gets Kiv_End equal to its start date and an End_Time of 11:00:00. Only the listed
// fields vary between cards.
void addFixture(TestProject &project)
{
    for (const FixtureCard &card : fixtureCards)
        project.addCard({{"Kiv3", QString::fromLatin1(card.name)},
                         {"Kiv_Start", QString::fromLatin1(card.start)},
                         {"Kiv_End", QString::fromLatin1(card.start)},
                         {"Owning_Panel", card.panel},
                         {"Start_Time", QString::fromLatin1(card.startTime)},
                         {"End_Time", QStringLiteral("11:00:00")},
                         {"Removed", card.removed ? 1 : 0},
                         {"Kiv4", textOrNull(card.kiv4)},
                         {"Kiv5", textOrNull(card.kiv5)}});
    // The re-analysis of Kiv4, as it numbers the distinct values.
    int rank = 1;
    // Ranks follow this list order, so east is 1, north is 2 and south is 3. reanalysedSelection
    // expects these ranks in place of the cards' own panels.
    for (const char *value : {"east", "north", "south"})
        project.db().exec(QStringLiteral("INSERT INTO tblFlip (flipfield, rank) VALUES (?, ?)"),
                          {QString::fromLatin1(value), rank++});
}

// The selected cards as "name:panel" in the order they come.
QString selected(ProjectDatabase &db, const CardSelection &selection, RowOrder order = RowOrder::Selection)
{
    // The requested columns fix the result layout: value(0) is Kiv3 and value(1) is the panel
    // shown.
    const BoundSql query = selection.boardQuery({QStringLiteral("Kiv3"), QStringLiteral("Owning_Panel")}, order);
    QSqlQuery rows = db.exec(query.sql, query.values);
    QStringList names;
    while (rows.next())
        names << rows.value(0).toString() + QLatin1Char(':') + rows.value(1).toString();
    return names.join(QLatin1Char(' '));
}

// Only these five fields are set here. Callers assign flipMode, flipField and customQry afterwards
// where a test needs them.
SelectionView viewOf(const QDate &date, const QString &period, const QString &dateView, bool useDate,
                     bool timeBanding = false)
{
    SelectionView view;
    view.displayed = date;
    view.periodView = period;
    view.dateView = dateView;
    view.useDate = useDate;
    view.timeBanding = timeBanding;
    return view;
}

}  // namespace

// Each private slot is a QtTest case. A slot ending in _data supplies the rows for the slot of the
// same name.
class TestCardSelection : public QObject {
    Q_OBJECT

private slots:
    void periodRanges_data();
    void periodRanges();
    void weekNumbers_data();
    void weekNumbers();
    void viewTexts();

    void selectsEachViewCase_data();
    void selectsEachViewCase();
    void weekSpanningNewYear_data();
    void weekSpanningNewYear();
    void stickyOrder_data();
    void stickyOrder();

    void sortTailParsing_data();
    void sortTailParsing();
    void customSortOrdersWithinPanel_data();
    void customSortOrdersWithinPanel();

    void reanalysedSelection_data();
    void reanalysedSelection();
    void reanalysedSortTailNamesTheQuery();
    void flipFieldMustBeACardColumn();
    void oddTextNeverReachesTheSql();
    void unknownColumnsAreRefused();

    void headingChoice_data();
    void headingChoice();
    void headingMismatchIsSaid();
    void captionTexts();
};

// Ranges are inclusive and weeks run Monday to Sunday. Sunday 2 March 2008 therefore falls in the
// week from 25 February to 2 March.
void TestCardSelection::periodRanges_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");

    QTest::newRow("week of Sunday 2 March 2008") << "w" << QDate(2008, 3, 2) << QDate(2008, 2, 25) << QDate(2008, 3, 2);
    QTest::newRow("week of a Monday") << "w" << QDate(2008, 2, 25) << QDate(2008, 2, 25) << QDate(2008, 3, 2);
    // Wednesday 31 December 2008 lies in the week from Monday 29 December to Sunday 4 January
    // 2009, so this range crosses a year.
    QTest::newRow("week over New Year") << "w" << QDate(2008, 12, 31) << QDate(2008, 12, 29) << QDate(2009, 1, 4);
    // 2008 is a leap year, so February ends on the 29th.
    QTest::newRow("leap February") << "m" << QDate(2008, 2, 10) << QDate(2008, 2, 1) << QDate(2008, 2, 29);
    QTest::newRow("December") << "m" << QDate(2008, 12, 31) << QDate(2008, 12, 1) << QDate(2008, 12, 31);
    QTest::newRow("first quarter") << "q" << QDate(2008, 3, 31) << QDate(2008, 1, 1) << QDate(2008, 3, 31);
    QTest::newRow("fourth quarter") << "q" << QDate(2008, 10, 1) << QDate(2008, 10, 1) << QDate(2008, 12, 31);
    QTest::newRow("year") << "y" << QDate(2008, 7, 4) << QDate(2008, 1, 1) << QDate(2008, 12, 31);
}

void TestCardSelection::periodRanges()
{
    QFETCH(QString, period);
    QFETCH(QDate, date);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    // range returns an empty optional for a period code it does not know (viewTexts checks "x").
    const auto range = Periods::range(period, date);
    QVERIFY(range.has_value());
    QCOMPARE(range->first, first);
    QCOMPARE(range->last, last);
    // The given date always lies inside its own range.
    QVERIFY(range->contains(date));
}

// The expected numbers follow ISO 8601 weeks. Monday 29 December 2008 starts week 1 of 2009, and
// Friday 1 January 2010 still belongs to week 53 of 2009.
void TestCardSelection::weekNumbers_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("week");
    QTest::newRow("Sunday 2 March 2008") << QDate(2008, 3, 2) << 9;
    QTest::newRow("Monday 3 March 2008") << QDate(2008, 3, 3) << 10;
    QTest::newRow("29 Dec 2008 is in week 1 of 2009") << QDate(2008, 12, 29) << 1;
    QTest::newRow("1 Jan 2010 is in week 53 of 2009") << QDate(2010, 1, 1) << 53;
    QTest::newRow("1 Jan 2008, a Tuesday") << QDate(2008, 1, 1) << 1;
}

void TestCardSelection::weekNumbers()
{
    QFETCH(QDate, date);
    QFETCH(int, week);
    QCOMPARE(Periods::weekNumber(date), week);
}

// The Month and None texts are compared with the system locale's own output, so the test passes
// under any locale.
void TestCardSelection::viewTexts()
{
    const QDate date(2008, 3, 2);
    QCOMPARE(Periods::viewText(PeriodView::Week, date), QStringLiteral("Week 9"));
    QCOMPARE(Periods::viewText(PeriodView::Quarter, date), QStringLiteral("Quarter 1"));
    QCOMPARE(Periods::viewText(PeriodView::Year, date), QStringLiteral("2008"));
    QCOMPARE(Periods::viewText(PeriodView::Month, date), QLocale::system().monthName(3));
    QCOMPARE(Periods::viewText(PeriodView::None, date), QLocale::system().toString(date, QLocale::ShortFormat));
    QVERIFY(!Periods::range(QStringLiteral("x"), date).has_value());
}

// Trace of the week row: the week runs from 25 February to 2 March, so b (24 February) is out and
// c (25 February) is in. d and e fall on 2 March and f is removed. Panel 1 puts d and e ahead of
// c, and d precedes e by Kiv_Ref because both share the same start date.
void TestCardSelection::selectsEachViewCase_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("dateView");
    QTest::addColumn<bool>("useDate");
    QTest::addColumn<bool>("timeBanding");
    QTest::addColumn<int>("selectionCase");
    QTest::addColumn<QString>("expected");

    // The expected cases are held as ints in the data table and compared as ints in
    // selectsEachViewCase.
    const int banded = int(SelectionCase::TimeBanded), period = int(SelectionCase::Period),
              all = int(SelectionCase::AllDates), byDate = int(SelectionCase::ByDate);
    // Ordered by panel, then (dated views) by start date, then Kiv_Ref.
    QTest::newRow("week from Monday 25 Feb") << "w" << " = " << true << false << period << "d:1 e:1 c:2";
    // In the Period case, useDate and the date view are ignored; rows 193 and 194 select the same
    // cards as the first row.
    QTest::newRow("week with dates off") << "w" << " = " << false << false << period << "d:1 e:1 c:2";
    QTest::newRow("week ignores the date view") << "w" << " <= " << true << false << period << "d:1 e:1 c:2";
    QTest::newRow("month") << "m" << " = " << true << false << period << "d:1 e:1 g:1 h:3";
    // The first quarter runs from 1 January to 31 March 2008. a (31 December 2007) and i (1 April)
    // fall outside it.
    QTest::newRow("quarter") << "q" << " = " << true << false << period << "b:1 d:1 e:1 g:1 c:2 h:3";
    QTest::newRow("year") << "y" << " = " << true << false << period << "b:1 d:1 e:1 g:1 i:1 c:2 h:3";
    // AllDates returns every card that is not removed. Within panel 2, a (2007) comes before c
    // (2008) by start date.
    QTest::newRow("no period, dates off") << "" << " = " << false << false << all << "b:1 d:1 e:1 g:1 i:1 j:1 a:2 c:2 h:3";
    QTest::newRow("date only") << "" << " = " << true << false << byDate << "d:1 e:1";
    // "<=" keeps cards up to 2 March, in panel order and then by start date: b, d, e, then a and c
    // in panel 2.
    QTest::newRow("date and prior") << "" << " <= " << true << false << byDate << "b:1 d:1 e:1 a:2 c:2";
    QTest::newRow("date and future") << "" << " >= " << true << false << byDate << "d:1 e:1 g:1 i:1 j:1 h:3";
    QTest::newRow("prior only") << "" << " < " << true << false << byDate << "b:1 a:2 c:2";
    QTest::newRow("future only") << "" << " > " << true << false << byDate << "g:1 i:1 j:1 h:3";
    QTest::newRow("unknown date view reads as date only") << "" << "; DELETE FROM tblKivCards" << true << false
                                                         << byDate << "d:1 e:1";
    // Time banding wins over every view and orders by start time.
    QTest::newRow("time banded") << "m" << " <= " << false << true << banded << "e:1 d:1";
}

void TestCardSelection::selectsEachViewCase()
{
    QFETCH(QString, period);
    QFETCH(QString, dateView);
    QFETCH(bool, useDate);
    QFETCH(bool, timeBanding);
    QFETCH(int, selectionCase);
    QFETCH(QString, expected);

    TestProject project;
    addFixture(project);
    // Every row uses Sunday 2 March 2008 as the displayed date.
    const CardSelection selection(viewOf(QDate(2008, 3, 2), period, dateView, useDate, timeBanding));
    QCOMPARE(int(selection.selectionCase()), selectionCase);
    QCOMPARE(selected(project.db(), selection), expected);
    // The card count is checked after the query, so any row that altered tblKivCards would fail
    // here.
    QCOMPARE(project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 10);
}

// Any day from Monday 29 December 2008 to Sunday 4 January 2009 selects the same four cards. The
// Sunday before and the Monday after stay out. Kiv3 holds the date, so the output shows which days
// matched.
void TestCardSelection::weekSpanningNewYear_data()
{
    QTest::addColumn<QDate>("displayed");
    QTest::newRow("Wednesday 31 December 2008") << QDate(2008, 12, 31);
    QTest::newRow("Thursday 1 January 2009") << QDate(2009, 1, 1);
    QTest::newRow("Sunday 4 January 2009") << QDate(2009, 1, 4);
}

void TestCardSelection::weekSpanningNewYear()
{
    QFETCH(QDate, displayed);
    TestProject project;
    const char *dates[] = {"2008-12-28", "2008-12-29", "2008-12-31", "2009-01-01", "2009-01-04", "2009-01-05"};
    for (const char *date : dates)
        project.addCard({{"Kiv3", QString::fromLatin1(date)}, {"Kiv_Start", QString::fromLatin1(date)}, {"Owning_Panel", 1}});

    const CardSelection selection(viewOf(displayed, PeriodView::Week, DateView::Equal, true));
    QCOMPARE(selected(project.db(), selection),
             QStringLiteral("2008-12-29:1 2008-12-31:1 2009-01-01:1 2009-01-04:1"));
}

// Rows come from addBothBackendRows, and stickyOrder reads them with KIVCARDS_FETCH_BACKEND.
void TestCardSelection::stickyOrder_data() { addBothBackendRows(); }

// A card without a position comes first in its panel, on either database.
void TestCardSelection::stickyOrder()
{
    KIVCARDS_FETCH_BACKEND(backend);
    TestProject project(backend);
    // This card is added first, so it has the lowest Kiv_Ref in panel 2 yet still sorts last by
    // its Y_Coord of 3000.
    project.addCard({{"Kiv3", "low"}, {"Kiv_Start", "2008-03-02"}, {"Owning_Panel", 2}, {"Y_Coord", 3000}});
    project.addCard({{"Kiv3", "unset"}, {"Kiv_Start", "2008-03-02"}, {"Owning_Panel", 2}});
    project.addCard({{"Kiv3", "high"}, {"Kiv_Start", "2008-03-02"}, {"Owning_Panel", 2}, {"Y_Coord", 1000}});
    // high and tie share a Y_Coord of 1000 and stay in the order they were added.
    project.addCard({{"Kiv3", "tie"}, {"Kiv_Start", "2008-03-02"}, {"Owning_Panel", 2}, {"Y_Coord", 1000}});
    // Its Y_Coord of 5000 is the largest, yet it comes first because the panel outranks position.
    project.addCard({{"Kiv3", "first"}, {"Kiv_Start", "2008-03-02"}, {"Owning_Panel", 1}, {"Y_Coord", 5000}});

    const CardSelection selection(viewOf(QDate(2008, 3, 2), PeriodView::None, DateView::Equal, true));
    QCOMPARE(selected(project.db(), selection, RowOrder::Sticky),
             QStringLiteral("first:1 unset:2 high:2 tie:2 low:2"));
}

// An accepted tail starts with a comma and lists known columns, each with an optional ASC or DESC
// in any letter case. Names are rewritten in their canonical case with the source's table prefix,
// and ASC is dropped. Ascending keys get NULLS FIRST and DESC keys get NULLS LAST.
void TestCardSelection::sortTailParsing_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("overCards");
    QTest::addColumn<QString>("overQuery");

    // Rendered with the nulls where SQLite puts them (SqlDialect::orderKey).
    const QString fallback = QStringLiteral(", tblKivCards.Kiv_Ref NULLS FIRST");
    const QString fallbackQuery = QStringLiteral(", qryAllRecs.Kiv_Ref NULLS FIRST");
    QTest::newRow("default") << ", tblKivCards.Kiv_Ref" << true << fallback << fallbackQuery;
    QTest::newRow("one column") << ", tblKivCards.Kiv5" << true << ", tblKivCards.Kiv5 NULLS FIRST"
                                << ", qryAllRecs.Kiv5 NULLS FIRST";
    QTest::newRow("descending") << ", tblKivCards.Kiv5 DESC" << true << ", tblKivCards.Kiv5 DESC NULLS LAST"
                                << ", qryAllRecs.Kiv5 DESC NULLS LAST";
    QTest::newRow("bare names as the settings write them")
        << ", Kiv3, Kiv5" << true << ", tblKivCards.Kiv3 NULLS FIRST, tblKivCards.Kiv5 NULLS FIRST"
        << ", qryAllRecs.Kiv3 NULLS FIRST, qryAllRecs.Kiv5 NULLS FIRST";
    QTest::newRow("any case, ascending") << ",  tblkivcards.kiv_ref asc ,colour Desc" << true
                                         << ", tblKivCards.Kiv_Ref NULLS FIRST, tblKivCards.Colour DESC NULLS LAST"
                                         << ", qryAllRecs.Kiv_Ref NULLS FIRST, qryAllRecs.Colour DESC NULLS LAST";
    // An empty tail is valid and adds no ordering at all, whereas every rejected tail renders the
    // Kiv_Ref fallback.
    QTest::newRow("empty") << "" << true << "" << "";
    QTest::newRow("statement smuggled in") << ", tblKivCards.Kiv5; DROP TABLE tblKivCards" << false << fallback
                                           << fallbackQuery;
    QTest::newRow("quote") << ", Kiv5'" << false << fallback << fallbackQuery;
    QTest::newRow("comment") << ", Kiv5 -- DESC" << false << fallback << fallbackQuery;
    QTest::newRow("percent and non-ASCII") << ", Kiv5 %, Kivé" << false << fallback << fallbackQuery;
    // These two rows fit the syntax but are still rejected, because only known tblKivCards columns
    // are accepted.
    QTest::newRow("unknown column") << ", tblKivCards.Nonesuch" << false << fallback << fallbackQuery;
    QTest::newRow("other table") << ", tblPanel.Panel" << false << fallback << fallbackQuery;
    QTest::newRow("subquery") << ", (SELECT 1)" << false << fallback << fallbackQuery;
    // The leading comma is required and a trailing comma is refused, so a tail must be a list
    // continuing an existing ORDER BY.
    QTest::newRow("no leading comma") << "tblKivCards.Kiv5" << false << fallback << fallbackQuery;
    QTest::newRow("trailing comma") << ", Kiv5," << false << fallback << fallbackQuery;
}

void TestCardSelection::sortTailParsing()
{
    QFETCH(QString, tail);
    QFETCH(bool, valid);
    QFETCH(QString, overCards);
    QFETCH(QString, overQuery);

    // parseSortTail reports validity only. The rendering, including the fallback, is checked
    // through CardSelection::sortTail for both sources.
    QCOMPARE(CardSelection::parseSortTail(tail).has_value(), valid);
    SelectionView view = viewOf(QDate(2008, 3, 2), PeriodView::Month, DateView::Equal, true);
    view.customQry = tail;
    const CardSelection selection(view);
    QCOMPARE(selection.sortTail(CardSource::Cards), overCards);
    QCOMPARE(selection.sortTail(CardSource::AllRecs), overQuery);
}

// Trace of the descending month row: March 2008 selects d, e, g and h. Panel 1 then orders by Kiv5
// descending, giving g (C), d (B), e (A). g comes first even though it starts a day later, so
// period views place no start date ahead of the custom sort.
void TestCardSelection::customSortOrdersWithinPanel_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("expected");
    addBackendColumn();
    const auto file = TestProject::Backend::File;
    QTest::newRow("Kiv5 descending, month") << ", tblKivCards.Kiv5 DESC" << "m" << "g:1 d:1 e:1 h:3" << file;
    QTest::newRow("Kiv5, month") << ", Kiv5" << "m" << "e:1 d:1 g:1 h:3" << file;
    // With a date view the start date comes before the custom sort.
    QTest::newRow("Kiv5, date and future") << ", Kiv5" << "" << "e:1 d:1 g:1 i:1 j:1 h:3" << file;
    // The rejected tail gives exactly the default month order d, e, g, h.
    QTest::newRow("invalid falls back to Kiv_Ref") << ", Kiv5; DROP TABLE tblKivCards" << "m" << "d:1 e:1 g:1 h:3"
                                                   << file;
    // Cards without a Kiv5 come first, or last in descending order, on
    // either database.
    for (const auto &[backend, suffix] : backendRows()) {
        // Year, panel 1: b and i have no Kiv5, so they lead and are ordered by Kiv3. Then come e
        // (A), d (B), g (C). In the descending row the nulls move behind g, d, e.
        QTest::addRow("Kiv5 then Kiv3, year%s", suffix) << ", Kiv5, Kiv3" << "y" << "b:1 i:1 e:1 d:1 g:1 c:2 h:3"
                                                         << backend;
        QTest::addRow("Kiv5 descending then Kiv3, year%s", suffix)
            << ", Kiv5 DESC, Kiv3" << "y" << "g:1 d:1 e:1 b:1 i:1 c:2 h:3" << backend;
    }
}

// Each row runs on its own backend, and the table must still exist after the query runs with that
// row's tail.
void TestCardSelection::customSortOrdersWithinPanel()
{
    QFETCH(QString, tail);
    QFETCH(QString, period);
    QFETCH(QString, expected);
    KIVCARDS_FETCH_BACKEND(backend);

    TestProject project(backend);
    addFixture(project);
    SelectionView view = viewOf(QDate(2008, 3, 2), period, DateView::AndFuture, true);
    view.customQry = tail;
    QCOMPARE(selected(project.db(), CardSelection(view)), expected);
    QVERIFY(project.db().tableExists(QStringLiteral("tblKivCards")));
}

// Cards with a null Kiv4 (a, b, c, i, j) and the removed f appear in no row, so only d, e, g and h
// can be selected.
void TestCardSelection::reanalysedSelection_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("dateView");
    QTest::addColumn<bool>("useDate");
    QTest::addColumn<bool>("timeBanding");
    QTest::addColumn<QString>("expected");

    // Owning_Panel is the rank of the card's Kiv4 value: east 1, north 2, south 3.
    QTest::newRow("time banded") << "" << " = " << true << true << "d:2 e:3";
    QTest::newRow("month") << "m" << " = " << true << false << "h:1 d:2 g:2 e:3";
    QTest::newRow("week, dates off") << "w" << " = " << false << false << "d:2 e:3";
    QTest::newRow("no period, dates off") << "" << " = " << false << false << "h:1 d:2 g:2 e:3";
    QTest::newRow("date only") << "" << " = " << true << false << "d:2 e:3";
    // Only g (3 March) and h (31 March) are after the displayed date. h's east rank of 1 puts it
    // first.
    QTest::newRow("future only") << "" << " > " << true << false << "h:1 g:2";
}

void TestCardSelection::reanalysedSelection()
{
    QFETCH(QString, period);
    QFETCH(QString, dateView);
    QFETCH(bool, useDate);
    QFETCH(bool, timeBanding);
    QFETCH(QString, expected);

    TestProject project;
    addFixture(project);
    SelectionView view = viewOf(QDate(2008, 3, 2), period, dateView, useDate, timeBanding);
    view.flipMode = true;
    // The lower-case name is accepted and mapped to the canonical column, as flipColumn shows.
    view.flipField = QStringLiteral("kiv4");
    const CardSelection selection(view);
    QCOMPARE(selection.flipColumn(), QStringLiteral("Kiv4"));
    QCOMPARE(selected(project.db(), selection), expected);
}

// In flip mode the generated SQL never names tblKivCards. A tail written against tblKivCards is
// still applied, as the Kiv5 descending order within north shows.
void TestCardSelection::reanalysedSortTailNamesTheQuery()
{
    TestProject project;
    addFixture(project);
    SelectionView view = viewOf(QDate(2008, 3, 2), PeriodView::Month, DateView::Equal, true);
    view.flipMode = true;
    view.flipField = QStringLiteral("Kiv4");
    view.customQry = QStringLiteral(", tblKivCards.Kiv5 DESC");
    const CardSelection selection(view);
    const BoundSql query = selection.boardQuery();
    QVERIFY(!query.sql.contains(QStringLiteral("tblKivCards")));
    // north holds d (Kiv5 "B") and g ("C"): descending puts g first.
    QCOMPARE(selected(project.db(), selection), QStringLiteral("h:1 g:2 d:2 e:3"));
}

// The constructor throws KivError with ColumnMissing for an expression, an unknown name and a null
// QString alike.
void TestCardSelection::flipFieldMustBeACardColumn()
{
    SelectionView view = viewOf(QDate(2008, 3, 2), PeriodView::None, DateView::Equal, true);
    view.flipMode = true;
    for (const QString &field : {QStringLiteral("Kiv4 OR 1=1"), QStringLiteral("Nonesuch"), QString()}) {
        view.flipField = field;
        try {
            CardSelection selection(view);
            QFAIL(qPrintable(QStringLiteral("accepted the flip field ") + field));
        } catch (const KivError &error) {
            QCOMPARE(error.number(), ErrorNumber::ColumnMissing);
        }
    }
    // Outside re-analysis the flip field is not looked at.
    view.flipMode = false;
    view.flipField = QStringLiteral("Nonesuch");
    QCOMPARE(CardSelection(view).flipColumn(), QString());
}

// The text mixes quotes, percent, underscore, non-ASCII letters and comment marks. Both selections
// return it unchanged with panel 1. In flip mode, that panel is the tblFlip rank matched against
// the same text.
void TestCardSelection::oddTextNeverReachesTheSql()
{
    TestProject project;
    const QString odd = QStringLiteral("O'Brien \"100%\" ü_日本 --;");
    project.addCard({{"Kiv3", odd}, {"Kiv4", odd}, {"Kiv_Start", "2008-03-02"}, {"Owning_Panel", 1}});
    project.db().exec(QStringLiteral("INSERT INTO tblFlip (flipfield, rank) VALUES (?, 1)"), {odd});

    SelectionView view = viewOf(QDate(2008, 3, 2), PeriodView::None, DateView::Equal, true);
    QCOMPARE(selected(project.db(), CardSelection(view)), odd + QStringLiteral(":1"));
    view.flipMode = true;
    view.flipField = QStringLiteral("Kiv4");
    QCOMPARE(selected(project.db(), CardSelection(view)), odd + QStringLiteral(":1"));
}

// boardQuery throws on any requested column it does not know. knownColumn ignores letter case and
// returns the canonical name, or an empty QString for a name such as Kiv21.
void TestCardSelection::unknownColumnsAreRefused()
{
    const CardSelection selection(viewOf(QDate(2008, 3, 2), PeriodView::None, DateView::Equal, true));
    QVERIFY_THROWS_EXCEPTION(KivError, selection.boardQuery({QStringLiteral("Kiv3), (SELECT 1")}));
    QCOMPARE(CardSelection::knownColumn(QStringLiteral("kiv_REF")), QStringLiteral("Kiv_Ref"));
    QCOMPARE(CardSelection::knownColumn(QStringLiteral("Kiv21")), QString());
}

// displayNames holds 18 entries for Kiv3 to Kiv20, so index 0 is Kiv3. An empty list means no
// aliases at all. An unmatched heading falls back to Kiv3 with matched false.
void TestCardSelection::headingChoice_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("displayNames");  // Kiv3..Kiv20 in order; empty = Null
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("matched");

    QStringList plain;
    for (int i = 0; i < 18; ++i)
        plain << QString();
    QStringList named = plain;
    // Index 2 is Kiv5, counting from Kiv3 at index 0.
    named[2] = QStringLiteral("Customer");  // Kiv5
    QStringList twice = plain;
    twice[1] = twice[3] = QStringLiteral("Name");  // Kiv4 and Kiv6
    QStringList asColumn = plain;
    // Index 17 is Kiv20.
    asColumn[17] = QStringLiteral("Kiv9");  // Kiv20 called "Kiv9"

    QTest::newRow("column name") << "Kiv7" << plain << "Kiv7" << true;
    QTest::newRow("display name") << "Customer" << named << "Kiv5" << true;
    QTest::newRow("last match wins") << "Name" << twice << "Kiv6" << true;
    // Kiv20 comes after Kiv9, so its display name "Kiv9" wins over Kiv9's own column name. The
    // last match wins across both kinds of match.
    QTest::newRow("later display name beats earlier column name") << "Kiv9" << asColumn << "Kiv20" << true;
    QTest::newRow("fixed field") << "Kiv_Start" << plain << "Kiv_Start" << true;
    // "As Entered" maps to Kiv_Ref even when the alias list is empty.
    QTest::newRow("As Entered") << "As Entered" << plain << "Kiv_Ref" << true;
    QTest::newRow("As Entered with no aliases") << "As Entered" << QStringList() << "Kiv_Ref" << true;
    QTest::newRow("renamed title") << "Client" << named << "Kiv3" << false;
    // With no aliases, even a real column name does not match, so column names are matched only
    // through the alias list.
    QTest::newRow("no aliases") << "Kiv5" << QStringList() << "Kiv3" << false;
}

void TestCardSelection::headingChoice()
{
    QFETCH(QString, heading);
    QFETCH(QStringList, displayNames);
    QFETCH(QString, column);
    QFETCH(bool, matched);

    QList<FieldAlias> aliases;
    if (!displayNames.isEmpty()) {
        const QStringList names = Schema::aliasCardNames();
        for (int i = 0; i < names.size(); ++i)
            aliases.append({names.at(i), i >= 7 ? displayNames.at(i - 7) : QString(), false, false});
    }
    const CardHeading::Choice choice = CardHeading::choose(aliases, heading);
    QCOMPARE(choice.column, column);
    QCOMPARE(choice.matched, matched);
}

// apply reads the aliases from tblTCA. On a mismatch it returns Kiv3, stores Kiv3 in
// settings.cardDispField and shows one message.
void TestCardSelection::headingMismatchIsSaid()
{
    TestProject project;
    // An alias whose column does not exist is no match either.
    project.db().exec(QStringLiteral("UPDATE tblTCA SET Kiv_Cardname = 'lblNoSuch', Display_name = 'Client'"
                                     " WHERE TCA_Order = 10"));
    project.session().settings.cardDispHeading = QStringLiteral("Client");
    QCOMPARE(CardHeading::apply(project.db(), project.session().settings, project.dialogs), QStringLiteral("Kiv3"));
    QCOMPARE(project.session().settings.cardDispField, QStringLiteral("Kiv3"));
    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().title, QStringLiteral("Card Display Heading Error"));
    QCOMPARE(project.dialogs.last().text,
             QStringLiteral("I suspect you have changed your titles but not the field\r\n"
                            "you wish to show on each card which is currently: Client\r\n"
                            "In the meantime I will use Kiv3 - check the Settings,\r\n"
                            "see Card Display Heading on the Panels Tab"));

    project.dialogs.clear();
    // Once a row whose card name maps to an existing column (lblKiv8 gives Kiv8) carries "Client",
    // the heading matches. The lblNoSuch row still shows that a missing column is skipped.
    project.db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Client' WHERE Kiv_Cardname = 'lblKiv8'"));
    QCOMPARE(CardHeading::apply(project.db(), project.session().settings, project.dialogs), QStringLiteral("Kiv8"));
    QVERIFY(project.dialogs.messages.isEmpty());
}

// captionKind picks the formatting from the column name: text is shown as is, a number as its
// digits, Completed 1 as "True" and a Kiv_Start string as a locale short date. A null value gives
// an empty string.
void TestCardSelection::captionTexts()
{
    using namespace CardHeading;
    QCOMPARE(captionText(captionKind(QStringLiteral("Kiv3")), QVariant(QStringLiteral("x"))), QStringLiteral("x"));
    QCOMPARE(captionText(captionKind(QStringLiteral("Kiv_Ref")), QVariant(1234)), QStringLiteral("1234"));
    QCOMPARE(captionText(captionKind(QStringLiteral("Completed")), QVariant(1)), QStringLiteral("True"));
    QCOMPARE(captionText(captionKind(QStringLiteral("Kiv_Start")), QVariant(QStringLiteral("2008-03-02"))),
             QLocale::system().toString(QDate(2008, 3, 2), QLocale::ShortFormat));
    QCOMPARE(captionText(captionKind(QStringLiteral("Kiv4")), QVariant(QMetaType(QMetaType::QString))), QString());
}

KIVCARDS_TEST_MAIN(TestCardSelection)
#include "tst_cardselection.moc"
