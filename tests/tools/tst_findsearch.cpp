// The search of Find: AND and OR terms with their date restrictions, terms
// matched literally, the word index giving exactly the rows a plain scan
// gives, and the index kept in step with the cards, built once for an older
// project, and left alone when another user holds the project.
#include "support/testmain.h"
#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "tools/findquery.h"
#include "support/testproject.h"

#include <QSet>
#include <QSqlQuery>
#include <QtTest>

namespace {

// One day apart. A displayed-date search on Shown leaves out cards on Other.
const QDate Shown(2031, 3, 14);
const QDate Other(2031, 3, 15);

using Refs = QList<qint64>;

// The project has the word index ensured from the start. found runs the real search, and scanned
// gives the plain LIKE result that it is checked against.
class Cards {
public:
    Cards() { FullTextIndex::ensure(db()); }

    ProjectDatabase &db() { return project.db(); }

    // Kiv4 is written only when non-empty. Entries in more are inserted last, so they add columns
    // such as Kiv_memo or Removed_Reason, or replace a column set above. Cards go on panel 1.
    qint64 add(const QDate &start, const QString &kiv3, const QString &kiv4 = {}, const QVariantMap &more = {})
    {
        QVariantMap columns{{"Kiv_Start", start.toString(Qt::ISODate)}, {"Kiv_End", start.toString(Qt::ISODate)},
                            {"Owning_Panel", 1}, {"Kiv3", kiv3}};
        if (!kiv4.isEmpty())
            columns.insert("Kiv4", kiv4);
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            columns.insert(it.key(), it.value());
        return project.addCard(columns);
    }

    // Refs keep the order FindSearch::run returns them in. Tests compare whole lists, so a change
    // of order fails them as surely as a missing row.
    Refs found(const FindCriteria &criteria, FindScope scope, const QDate &displayed = Shown)
    {
        Refs refs;
        for (const FindHit &hit : FindSearch::run(db(), criteria, scope, displayed))
            refs << hit.ref;
        return refs;
    }

    // What a plain scan of qryFindit.Alltext with LIKE gives for one term.
    Refs scanned(const QString &term)
    {
        Refs refs;
        // Rows come in Kiv_Ref order. The backslash is declared as the LIKE escape character for
        // the pattern containsPattern builds. SQLite's LIKE folds only ASCII letters, the same
        // split termsMatchLiterally expects: "MARY" matches, "ZÜRICH" does not.
        QSqlQuery query = db().exec(QStringLiteral("SELECT Kiv_Ref FROM qryFindit WHERE Alltext LIKE ? ESCAPE '\\'"
                                                   " ORDER BY Kiv_Ref"),
                                    {FindSearch::containsPattern(term)});
        while (query.next())
            refs << query.value(0).toLongLong();
        return refs;
    }

    // Used after a search with an SQL-like term to show the table still holds every card added.
    int cardCount() { return db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(); }

    TestProject project;
};

// Every term is pressed with And over all dates, so several terms must all be present. A single
// term gives a one-term search.
FindCriteria allTerms(const QStringList &terms)
{
    FindCriteria criteria;
    for (const QString &term : terms)
        criteria.pressAnd(term, FindScope::AllDates, Shown);
    return criteria;
}

}  // namespace

class TestFindSearch : public QObject {
    Q_OBJECT

private slots:
    void termsJoinWithAndAndOr_data();
    void termsJoinWithAndAndOr();
    void orTermKeepsTheRestrictionItWasAddedWith();
    void criteriaInWords();
    void termsMatchLiterally_data();
    void termsMatchLiterally();
    void indexGivesExactlyTheScannedRows();
    void indexFollowsEveryChange();
    void changeByAnotherConnectionIsFound();
    void olderProjectIsIndexedOnceWithProgress();
    void lockedProjectIsSearchedWithoutIndex();
    void changedQueryDefinitionRebuildsTheIndex();
    void othersSaveBetweenBuildStepsAndAStoppedBuildGoesOn();
};

// Which terms were pressed with which button, and where the search looks.
void TestFindSearch::termsJoinWithAndAndOr_data()
{
    QTest::addColumn<QStringList>("buttons");  // "and:term", "or:term", "find:term"
    QTest::addColumn<bool>("displayedDate");
    QTest::addColumn<QStringList>("expected");  // kiv3 of the cards found

    // Both cards hold apple and pear. The one on Other drops out when the displayed date is
    // searched.
    QTest::newRow("two terms, all dates") << QStringList{"and:apple", "find:pear"} << false
                                          << QStringList{"apple pear", "pear apple later"};
    QTest::newRow("two terms, displayed date") << QStringList{"and:apple", "find:pear"} << true
                                               << QStringList{"apple pear"};
    QTest::newRow("or, all dates") << QStringList{"or:plum", "find:fig"} << false
                                   << QStringList{"plum", "fig", "fig later"};
    // The Or term pressed under the displayed date keeps that date, so "fig later" on Other is
    // left out although fig alone would match it.
    QTest::newRow("or, displayed date repeats the date") << QStringList{"or:plum", "find:fig"} << true
                                                         << QStringList{"plum", "fig"};
    // a AND b OR c is (a AND b) OR c.
    QTest::newRow("and binds tighter than or") << QStringList{"and:apple", "or:pear", "find:fig"} << false
                                               << QStringList{"apple pear", "pear apple later", "fig", "fig later"};
    // a OR b AND c is a OR (b AND c).
    QTest::newRow("or then and") << QStringList{"or:plum", "and:fig", "find:later"} << false
                                 << QStringList{"plum", "fig later"};
    // No card holds both apple and fig, so the list is empty rather than falling back to either
    // term.
    QTest::newRow("nothing matches") << QStringList{"and:apple", "find:fig"} << false << QStringList{};
}

void TestFindSearch::termsJoinWithAndAndOr()
{
    QFETCH(QStringList, buttons);
    QFETCH(bool, displayedDate);
    QFETCH(QStringList, expected);

    Cards cards;
    QHash<qint64, QString> names;
    // Cards are added in this order and mapped from reference to text. Each expected list follows
    // this order.
    for (const auto &[date, text] : QList<QPair<QDate, QString>>{{Shown, "apple pear"},
                                                                 {Other, "pear apple later"},
                                                                 {Shown, "plum"},
                                                                 {Shown, "fig"},
                                                                 {Other, "fig later"},
                                                                 {Shown, "apple"}})
        names.insert(cards.add(date, text), text);

    const FindScope scope = displayedDate ? FindScope::DisplayedDate : FindScope::AllDates;
    FindCriteria criteria;
    // The text after the colon is the term. The prefix picks the button, and each row ends with a
    // Find. Every press is given the row's scope and Shown as the displayed date.
    for (const QString &button : buttons) {
        const QString term = button.section(QLatin1Char(':'), 1);
        if (button.startsWith(QStringLiteral("and:")))
            criteria.pressAnd(term, scope, Shown);
        else if (button.startsWith(QStringLiteral("or:")))
            criteria.pressOr(term, scope, Shown);
        else
            criteria.pressFind(term, scope, Shown);
    }

    QStringList found;
    for (qint64 ref : cards.found(criteria, scope))
        found << names.value(ref);
    QCOMPARE(found, expected);
}

void TestFindSearch::orTermKeepsTheRestrictionItWasAddedWith()
{
    Cards cards;
    const qint64 plumShown = cards.add(Shown, "plum");
    const qint64 figShown = cards.add(Shown, "fig");
    const qint64 figOther = cards.add(Other, "fig");

    // "plum" on the displayed date, OR "fig" added while searching every date.
    FindCriteria mixed;
    mixed.pressOr(QStringLiteral("plum"), FindScope::DisplayedDate, Shown);
    mixed.pressFind(QStringLiteral("fig"), FindScope::AllDates, Shown);
    // Plum is limited to Shown, but fig was added over all dates, so the fig on Other is found
    // even though the final scope is the displayed date.
    QCOMPARE(cards.found(mixed, FindScope::DisplayedDate), (Refs{plumShown, figShown, figOther}));

    // An OR term added on one date keeps that date when the board moves on.
    FindCriteria dated;
    dated.pressOr(QStringLiteral("plum"), FindScope::DisplayedDate, Shown);
    dated.pressFind(QStringLiteral("fig"), FindScope::DisplayedDate, Other);
    // Fig was pressed with Other as the displayed date, so it finds only the Other card. Plum
    // stays on Shown, and fig on Shown is not returned.
    QCOMPARE(cards.found(dated, FindScope::DisplayedDate, Shown), (Refs{plumShown, figOther}));
}

void TestFindSearch::criteriaInWords()
{
    FindCriteria criteria;
    criteria.pressAnd(QStringLiteral("a"), FindScope::AllDates, Shown);
    criteria.pressOr(QStringLiteral("b"), FindScope::AllDates, Shown);
    criteria.pressFind(QStringLiteral("c"), FindScope::AllDates, Shown);
    QCOMPARE(criteria.words(), QStringLiteral("a AND b OR c"));
    QCOMPARE(criteria.terms().size(), 3);
    // The term typed with Or is not itself marked. The mark goes on the term that follows, so "b"
    // is plain and "c" carries joinedByOr.
    QVERIFY(!criteria.terms().at(1).joinedByOr);
    QVERIFY(criteria.terms().at(2).joinedByOr);
    // orPending is still set after the Find that follows an Or. Only clear resets it.
    QVERIFY(criteria.orPending());

    criteria.clear();
    QVERIFY(criteria.isEmpty());
    QVERIFY(criteria.words().isEmpty());
    QVERIFY(!criteria.orPending());
}

void TestFindSearch::termsMatchLiterally_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("expected");

    // The term is only matched as text. cardCount later confirms all nine cards survive it.
    QTest::newRow("hostile sql") << "'; DROP TABLE tblKivCards; --" << QStringList{"x'; DROP TABLE tblKivCards; --"};
    // "%" finds only the card holding a percent sign, not every card as a LIKE wildcard would.
    // Likewise "_" finds snake_case but not snakeXcase.
    QTest::newRow("percent") << "%" << QStringList{"50% off"};
    QTest::newRow("percent in a word") << "0% o" << QStringList{"50% off"};
    QTest::newRow("underscore") << "_" << QStringList{"snake_case"};
    // The two characters backslash and n match "C:\new" but not "C:new".
    QTest::newRow("backslash") << "\\n" << QStringList{"C:\\new"};
    QTest::newRow("apostrophe") << "o'brien" << QStringList{"Mary O'Brien"};
    QTest::newRow("ascii case ignored") << "MARY" << QStringList{"Mary O'Brien"};
    QTest::newRow("accented letters as typed") << "Zürich" << QStringList{"Zürich"};
    QTest::newRow("accented case kept") << "ZÜRICH" << QStringList{};
    // "ke" appears in both snake texts.
    QTest::newRow("two letters") << "ke" << QStringList{"snake_case", "snakeXcase"};
}

void TestFindSearch::termsMatchLiterally()
{
    QFETCH(QString, term);
    QFETCH(QStringList, expected);

    Cards cards;
    QHash<qint64, QString> names;
    for (const QString &text : {QStringLiteral("x'; DROP TABLE tblKivCards; --"), QStringLiteral("50% off"),
                                QStringLiteral("5000 off"), QStringLiteral("snake_case"), QStringLiteral("snakeXcase"),
                                QStringLiteral("C:\\new"), QStringLiteral("C:new"), QStringLiteral("Mary O'Brien"),
                                QStringLiteral("Zürich")})
        names.insert(cards.add(Shown, text), text);

    QStringList found;
    for (qint64 ref : cards.found(allTerms({term}), FindScope::AllDates))
        found << names.value(ref);
    QCOMPARE(found, expected);
    QCOMPARE(cards.cardCount(), 9);
}

void TestFindSearch::indexGivesExactlyTheScannedRows()
{
    Cards cards;
    const QStringList texts{QStringLiteral("Boiler service"), QStringLiteral("Rewire kitchen"),
                            QStringLiteral("Fit 3 radiators"), QStringLiteral("Bleed RADIATORS"),
                            QStringLiteral("Café \"The Works\""), QStringLiteral("Łukasz Kowalski"),
                            QStringLiteral("Quote: €1,250 + VAT"), QStringLiteral("aaaa")};
    // Each card takes as Kiv4 the text three places on, wrapping around. Card 0 gets "Bleed
    // RADIATORS", and card 5 wraps to "Boiler service". Odd cards also get a memo, so "arrival" is
    // found only through that field.
    for (int i = 0; i < texts.size(); ++i)
        cards.add(Shown.addDays(i), texts.at(i), texts.at((i + 3) % texts.size()),
                  {{"Kiv_memo", i % 2 ? QVariant(QStringLiteral("call before arrival")) : QVariant()}});

    // Terms across fields, in another case, beyond ASCII, repeated trigrams.
    const QStringList terms{"radiators", "RADI", "ator", "ice Rew", "kitchen Fit", "café", "CAFÉ", "€1,2",
                            "łukasz", "aaa", "aaaa", "aaaaa", "arrival", "e b", "\"the", "zzz", "s F"};
    for (const QString &term : terms) {
        const FindCriteria criteria = allTerms({term});
        // build narrows with the index exactly when canNarrow accepts the term. Whether it narrows
        // or not, the refs found must equal the plain scan.
        QVERIFY2(FindSearch::build(cards.db(), criteria, FindScope::AllDates, Shown).narrowedByIndex
                     == FullTextIndex::canNarrow(term),
                 qPrintable(term));
        QCOMPARE(cards.found(criteria, FindScope::AllDates), cards.scanned(term));
    }
    // The same rows once the index is gone.
    FullTextIndex::drop(cards.db());
    for (const QString &term : terms) {
        QVERIFY(!FindSearch::build(cards.db(), allTerms({term}), FindScope::AllDates, Shown).narrowedByIndex);
        QCOMPARE(cards.found(allTerms({term}), FindScope::AllDates), cards.scanned(term));
    }
}

void TestFindSearch::indexFollowsEveryChange()
{
    Cards cards;
    const qint64 ref = cards.add(Shown, "Gutter clearance");
    const FindCriteria gutter = allTerms({QStringLiteral("gutter")});
    const FindCriteria damp = allTerms({QStringLiteral("damp survey")});
    QCOMPARE(cards.found(gutter, FindScope::AllDates), Refs{ref});

    // Changes made with plain SQL on tblKivCards, not through TestProject, are seen by the next
    // search. The index is kept in step inside the database.
    cards.db().exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'Damp survey' WHERE Kiv_Ref = ?"), {ref});
    QCOMPARE(cards.found(gutter, FindScope::AllDates), Refs{});
    QCOMPARE(cards.found(damp, FindScope::AllDates), Refs{ref});

    // A move on the board leaves the text alone.
    cards.db().exec(QStringLiteral("UPDATE tblKivCards SET Y_Coord = 1300, Owning_Panel = 4 WHERE Kiv_Ref = ?"), {ref});
    QCOMPARE(cards.found(damp, FindScope::AllDates), Refs{ref});

    cards.db().exec(QStringLiteral("UPDATE tblKivCards SET Kiv_memo = 'gutter too' WHERE Kiv_Ref = ?"), {ref});
    // Gutter now comes from the memo and damp from Kiv3, so the two And terms match across fields
    // of one card.
    QCOMPARE(cards.found(allTerms({QStringLiteral("gutter"), QStringLiteral("damp")}), FindScope::AllDates), Refs{ref});

    // Text set to Null and back, and a card added beside it.
    cards.db().exec(QStringLiteral("UPDATE tblKivCards SET Kiv_memo = NULL, Kiv20 = 'Déjà vu' WHERE Kiv_Ref = ?"), {ref});
    QCOMPARE(cards.found(gutter, FindScope::AllDates), Refs{});
    QCOMPARE(cards.found(allTerms({QStringLiteral("déjà")}), FindScope::AllDates), Refs{ref});
    const qint64 other = cards.add(Shown, "Damp course");
    QCOMPARE(cards.found(allTerms({QStringLiteral("damp")}), FindScope::AllDates), (Refs{ref, other}));
    // The index agrees with the cards entry by entry (SQLite checks it).
    cards.db().exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1)").arg(FullTextIndex::TableName));

    // After a delete, only the other card remains for damp, and an integrity check follows again.
    cards.db().exec(QStringLiteral("DELETE FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
    QCOMPARE(cards.found(damp, FindScope::AllDates), Refs{});
    QCOMPARE(cards.found(allTerms({QStringLiteral("damp")}), FindScope::AllDates), Refs{other});
    cards.db().exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1)").arg(FullTextIndex::TableName));
    QVERIFY(FullTextIndex::isPresent(cards.db()));
}

void TestFindSearch::changeByAnotherConnectionIsFound()
{
    Cards cards;
    // A second connection to the same file writes the card. Its inserts and updates are found
    // through the first connection.
    ProjectDatabase other(cards.project.path());
    other.exec(QStringLiteral("INSERT INTO tblKivCards (Kiv_Start, Owning_Panel, Kiv3) VALUES (?, 1, 'Unblock drain')"),
               {Shown.toString(Qt::ISODate)});
    // The highest Kiv_Ref is the card just inserted, since nothing else adds cards here.
    const qint64 ref = other.scalar(QStringLiteral("SELECT max(Kiv_Ref) FROM tblKivCards")).toLongLong();
    QCOMPARE(cards.found(allTerms({QStringLiteral("drain")}), FindScope::AllDates), Refs{ref});
    other.exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'Install EV charger' WHERE Kiv_Ref = ?"), {ref});
    QCOMPARE(cards.found(allTerms({QStringLiteral("drain")}), FindScope::AllDates), Refs{});
    QCOMPARE(cards.found(allTerms({QStringLiteral("charger")}), FindScope::AllDates), Refs{ref});
}

namespace {
// total stays -1 until started is called. steps holds every value passed to advanced, and finishes
// counts calls to finished.
class RecordingProgress : public IndexProgress {
public:
    void started(qint64 cards) override { total = cards; }
    void advanced(qint64 done) override { steps << done; }
    void finished() override { ++finishes; }
    qint64 total = -1;
    QList<qint64> steps;
    int finishes = 0;
};
}  // namespace

void TestFindSearch::olderProjectIsIndexedOnceWithProgress()
{
    Cards cards;
    // Dropping the index imitates a project made before it existed. The cards are then added in
    // one transaction.
    FullTextIndex::drop(cards.db());
    // One more block than a single ProgressStep, so the build has to report past the first step
    // boundary.
    const qint64 count = FullTextIndex::ProgressStep + 5;
    {
        Transaction transaction(cards.db());
        for (int i = 0; i < count; ++i)
            cards.db().exec(QStringLiteral("INSERT INTO tblKivCards (Kiv_Start, Owning_Panel, Kiv3) VALUES (?, 1, ?)"),
                            {Shown.toString(Qt::ISODate), i == 77 ? QStringLiteral("needle") : QStringLiteral("hay")});
        transaction.commit();
    }
    QVERIFY(!FullTextIndex::isPresent(cards.db()));
    // With no index, its size reads as zero bytes.
    QCOMPARE(FullTextIndex::sizeBytes(cards.db()), qint64(0));

    RecordingProgress progress;
    const IndexBuild built = FullTextIndex::ensure(cards.db(), &progress);
    QCOMPARE(built.outcome, IndexBuild::Outcome::Built);
    QCOMPARE(built.cards, count);
    QCOMPARE(progress.total, count);
    // Reported as it goes, at most once every ProgressStep cards, ending with all.
    QVERIFY(!progress.steps.isEmpty());
    QCOMPARE(progress.steps.last(), count);
    // Each report must land in a later ProgressStep block than the one before. With a step of 100,
    // reports of 100 then 200 pass, but 100 then 150 fail.
    for (qsizetype i = 1; i < progress.steps.size(); ++i)
        QVERIFY(progress.steps.at(i) / FullTextIndex::ProgressStep > progress.steps.at(i - 1) / FullTextIndex::ProgressStep);
    QCOMPARE(progress.finishes, 1);
    QVERIFY(FullTextIndex::sizeBytes(cards.db()) > 0);
    QVERIFY(FindSearch::build(cards.db(), allTerms({QStringLiteral("needle")}), FindScope::AllDates, Shown)
                .narrowedByIndex);
    QCOMPARE(cards.found(allTerms({QStringLiteral("needle")}), FindScope::AllDates).size(), 1);

    // Once only.
    RecordingProgress again;
    // The second ensure finds the index present and never calls started, so total is still -1.
    QCOMPARE(FullTextIndex::ensure(cards.db(), &again).outcome, IndexBuild::Outcome::Present);
    QCOMPARE(again.total, -1);
}

void TestFindSearch::lockedProjectIsSearchedWithoutIndex()
{
    Cards cards;
    const qint64 ref = cards.add(Shown, "Annual inspection");
    FullTextIndex::drop(cards.db());
    ProjectDatabase other(cards.project.path());
    // The other connection never waits, and ours waits 50 ms. While the other holds its
    // transaction, ensure gives up quickly with Unavailable and a reason instead of blocking.
    other.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    cards.db().exec(QStringLiteral("PRAGMA busy_timeout = 50"));
    {
        Transaction held(other);  // another user is writing
        const IndexBuild build = FullTextIndex::ensure(cards.db());
        QCOMPARE(build.outcome, IndexBuild::Outcome::Unavailable);
        QVERIFY(!build.reason.isEmpty());
        QVERIFY(!FullTextIndex::isPresent(cards.db()));
    }
    // Without an index the search still finds the card by scanning. Once the transaction is
    // released, ensure builds the index.
    QCOMPARE(cards.found(allTerms({QStringLiteral("inspection")}), FindScope::AllDates), Refs{ref});
    QCOMPARE(FullTextIndex::ensure(cards.db()).outcome, IndexBuild::Outcome::Built);
}

void TestFindSearch::changedQueryDefinitionRebuildsTheIndex()
{
    Cards cards;
    // Kiv3 is "Mill Lane", Kiv4 is "Boiler service" and Removed_Reason is "Via replicate". The new
    // view below reads Kiv3 and Removed_Reason only.
    const qint64 ref = cards.add(Shown, "Mill Lane", "Boiler service", {{"Removed_Reason", "Via replicate"}});
    {
        // The view is dropped and recreated in one transaction. Afterwards the index no longer
        // counts as present, and ensure rebuilds it from the new Alltext.
        Transaction transaction(cards.db());
        cards.db().exec(QStringLiteral("DROP VIEW qryFindit"));
        cards.db().exec(QStringLiteral("CREATE VIEW qryFindit AS SELECT Kiv_Ref, Owning_Panel, Kiv_Start, Kiv3, Kiv4,"
                                       " Kiv5, Colour, coalesce(Kiv3,'') || ' ' || coalesce(Removed_Reason,'') AS Alltext"
                                       " FROM tblKivCards"));
        transaction.commit();
    }
    QVERIFY(!FullTextIndex::isPresent(cards.db()));
    QCOMPARE(FullTextIndex::ensure(cards.db()).outcome, IndexBuild::Outcome::Built);
    const FindCriteria criteria = allTerms({QStringLiteral("replicate")});
    QVERIFY(FindSearch::build(cards.db(), criteria, FindScope::AllDates, Shown).narrowedByIndex);
    QCOMPARE(cards.found(criteria, FindScope::AllDates), Refs{ref});
    // The index follows the columns this query reads.
    cards.db().exec(QStringLiteral("UPDATE tblKivCards SET Removed_Reason = 'Via transfer' WHERE Kiv_Ref = ?"), {ref});
    QCOMPARE(cards.found(criteria, FindScope::AllDates), Refs{});
    QCOMPARE(cards.found(allTerms({QStringLiteral("transfer")}), FindScope::AllDates), Refs{ref});
    // Kiv4 is no longer part of the text searched.
    QCOMPARE(cards.found(allTerms({QStringLiteral("boiler")}), FindScope::AllDates), Refs{});
    QCOMPARE(cards.found(allTerms({QStringLiteral("mill")}), FindScope::AllDates), Refs{ref});
}

namespace {
// Between two steps of the build another user saves (with no patience for a
// lock at all): a card already indexed is changed and a new one added. The
// first build is stopped after its first report.
class SavingBetweenSteps : public IndexProgress {
public:
    // The saving connection never waits for a lock. The first build's saves count of 1 shows a
    // save between steps gets through at once.
    explicit SavingBetweenSteps(const QString &path) : m_other(path)
    {
        m_other.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    }
    void started(qint64) override {}
    // Each report saves two cards holding "needle". It changes card firstMovedRef + reports and
    // adds a new one. With firstMovedRef 0 the first report changes card 1; with 100 the reports
    // change cards 101, 102 and so on.
    void advanced(qint64) override
    {
        ++reports;
        Transaction transaction(m_other);
        m_other.exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = ? WHERE Kiv_Ref = ?"),
                     {QStringLiteral("needle moved %1").arg(reports), firstMovedRef + reports});
        m_other.exec(QStringLiteral("INSERT INTO tblKivCards (Owning_Panel, Kiv_Start, Kiv3) VALUES (1, ?, ?)"),
                     {Shown.toString(Qt::ISODate), QStringLiteral("needle added %1").arg(reports)});
        transaction.commit();
        ++saves;
    }
    void finished() override {}
    // With stopAfter at 0 the build is never stopped. At 1 it stops once the first report has been
    // made.
    bool cancelled() override { return stopAfter > 0 && reports >= stopAfter; }

    int reports = 0;
    int saves = 0;
    int stopAfter = 0;
    qint64 firstMovedRef = 0;

private:
    ProjectDatabase m_other;
};
}  // namespace

void TestFindSearch::othersSaveBetweenBuildStepsAndAStoppedBuildGoesOn()
{
    Cards cards;
    FullTextIndex::drop(cards.db());
    const int count = 3 * FullTextIndex::ProgressStep;
    // One statement inserts 3 × ProgressStep cards through a recursive count. They spread over
    // panels 1 to 4 and are named "hay 1", "hay 2" and so on.
    cards.db().exec(QStringLiteral("INSERT INTO tblKivCards (Owning_Panel, Kiv_Start, Kiv3)"
                                   " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                                   " SELECT 1 + i % 4, ?, 'hay ' || i FROM n"),
                    {count, Shown.toString(Qt::ISODate)});

    SavingBetweenSteps first(cards.project.path());
    first.stopAfter = 1;
    const IndexBuild stopped = FullTextIndex::ensure(cards.db(), &first);
    QCOMPARE(stopped.outcome, IndexBuild::Outcome::Stopped);
    QCOMPARE(first.saves, 1);
    // The stopped build leaves the index in Building. Find does not narrow with a partial index,
    // so it scans and still finds the needle cards.
    QCOMPARE(FullTextIndex::state(cards.db()), FullTextIndex::State::Building);
    // Until it is complete, Find scans and finds everything.
    const FindCriteria needle = allTerms({QStringLiteral("needle")});
    QVERIFY(!FindSearch::build(cards.db(), needle, FindScope::AllDates, Shown).narrowedByIndex);
    QCOMPARE(cards.found(needle, FindScope::AllDates), cards.scanned(QStringLiteral("needle")));

    SavingBetweenSteps second(cards.project.path());
    second.firstMovedRef = 100;
    const IndexBuild built = FullTextIndex::ensure(cards.db(), &second);
    QCOMPARE(built.outcome, IndexBuild::Outcome::Built);
    QVERIFY(second.saves >= 1);
    // Fewer cards are indexed than the total because the second build goes on from where the first
    // stopped.
    QVERIFY(built.cards < count);  // went on from where the first build stopped
    QVERIFY(FullTextIndex::isPresent(cards.db()));
    cards.db().exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1)").arg(FullTextIndex::TableName));
    QVERIFY(FindSearch::build(cards.db(), needle, FindScope::AllDates, Shown).narrowedByIndex);
    const Refs found = cards.found(needle, FindScope::AllDates);
    QCOMPARE(found, cards.scanned(QStringLiteral("needle")));
    // Each save leaves two needle cards, one changed and one added, and the changed cards are all
    // different. One save in the first build and two in the second would give six.
    QCOMPARE(found.size(), 2 * (first.saves + second.saves));
}

KIVCARDS_TEST_GUILESS_MAIN(TestFindSearch)
#include "tst_findsearch.moc"
