// A project on the test run's PostgreSQL server behaves as a project file
// does: the same writes, guards, locks, history and searches on both; the
// server's own ways (announced changes, session-bound locks, read-only
// logins) and moving a whole project between a file and a server.
#include "support/testmain.h"
#include "store/bulkwrite.h"
#include "store/cardhistory.h"
#include "store/cardlock.h"
#include "store/cardwriter.h"
#include "store/fulltextindex.h"
#include "store/projectcopy.h"
#include "store/projectdatabase.h"
#include "store/projectlocation.h"
#include "store/schema.h"
#include "store/schemaversion.h"
#include "store/serverchanges.h"
#include "store/serverconnection.h"
#include "tools/findquery.h"
#include "support/clirunner.h"
#include "support/testproject.h"
#include "support/testserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString Login = QStringLiteral("tester");

CardColumns texts(const QString &kiv3, const QString &kiv4 = {})
{
    return {{QStringLiteral("Owning_Panel"), 2},
            {QStringLiteral("Kiv_Start"), QStringLiteral("2026-12-14")},
            {QStringLiteral("Kiv3"), kiv3},
            {QStringLiteral("Kiv4"), kiv4.isEmpty() ? QVariant() : QVariant(kiv4)}};
}

qint64 addCard(ProjectDatabase &db, const CardColumns &columns, const QString &kind = CardHistory::Kind::Save)
{
    CardWriter writer(db, kind);
    const qint64 ref = writer.insert(columns);
    writer.commit();
    return ref;
}

qint64 rowVersion(ProjectDatabase &db, qint64 ref)
{
    return db.scalar(QStringLiteral("SELECT Row_Version FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toLongLong();
}

QList<qint64> foundRefs(ProjectDatabase &db, const QString &term)
{
    FindCriteria criteria;
    criteria.pressAnd(term, FindScope::AllDates, QDate(2026, 12, 14));
    QList<qint64> refs;
    for (const FindHit &hit : FindSearch::run(db, criteria, FindScope::AllDates, QDate(2026, 12, 14)))
        refs << hit.ref;
    return refs;
}

}  // namespace

class TestServerProject : public QObject {
    Q_OBJECT
private slots:
    void locationsParseAndHidePasswords_data();
    void locationsParseAndHidePasswords();

    void newServerProjectHasTheFileShape();
    void newProjectRefusesADatabaseHoldingOne();

    void guardedSaveKeepsAnotherUsersChange_data();
    void guardedSaveKeepsAnotherUsersChange();
    void historyNamesTheWriter_data();
    void historyNamesTheWriter();
    void findIgnoresCaseAndTakesOddText_data();
    void findIgnoresCaseAndTakesOddText();
    void secondWriterWaitsThenGets541_data();
    void secondWriterWaitsThenGets541();
    void bulkReplaceAndDelete_data();
    void bulkReplaceAndDelete();

    void lockEndsWithTheSessionOnTheServer();
    void anotherUsersCommitIsAnnounced();
    void selectOnlyLoginOpensReadOnly();

    void copyFileToServerAndBack();
    void commandLineAnswersAlikeOnBoth();
    void copyRefusesAProjectUnlessReplace();
};

void TestServerProject::locationsParseAndHidePasswords_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("shown");

    QTest::newRow("file") << "/srv/plans/Works.mdb" << false << "" << -1 << "" << "" << "/srv/plans/Works.mdb";
    QTest::newRow("host and port") << "postgresql://ann@db.example:5433/works" << true << "db.example" << 5433
                                   << "works" << "ann" << "postgresql://ann@db.example:5433/works";
    QTest::newRow("password dropped") << "postgresql://ann:s3cret@db.example/works?sslmode=require" << true
                                      << "db.example" << -1 << "works" << "ann"
                                      << "postgresql://ann@db.example/works?sslmode=require";
    QTest::newRow("password parameter dropped") << "postgresql:///works?host=/run/pg&password=x%20y&user=bob" << true
                                                << "/run/pg" << -1 << "works" << "bob"
                                                << "postgresql:///works?host=/run/pg&user=bob";
    QTest::newRow("socket folder") << "postgres:///works?host=/tmp/s%20ock&port=5499" << true << "/tmp/s ock" << 5499
                                   << "works" << "" << "postgresql:///works?host=/tmp/s%20ock&port=5499";
    QTest::newRow("no database") << "postgresql://db.example/" << true << "" << -1 << "" << ""
                                 << "postgresql://(malformed address)";
    QTest::newRow("bad port") << "postgresql:///works?port=x" << true << "" << -1 << "" << ""
                              << "postgresql://(malformed address)";
}

void TestServerProject::locationsParseAndHidePasswords()
{
    QFETCH(QString, location);
    QFETCH(bool, server);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, shown);

    QCOMPARE(ProjectLocation::isServerUri(location), server);
    QCOMPARE(ProjectLocation::display(location), shown);
    QVERIFY(!ProjectLocation::display(location).contains(QStringLiteral("s3cret")));
    const auto parsed = ProjectLocation::parse(location);
    QCOMPARE(parsed.has_value(), server && !database.isEmpty());
    if (!parsed)
        return;
    QCOMPARE(parsed->host, host);
    QCOMPARE(parsed->port, port);
    QCOMPARE(parsed->database, database);
    QCOMPARE(parsed->user, user);
    // What display() gives is a location that names the same server.
    const auto again = ProjectLocation::parse(shown);
    QVERIFY(again);
    QCOMPARE(again->host, host);
    QCOMPARE(again->database, database);
    QVERIFY(again->password.isEmpty());
}

void TestServerProject::newServerProjectHasTheFileShape()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    TestProject file;
    TestProject server(TestProject::Backend::Server);
    ProjectDatabase &db = server.db();
    QVERIFY(db.isServer());
    QCOMPARE(SchemaVersion::of(db), SchemaVersion::Program);
    QVERIFY(FullTextIndex::isPresent(db));
    QVERIFY(CardHistory::isPresent(db));
    for (const QString &table : Schema::requiredTables()) {
        QVERIFY2(db.tableExists(table), qPrintable(table));
        // The same columns, whatever case the server keeps them in.
        const QStringList fileColumns = file.db().columns(table);
        const QStringList serverColumns = db.columns(table);
        for (const QString &column : fileColumns)
            QVERIFY2(serverColumns.contains(column, Qt::CaseInsensitive), qPrintable(table + QLatin1Char('.') + column));
    }
    // The same first rows: settings, aliases, panels, colours.
    for (const QString &table : {QStringLiteral("tblOrg"), QStringLiteral("tblTCA"), QStringLiteral("tblPanel"),
                                 QStringLiteral("tblColours")})
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong(),
                 file.db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong());
}

void TestServerProject::newProjectRefusesADatabaseHoldingOne()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    TestProject server(TestProject::Backend::Server);
    const qint64 ref = addCard(server.db(), texts(QStringLiteral("Keep me")));
    try {
        Schema::createProject(server.path(), Login);
        QFAIL("a second project was made over the first");
    } catch (const KivError &error) {
        QVERIFY2(error.description().contains(QStringLiteral("already holds a KivCards project")),
                 qPrintable(error.description()));
    }
    QCOMPARE(server.db().scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString(),
             QStringLiteral("Keep me"));
    // The command line says the same and exits 1.
    const CliRun run = CliRunner().run({QStringLiteral("new"), server.path()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!QString::fromUtf8(run.err).contains(QStringLiteral("password")));
}

void TestServerProject::guardedSaveKeepsAnotherUsersChange_data() { addBothBackendRows(); }

void TestServerProject::guardedSaveKeepsAnotherUsersChange()
{
    KIVCARDS_FETCH_BACKEND(backend);
    TestProject project(backend);
    ProjectDatabase &mine = project.db();
    const qint64 ref = addCard(mine, texts(QStringLiteral("Boiler")));
    const qint64 read = rowVersion(mine, ref);

    // Another user saves the card after this one read it.
    ProjectDatabase other(project.path());
    {
        CardWriter writer(other, CardHistory::Kind::Save);
        QCOMPARE(writer.update(ref, {{QStringLiteral("Kiv3"), QStringLiteral("Boiler (theirs)")}}, read), 1);
        writer.commit();
    }
    QCOMPARE(rowVersion(mine, ref), read + 1);

    // This user's save over the card as it was read changes nothing.
    {
        CardWriter writer(mine, CardHistory::Kind::Save);
        QCOMPARE(writer.update(ref, {{QStringLiteral("Kiv3"), QStringLiteral("Boiler (mine)")}}, read), 0);
        writer.commit();
    }
    QCOMPARE(mine.scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString(),
             QStringLiteral("Boiler (theirs)"));
    // Over the card as it is now, it goes through and raises the version.
    {
        CardWriter writer(mine, CardHistory::Kind::Save);
        QCOMPARE(writer.update(ref, {{QStringLiteral("Kiv3"), QStringLiteral("Boiler (mine)")}}, read + 1), 1);
        writer.commit();
    }
    QCOMPARE(rowVersion(other, ref), read + 2);
}

void TestServerProject::historyNamesTheWriter_data() { addBothBackendRows(); }

void TestServerProject::historyNamesTheWriter()
{
    KIVCARDS_FETCH_BACKEND(backend);
    TestProject project(backend);
    ProjectDatabase &db = project.db();
    db.setUserLogin(QStringLiteral("ann"));
    const qint64 ref = addCard(db, texts(QStringLiteral("Pump"), QStringLiteral("Room 12")));
    {
        CardWriter writer(db, CardHistory::Kind::Drop);
        writer.update(ref, {{QStringLiteral("Owning_Panel"), 5}, {QStringLiteral("Y_Coord"), 1234.5}});
        writer.commit();
    }
    // A write by another program names no one and is a plain update.
    db.exec(QStringLiteral("UPDATE tblKivCards SET Kiv4 = NULL WHERE Kiv_Ref = ?"), {ref});
    {
        CardWriter writer(db, CardHistory::Kind::Delete);
        writer.remove(ref);
        writer.commit();
    }

    const QList<CardHistory::Entry> entries = CardHistory::forCard(db, ref);
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries.at(3).kind, CardHistory::Kind::Save);
    QCOMPARE(entries.at(3).login, QStringLiteral("ann"));
    QCOMPARE(entries.at(3).change(QStringLiteral("Kiv3"))->after.toString(), QStringLiteral("Pump"));
    QCOMPARE(entries.at(2).kind, CardHistory::Kind::Drop);
    QCOMPARE(entries.at(2).change(QStringLiteral("Owning_Panel"))->before.toLongLong(), 2);
    QCOMPARE(entries.at(2).change(QStringLiteral("Owning_Panel"))->after.toLongLong(), 5);
    QCOMPARE(entries.at(2).change(QStringLiteral("Y_Coord"))->after.toDouble(), 1234.5);
    QVERIFY(!entries.at(2).change(QStringLiteral("Kiv3")));
    QCOMPARE(entries.at(1).kind, CardHistory::Kind::Update);
    QVERIFY(entries.at(1).login.isEmpty());
    QVERIFY(entries.at(1).change(QStringLiteral("Kiv4"))->after.isNull());
    QCOMPARE(entries.at(0).kind, CardHistory::Kind::Delete);
    QVERIFY(entries.at(0).at.isValid());

    // The deleted card is listed and comes back under its own number.
    const QList<CardHistory::Entry> deleted = CardHistory::deletedCards(db);
    QCOMPARE(deleted.size(), 1);
    CardHistory::bringBack(db, deleted.first());
    QCOMPARE(db.scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString(),
             QStringLiteral("Pump"));
}

void TestServerProject::findIgnoresCaseAndTakesOddText_data() { addBothBackendRows(); }

void TestServerProject::findIgnoresCaseAndTakesOddText()
{
    KIVCARDS_FETCH_BACKEND(backend);
    TestProject project(backend);
    ProjectDatabase &db = project.db();
    const qint64 boiler = addCard(db, texts(QStringLiteral("Boiler service"), QStringLiteral("O'Neil")));
    const qint64 percent = addCard(db, texts(QStringLiteral("100% checked"), QStringLiteral("x_y")));
    const qint64 quoted = addCard(db, texts(QStringLiteral("Say \"hello\""), QStringLiteral("Zoë")));
    addCard(db, texts(QStringLiteral("1000 checked")));

    QCOMPARE(foundRefs(db, QStringLiteral("BOILER")), QList<qint64>{boiler});
    QCOMPARE(foundRefs(db, QStringLiteral("o'neil")), QList<qint64>{boiler});
    QCOMPARE(foundRefs(db, QStringLiteral("0%")), QList<qint64>{percent});
    QCOMPARE(foundRefs(db, QStringLiteral("x_y")), QList<qint64>{percent});
    QCOMPARE(foundRefs(db, QStringLiteral("\"hello\"")), QList<qint64>{quoted});
    QCOMPARE(foundRefs(db, QStringLiteral("Zoë")), QList<qint64>{quoted});
    QCOMPARE(foundRefs(db, QStringLiteral("Nowhere")), QList<qint64>{});
}

void TestServerProject::secondWriterWaitsThenGets541_data() { addBothBackendRows(); }

void TestServerProject::secondWriterWaitsThenGets541()
{
    KIVCARDS_FETCH_BACKEND(backend);
    TestProject project(backend);
    ProjectDatabase other(project.path());
    std::optional<Transaction> holding(std::in_place, other);
    other.exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'held' WHERE Panel = 1"));

    // A short wait is enough to show the mapping; the real one is longer.
    project.db().exec(backend == TestProject::Backend::Server ? QStringLiteral("SET lock_timeout = 100")
                                                              : QStringLiteral("PRAGMA busy_timeout = 100"));
    try {
        Transaction second(project.db());
        QFAIL("two writers held the project at once");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::RecordLocked);
        QCOMPARE(error.description(), ProjectLockedText);
    }
    holding->commit();
    holding.reset();
    Transaction afterwards(project.db());
    project.db().exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'mine' WHERE Panel = 1"));
    afterwards.commit();
    QCOMPARE(other.scalar(QStringLiteral("SELECT Display_name FROM tblPanel WHERE Panel = 1")).toString(),
             QStringLiteral("mine"));
}

void TestServerProject::bulkReplaceAndDelete_data() { addBothBackendRows(); }

void TestServerProject::bulkReplaceAndDelete()
{
    KIVCARDS_FETCH_BACKEND(backend);
    TestProject project(backend);
    ProjectDatabase &db = project.db();
    QList<qint64> refs;
    for (int i = 0; i < 6; ++i)
        refs << addCard(db, texts(QStringLiteral("Valve %1").arg(i), QStringLiteral("North")));

    QList<BulkWrite::GuardedChange> changes;
    for (const qint64 ref : refs.mid(0, 4))
        changes.append({ref, rowVersion(db, ref), {QStringLiteral("North")}, {QStringLiteral("South")}});
    {
        CardWriter writer(db, CardHistory::Kind::Replace);
        QCOMPARE(writer.updateEach({QStringLiteral("Kiv4")}, changes), std::optional<int>(4));
        writer.commit();
    }
    QCOMPARE(foundRefs(db, QStringLiteral("South")), refs.mid(0, 4));
    QCOMPARE(foundRefs(db, QStringLiteral("North")), refs.mid(4));
    QCOMPARE(CardHistory::forCard(db, refs.first()).first().kind, CardHistory::Kind::Replace);

    // The list is stale: another user changed one of its cards since.
    changes.clear();
    for (const qint64 ref : refs.mid(4))
        changes.append({ref, rowVersion(db, ref), {QStringLiteral("North")}, {QStringLiteral("East")}});
    {
        ProjectDatabase other(project.path());
        CardWriter writer(other, CardHistory::Kind::Save);
        writer.update(refs.last(), {{QStringLiteral("Kiv3"), QStringLiteral("Valve (theirs)")}});
        writer.commit();
    }
    {
        CardWriter writer(db, CardHistory::Kind::Replace);
        QCOMPARE(writer.updateEach({QStringLiteral("Kiv4")}, changes), std::nullopt);
        writer.commit();
    }
    QCOMPARE(foundRefs(db, QStringLiteral("East")), QList<qint64>{});

    {
        CardWriter writer(db, CardHistory::Kind::Delete);
        QCOMPARE(writer.removeMany(QStringLiteral("Kiv4 = ?"), {QStringLiteral("South")}), 4);
        writer.commit();
    }
    QCOMPARE(foundRefs(db, QStringLiteral("Valve")), refs.mid(4));
    QCOMPARE(CardHistory::deletedCards(db).size(), 4);
}

void TestServerProject::lockEndsWithTheSessionOnTheServer()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    TestProject project(TestProject::Backend::Server);
    const qint64 ref = addCard(project.db(), texts(QStringLiteral("Locked card")));
    {
        ProjectDatabase ann(project.path());
        CardLock::hold(ann, QStringLiteral("ann"), ref, QDate(2026, 12, 14));
        const auto holder = CardLock::holder(project.db(), ref, Login);
        QVERIFY(holder);
        QCOMPARE(holder->userId, QStringLiteral("ann"));
        QVERIFY(!holder->stale);
        QCOMPARE(CardLock::heldElsewhere(project.db(), ref, Login), std::optional<QString>(QStringLiteral("ann")));
        // ann's program goes without letting go (a crash, a lost network).
    }
    QTRY_VERIFY_WITH_TIMEOUT(!CardLock::heldElsewhere(project.db(), ref, Login).has_value(), 5000);
}

void TestServerProject::anotherUsersCommitIsAnnounced()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    TestProject project(TestProject::Backend::Server);
    ServerChanges changes;
    changes.watch(project.db());
    QVERIFY(changes.isListening());
    QSignalSpy announced(&changes, &ServerChanges::changed);

    // This connection's own commits are not announced to it.
    addCard(project.db(), texts(QStringLiteral("Mine")));
    QVERIFY(!announced.wait(300));

    ProjectDatabase other(project.path());
    QElapsedTimer sinceCommit;
    addCard(other, texts(QStringLiteral("Theirs")));
    sinceCommit.start();
    QVERIFY(announced.wait(2000));
    QVERIFY2(sinceCommit.elapsed() < 200, qPrintable(QString::number(sinceCommit.elapsed())));
    QCOMPARE(announced.size(), 1);

    // A burst of commits is one announcement.
    announced.clear();
    for (int i = 0; i < 5; ++i)
        addCard(other, texts(QStringLiteral("Burst %1").arg(i)));
    QVERIFY(announced.wait(2000));
    QVERIFY(!announced.wait(200));
    QCOMPARE(announced.size(), 1);

    // A file project has no such channel.
    TestProject file;
    changes.watch(file.db());
    QVERIFY(!changes.isListening());
}

void TestServerProject::selectOnlyLoginOpensReadOnly()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    TestProject project(TestProject::Backend::Server);
    const qint64 ref = addCard(project.db(), texts(QStringLiteral("Look only")));
    const QString reader = QStringLiteral("kiv_reader_%1").arg(QCoreApplication::applicationPid());
    project.db().exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(reader));
    project.db().exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(reader));
    project.db().exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(reader));
    project.db().exec(QStringLiteral("REVOKE CREATE ON DATABASE %1 FROM PUBLIC").arg(TestServer::databaseName(project.path())));
    project.db().exec(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));

    auto server = *ProjectLocation::parse(project.path());
    server.user = reader;
    {
        ProjectDatabase db(ProjectLocation::uri(server));
        db.ensureOpen();
        QVERIFY(db.isReadOnly());
        QCOMPARE(db.scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString(),
                 QStringLiteral("Look only"));
        try {
            CardWriter writer(db, CardHistory::Kind::Save);
            QFAIL("a read-only login wrote");
        } catch (const KivError &error) {
            QCOMPARE(error.number(), ErrorNumber::ProjectReadOnly);
            QVERIFY2(error.description().contains(QStringLiteral("this database login may only read it")),
                     qPrintable(error.description()));
        }
    }
    project.db().exec(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1").arg(reader));
    project.db().exec(QStringLiteral("DROP ROLE %1").arg(reader));
}

void TestServerProject::copyFileToServerAndBack()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    TestProject file;
    ProjectDatabase &db = file.db();
    db.setUserLogin(Login);
    QList<qint64> refs;
    for (int i = 0; i < 30; ++i)
        refs << addCard(db, texts(QStringLiteral("Card %1 — ünïcode 'q' 50%").arg(i), QStringLiteral("Room %1").arg(i % 4)));
    // The highest number was given to a card since deleted: never given again.
    {
        CardWriter writer(db, CardHistory::Kind::Delete);
        writer.remove(refs.last());
        writer.commit();
    }
    db.exec(QStringLiteral("INSERT INTO tblFlip (Flip_Id, flipfield, rank) VALUES (1, 'Room 1', 1)"));
    const QDate day(2026, 12, 14);
    const QByteArray fileBoard = CliRunner().run({QStringLiteral("board"), file.path(), QStringLiteral("--date"),
                                                  day.toString(Qt::ISODate)})
                                     .out;
    const qint64 historyRows = db.scalar(QStringLiteral("SELECT count(*) FROM tblCardHistory")).toLongLong();

    const TestServer::FreshDatabase server;
    QVERIFY2(server.isValid(), qPrintable(TestServer::lastError()));
    const CliRun toServer = CliRunner().run({QStringLiteral("copy"), file.path(), server.uri()});
    QCOMPARE(toServer.exitCode, 0);
    QVERIFY(QString::fromUtf8(toServer.out).contains(QStringLiteral("tblKivCards\t29")));
    {
        ProjectDatabase copy(server.uri());
        QCOMPARE(copy.scalar(QStringLiteral("SELECT count(*) FROM tblCardHistory")).toLongLong(), historyRows);
        QCOMPARE(copy.scalar(QStringLiteral("SELECT flipfield FROM tblFlip")).toString(), QStringLiteral("Room 1"));
        QCOMPARE(foundRefs(copy, QStringLiteral("ünïcode 'q' 50%")).size(), 29);
        // A new card on the server takes a number after every one the file gave.
        QCOMPARE(addCard(copy, texts(QStringLiteral("New on the server"))), refs.last() + 1);
        CardWriter writer(copy, CardHistory::Kind::Delete);
        writer.remove(refs.last() + 1);
        writer.commit();
    }
    QCOMPARE(CliRunner()
                 .run({QStringLiteral("board"), server.uri(), QStringLiteral("--date"), day.toString(Qt::ISODate)})
                 .out,
             fileBoard);

    // The report builder's CSV of the two projects, byte for byte.
    const auto csvOf = [&](const QString &location, const QString &name) {
        const QString out = file.filePath(name);
        const CliRun run = CliRunner().run({QStringLiteral("export"), location, QStringLiteral("--fields"),
                                            QStringLiteral("Kiv_Start,Kiv3,Kiv4,Owning_Panel,Removed"),
                                            QStringLiteral("--date"), day.toString(Qt::ISODate),
                                            QStringLiteral("--period"), QStringLiteral("y"), QStringLiteral("--csv"), out});
        QFile csv(out);
        return run.exitCode == 0 && csv.open(QIODevice::ReadOnly) ? csv.readAll() : QByteArray(run.err);
    };
    const QByteArray fileCsv = csvOf(file.path(), QStringLiteral("file.csv"));
    QVERIFY(fileCsv.contains("ünïcode"));
    QCOMPARE(csvOf(server.uri(), QStringLiteral("server.csv")), fileCsv);

    const QString back = file.filePath(QStringLiteral("Back.mdb"));
    QCOMPARE(CliRunner().run({QStringLiteral("copy"), server.uri(), back}).exitCode, 0);
    QCOMPARE(CliRunner().run({QStringLiteral("board"), back, QStringLiteral("--date"), day.toString(Qt::ISODate)}).out,
             fileBoard);
    ProjectDatabase backDb(back);
    QCOMPARE(addCard(backDb, texts(QStringLiteral("New in the file"))), refs.last() + 2);
}

// The same commands on a project file and on its copy on the server give the
// same answers: replicate, the board re-analysed by several kinds of field,
// a card changed through the editor's rules, an import, the history.
void TestServerProject::commandLineAnswersAlikeOnBoth()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    CliRunner cli;
    const QStringList planner = cli.addUser(QStringLiteral("planner"), QStringLiteral("planner-pass"));
    const QString file = cli.file(QStringLiteral("Works.mdb"));
    QCOMPARE(cli.run({QStringLiteral("generate"), file, QStringLiteral("--cards"), QStringLiteral("400"),
                      QStringLiteral("--panels"), QStringLiteral("6"), QStringLiteral("--days"), QStringLiteral("20"),
                      QStringLiteral("--end"), QStringLiteral("2026-12-14")})
                 .exitCode,
             0);
    const TestServer::FreshDatabase server;
    QVERIFY2(server.isValid(), qPrintable(TestServer::lastError()));
    QCOMPARE(cli.run({QStringLiteral("copy"), file, server.uri()}).exitCode, 0);
    const QString day = QStringLiteral("2026-12-10");
    QString ref;
    {
        ProjectDatabase db(file);
        ref = db.scalar(QStringLiteral("SELECT min(Kiv_Ref) FROM tblKivCards WHERE Kiv_Start = ?"), {day}).toString();
    }
    QFile csv(cli.file(QStringLiteral("in.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("Kiv_Start,Owning_Panel,Kiv3\n2026-12-10,3,\"Imported \"\"quoted\"\" 50%\"\n");
    csv.close();

    const QList<QStringList> commands{
        QStringList{QStringLiteral("replicate"), QStringLiteral("@"), QStringLiteral("--ref"), ref,
                    QStringLiteral("--option"), QStringLiteral("daily"), QStringLiteral("--count"), QStringLiteral("3"),
                    QStringLiteral("--from"), QStringLiteral("2026-12-11")} + planner,
        QStringList{QStringLiteral("card"), QStringLiteral("@"), QStringLiteral("--ref"), ref, QStringLiteral("--set"),
                    QStringLiteral("Kiv6=Edited on both")} + planner,
        QStringList{QStringLiteral("import"), QStringLiteral("@"), QStringLiteral("--csv"), csv.fileName()} + planner,
        QStringList{QStringLiteral("board"), QStringLiteral("@"), QStringLiteral("--date"), day},
        QStringList{QStringLiteral("board"), QStringLiteral("@"), QStringLiteral("--date"), day, QStringLiteral("--flip"),
                    QStringLiteral("Kiv5")} + planner,
        QStringList{QStringLiteral("board"), QStringLiteral("@"), QStringLiteral("--date"), day, QStringLiteral("--flip"),
                    QStringLiteral("Owning_Panel")} + planner,
        QStringList{QStringLiteral("board"), QStringLiteral("@"), QStringLiteral("--date"), day, QStringLiteral("--flip"),
                    QStringLiteral("Colour")} + planner,
        QStringList{QStringLiteral("find"), QStringLiteral("@"), QStringLiteral("\"QUOTED\" 50")},
    };
    for (const QStringList &command : commands) {
        QStringList onFile = command;
        onFile.replace(1, file);
        QStringList onServer = command;
        onServer.replace(1, server.uri());
        const CliRun fromFile = cli.run(onFile);
        const CliRun fromServer = cli.run(onServer);
        QVERIFY2(fromFile.exitCode == fromServer.exitCode, qPrintable(command.join(QLatin1Char(' ')) + "\n" + fromServer.err));
        // The project's own name is the one difference.
        QCOMPARE(QString::fromUtf8(fromServer.out).replace(ProjectLocation::display(server.uri()), QStringLiteral("@")),
                 QString::fromUtf8(fromFile.out).replace(file, QStringLiteral("@")));
    }
    // Each command did its work (not just failed alike).
    QVERIFY(cli.run({QStringLiteral("find"), server.uri(), QStringLiteral("Edited on both")}).out.contains("\"count\": 1"));
    QVERIFY(cli.run({QStringLiteral("find"), server.uri(), QStringLiteral("\"quoted\" 50%")}).out.contains("\"count\": 1"));

    // The history holds the same changes (their times apart).
    const auto kindsOf = [&](const QString &location) {
        QStringList kinds;
        ProjectDatabase db(location);
        for (const CardHistory::Entry &entry : CardHistory::since(db, QDate(2000, 1, 1), QStringLiteral("planner")))
            kinds << QStringLiteral("%1 %2 %3").arg(entry.ref).arg(entry.kind, CardHistory::describe(entry));
        return kinds;
    };
    QCOMPARE(kindsOf(server.uri()), kindsOf(file));
    QVERIFY(!kindsOf(file).isEmpty());
}

void TestServerProject::copyRefusesAProjectUnlessReplace()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    TestProject file;
    addCard(file.db(), texts(QStringLiteral("From the file")));
    TestProject server(TestProject::Backend::Server);
    const qint64 kept = addCard(server.db(), texts(QStringLiteral("Already on the server")));
    server.db().close();

    const CliRun refused = CliRunner().run({QStringLiteral("copy"), file.path(), server.path()});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(QString::fromUtf8(refused.err).contains(QStringLiteral("already holds a KivCards project; add --replace")),
             refused.err.constData());
    QCOMPARE(server.db().scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {kept}).toString(),
             QStringLiteral("Already on the server"));
    server.db().close();

    QCOMPARE(CliRunner().run({QStringLiteral("copy"), file.path(), server.path(), QStringLiteral("--replace")}).exitCode,
             0);
    QCOMPARE(server.db().scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards")).toString(),
             QStringLiteral("From the file"));
    // A file that exists is refused the same way.
    const QString existing = file.filePath(QStringLiteral("Taken.mdb"));
    Schema::createProject(existing, Login);
    QCOMPARE(CliRunner().run({QStringLiteral("copy"), server.path(), existing}).exitCode, 1);
}

KIVCARDS_TEST_MAIN(TestServerProject)
#include "tst_serverproject.moc"
