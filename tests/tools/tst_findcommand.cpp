// kivcards-cli find, run as the real program on real project files: its JSON,
// AND and OR terms, --date, the index it builds once, and the one-line
// refusals with exit code 2.
#include "support/testmain.h"
#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "support/clirunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// kivcards-cli find, run as the real program.
class Cli {
public:
    // Puts the 'find' subcommand first, so tests pass only its path, terms and options.
    CliRun run(const QStringList &arguments) const
    {
        return m_runner.run(QStringList{QStringLiteral("find")} + arguments);
    }
    QString file(const QString &name) const { return m_runner.file(name); }

private:
    CliRunner m_runner;
};

// The 'ref' of each card in the 'cards' array, in output order, converted to strings so they
// compare directly with m_refs.
QStringList refsOf(const QJsonObject &json)
{
    QStringList refs;
    for (const QJsonValue &card : json.value(QStringLiteral("cards")).toArray())
        refs << QString::number(card.toObject().value(QStringLiteral("ref")).toInteger());
    return refs;
}

}  // namespace

class TestFindCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void printsTheHitsAsJson();
    void termsJoinWithAndUnlessOr();
    void dateLimitsTheSearch();
    void buildsTheIndexOnceAndChangesNoCard();
    void refusesWithOneLine_data();
    void refusesWithOneLine();
    void searchesWithAsManyTermsAsTheLimit();

private:
    Cli m_cli;
    QString m_project;
    QStringList m_refs;  // the four cards, in order
};

void TestFindCommand::initTestCase()
{
    m_project = m_cli.file(QStringLiteral("Finds.mdb"));
    // Builds the shared project once for every test in the class.
    Schema::createProject(m_project, QStringLiteral("planner"));
    ProjectDatabase db(m_project);
    // Each row is panel, start date, Kiv3, Kiv4 and Kiv5. The rows carry an apostrophe, a percent
    // sign, non-ASCII letters and a null Kiv5, which the term tests search for.
    const QList<QVariantList> cards{
        {3, "2031-03-14", "Boiler service", "Mill Lane", "Ely"},
        {5, "2031-03-15", "Bleed radiators", "O'Brien", "Cork"},
        {1, "2031-03-14", "Fit 3 radiators", "Smith", QVariant()},
        {2, "2031-03-16", "50% deposit", "Müller", "Zürich"},
    };
    for (const QVariantList &card : cards) {
        db.exec(QStringLiteral("INSERT INTO tblKivCards (Owning_Panel, Kiv_Start, Kiv3, Kiv4, Kiv5) VALUES (?, ?, ?, ?, ?)"),
                card);
        // Right after each insert, the highest Kiv_Ref belongs to the new card, so m_refs follows
        // insertion order.
        m_refs << db.scalar(QStringLiteral("SELECT max(Kiv_Ref) FROM tblKivCards")).toString();
    }
}

void TestFindCommand::printsTheHitsAsJson()
{
    // Upper case still matches 'Bleed radiators' and 'Fit 3 radiators', so matching ignores case.
    const CliRun run = m_cli.run({m_project, QStringLiteral("RADIATORS")});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject json = run.json();
    // QJsonObject sorts its keys, so this only checks which members exist; their written order is
    // checked on the raw text below.
    QCOMPARE(json.keys(), (QStringList{"cards", "count"}));
    QCOMPARE(json.value("count").toInt(), 2);
    QCOMPARE(refsOf(json), (QStringList{m_refs.at(1), m_refs.at(2)}));
    const QJsonObject first = json.value("cards").toArray().first().toObject();
    // The first hit is the second card: panel 5, starting 15 March.
    QCOMPARE(first.value("panel").toInt(), 5);
    QCOMPARE(first.value("start").toString(), QStringLiteral("2031-03-15"));
    QCOMPARE(first.value("kiv3").toString(), QStringLiteral("Bleed radiators"));
    QCOMPARE(first.value("kiv4").toString(), QStringLiteral("O'Brien"));
    QCOMPARE(first.value("kiv5").toString(), QStringLiteral("Cork"));
    // The members keep their order.
    QVERIFY(run.out.indexOf("\"ref\"") < run.out.indexOf("\"panel\""));
    QVERIFY(run.out.indexOf("\"kiv4\"") < run.out.indexOf("\"kiv5\""));
    QVERIFY(run.out.indexOf("\"count\"") < run.out.indexOf("\"cards\""));
}

void TestFindCommand::termsJoinWithAndUnlessOr()
{
    // Plain terms must all match: only the third card has both 'radiators' and 'Smith'.
    QCOMPARE(refsOf(m_cli.run({m_project, "radiators", "smith"}).json()), (QStringList{m_refs.at(2)}));
    QCOMPARE(refsOf(m_cli.run({m_project, "--or", "boiler", "50%"}).json()), (QStringList{m_refs.at(0), m_refs.at(3)}));
    // --or counts wherever it appears among the arguments; either term is enough, giving the
    // boiler card and the 50% card.
    QCOMPARE(refsOf(m_cli.run({m_project, "boiler", "50%", "--or"}).json()), (QStringList{m_refs.at(0), m_refs.at(3)}));
    // Literal characters, not patterns.
    QCOMPARE(m_cli.run({m_project, "%"}).json().value("count").toInt(), 1);
    // As a LIKE pattern, '_' would match any single character; as literal text it appears in no
    // card.
    QCOMPARE(m_cli.run({m_project, "_"}).json().value("count").toInt(), 0);
    // SQL-looking text is searched for as plain text, and the table still holds four cards in
    // later tests.
    QCOMPARE(m_cli.run({m_project, "'; DROP TABLE tblKivCards; --"}).json().value("count").toInt(), 0);
    // The apostrophe is matched as written, in the Kiv4 of the second card.
    QCOMPARE(m_cli.run({m_project, "o'brien"}).json().value("count").toInt(), 1);
}

void TestFindCommand::dateLimitsTheSearch()
{
    // --date keeps only hits starting on that day: of the two radiator cards, only the third
    // starts on 14 March.
    QCOMPARE(refsOf(m_cli.run({m_project, "radiators", "--date", "2031-03-14"}).json()), (QStringList{m_refs.at(2)}));
    // The --date=value form works too; under OR, 'bleed' drops out because that card starts on 15
    // March.
    QCOMPARE(refsOf(m_cli.run({m_project, "--date=2031-03-14", "--or", "boiler", "bleed"}).json()),
             (QStringList{m_refs.at(0)}));
    const CliRun none = m_cli.run({m_project, "radiators", "--date", "2031-01-01"});
    // No hits is not an error: exit code 0, count 0 and an empty array.
    QCOMPARE(none.exitCode, 0);
    QCOMPARE(none.json().value("count").toInt(), 0);
    QVERIFY(none.json().value("cards").toArray().isEmpty());
}

void TestFindCommand::buildsTheIndexOnceAndChangesNoCard()
{
    const QString path = m_cli.file(QStringLiteral("Older.mdb"));
    // A copy without the full-text index, so the first search has to build it.
    QFile::copy(m_project, path);
    {
        ProjectDatabase db(path);
        FullTextIndex::drop(db);
    }
    const CliRun first = m_cli.run({path, "zürich"});
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.json().value("count").toInt(), 1);
    // Building is announced in one stderr line. 'zürich' finds 'Zürich', so case folding covers
    // non-ASCII letters.
    QVERIFY(first.err.contains("indexing"));
    QCOMPARE(first.err.count('\n'), 1);

    const CliRun second = m_cli.run({path, "zürich"});
    // The second run reuses the index: identical output and nothing on stderr.
    QCOMPARE(second.out, first.out);
    QVERIFY(second.err.isEmpty());

    ProjectDatabase db(path);
    QVERIFY(FullTextIndex::isPresent(db));
    // Building the index left all four cards in place.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 4);
}

void TestFindCommand::refusesWithOneLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");

    // Arguments starting with '@' are replaced by real paths in refusesWithOneLine; says is text
    // the error line must contain.
    QTest::newRow("no arguments") << QStringList{} << "PATH missing";
    QTest::newRow("no term") << QStringList{"@project"} << "TERM";
    // 30 February does not exist, so the date is refused even though it is well formed.
    QTest::newRow("impossible date") << QStringList{"@project", "a", "--date", "2031-02-30"} << "YYYY-MM-DD";
    QTest::newRow("year 10000") << QStringList{"@project", "a", "--date", "10000-01-01"} << "0001-01-01 to 9999-12-31";
    QTest::newRow("year before 1") << QStringList{"@project", "a", "--date", "-0001-01-01"} << "0001-01-01 to 9999-12-31";
    // 1000 terms exceed the limit of 200, so nothing is searched.
    QTest::newRow("a thousand terms") << (QStringList{"@project"} + QStringList(1000, QStringLiteral("boiler")))
                                      << "A search can take at most 200 terms; this one has 1000. Nothing was searched.";
    QTest::newRow("date without value") << QStringList{"@project", "a", "--date"} << "--date";
    QTest::newRow("unknown option") << QStringList{"@project", "a", "--and"} << "--and";
    QTest::newRow("missing file") << QStringList{"@missing", "a"} << "no such project file";
    QTest::newRow("text file") << QStringList{"@text", "a"} << "text.mdb";
    // A valid SQLite file whose only table is tblOther.
    QTest::newRow("database without cards") << QStringList{"@empty", "a"} << "tblKivCards";
}

void TestFindCommand::refusesWithOneLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);

    // Rewritten for every row, so each row starts from the same bytes.
    const QString text = m_cli.file(QStringLiteral("text.mdb"));
    {
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("These are not the cards you are looking for.\n");
    }
    const QString empty = m_cli.file(QStringLiteral("empty.mdb"));
    // Created once and reused by later rows. The QSqlDatabase handle goes out of scope before
    // removeDatabase drops the named connection.
    if (!QFile::exists(empty)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("empty"));
        db.setDatabaseName(empty);
        QVERIFY(db.open());
        db.exec(QStringLiteral("CREATE TABLE tblOther (x)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("empty"));
    for (QString &argument : arguments) {
        if (argument == QStringLiteral("@project"))
            argument = m_project;
        else if (argument == QStringLiteral("@missing"))
            argument = m_cli.file(QStringLiteral("nowhere.mdb"));
        else if (argument == QStringLiteral("@text"))
            argument = text;
        else if (argument == QStringLiteral("@empty"))
            argument = empty;
    }
    // Snapshot of the text file before the run, used afterwards to show the refusal wrote nothing
    // to it.
    const QByteArray before = [&text] {
        QFile file(text);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    const CliRun run = m_cli.run(arguments);
    // Every refusal exits with code 2, prints nothing on stdout and writes exactly one stderr line
    // that starts with the program name.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith("kivcards-cli: "), run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(says), run.err.constData());
    // A file that is not a project is never written.
    QFile file(text);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestFindCommand::searchesWithAsManyTermsAsTheLimit()
{
    // Exactly 200 terms is accepted, and the same word repeated still matches only the two
    // radiator cards.
    const QStringList terms(200, QStringLiteral("radiators"));
    const CliRun all = m_cli.run(QStringList{m_project} + terms);
    QCOMPARE(all.exitCode, 0);
    QCOMPARE(refsOf(all.json()), (QStringList{m_refs.at(1), m_refs.at(2)}));
    // --or is an option, not a term: 199 copies of 'radiators' plus 'boiler' make 200 terms, and
    // because any one may match, the boiler card joins the result.
    const CliRun any = m_cli.run(QStringList{m_project, QStringLiteral("--or")} + terms.mid(1) << QStringLiteral("boiler"));
    QCOMPARE(any.exitCode, 0);
    QCOMPARE(refsOf(any.json()), (QStringList{m_refs.at(0), m_refs.at(1), m_refs.at(2)}));
}

KIVCARDS_TEST_GUILESS_MAIN(TestFindCommand)
#include "tst_findcommand.moc"
