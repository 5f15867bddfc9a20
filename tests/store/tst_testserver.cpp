// The PostgreSQL server every test run starts for itself (tests/support/
// testserver.h): fresh databases of their own, the pg_trgm extension,
// notifications between connections, no TCP port, an unprivileged server.

#include "support/testmain.h"
#include "support/testserver.h"

#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QtTest>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The one value a query gives, or an invalid QVariant (and a warning) on failure.
QVariant valueOf(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    // Both calls must succeed: exec runs the statement and next moves onto its single row. The
    // failure prints the SQL with the driver's error.
    if (!query.exec(sql) || !query.next()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return {};
    }
    return query.value(0);
}

// Whether the server has a database of that name.
bool serverHasDatabase(const QString &name)
{
    // The check connects to the "postgres" maintenance database, so it works even when the named
    // database is gone.
    const TestServer::Connection admin(TestServer::uriFor(QStringLiteral("postgres")));
    if (!admin.isOpen())
        return false;
    QSqlQuery query(admin.database());
    query.prepare(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"));
    query.addBindValue(name);
    // The result is true only when the query runs and counts exactly one matching pg_database row.
    return query.exec() && query.next() && query.value(0).toInt() == 1;
}

}  // namespace

class TestServerTest : public QObject {
    Q_OBJECT

private slots:
    void freshDatabasesAreEmptyAndDistinct()
    {
        KIVCARDS_REQUIRE_TEST_SERVER();
        // Each FreshDatabase creates a database of its own on the shared server.
        const TestServer::FreshDatabase first;
        const TestServer::FreshDatabase second;
        QVERIFY2(first.isValid() && second.isValid(), qPrintable(TestServer::lastError()));
        QVERIFY(first.uri() != second.uri());

        // The URI names the database kivtest_ with two numbers, points host at the server's socket
        // directory, and fixes the port and the user kivcards.
        const QRegularExpression form(
            QStringLiteral("^postgresql:///kivtest_[0-9]+_[0-9]+\\?host=%1&port=%2&user=kivcards$")
                .arg(QRegularExpression::escape(TestServer::socketDir()))
                .arg(TestServer::port()));
        QVERIFY2(form.match(first.uri()).hasMatch(), qPrintable(first.uri()));
        QCOMPARE(TestServer::user(), QStringLiteral("kivcards"));

        const TestServer::Connection one(first.uri());
        const TestServer::Connection other(second.uri());
        QVERIFY2(one.isOpen(), qPrintable(one.error()));
        QVERIFY2(other.isOpen(), qPrintable(other.error()));
        // Each connection lands in the database its URI names.
        QCOMPARE(valueOf(one.database(), QStringLiteral("SELECT current_database()")).toString(),
                 TestServer::databaseName(first.uri()));
        QCOMPARE(valueOf(other.database(), QStringLiteral("SELECT current_database()")).toString(),
                 TestServer::databaseName(second.uri()));
        const QString tablesOfPublic =
            QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'");
        // A fresh database starts with no tables in the public schema.
        QCOMPARE(valueOf(one.database(), tablesOfPublic).toInt(), 0);

        {
            QSqlQuery create(one.database());
            QVERIFY2(create.exec(QStringLiteral("CREATE TABLE cards (id integer PRIMARY KEY, title text)")),
                     qPrintable(create.lastError().text()));
        }
        QCOMPARE(valueOf(one.database(), tablesOfPublic).toInt(), 1);
        // The table made in the first database is not visible in the second, so the two share
        // nothing.
        QCOMPARE(valueOf(other.database(), tablesOfPublic).toInt(), 0);
    }

    void trigramExtension()
    {
        KIVCARDS_REQUIRE_TEST_SERVER();
        const TestServer::FreshDatabase fresh;
        QVERIFY2(fresh.isValid(), qPrintable(TestServer::lastError()));
        const TestServer::Connection connection(fresh.uri());
        QVERIFY2(connection.isOpen(), qPrintable(connection.error()));
        QSqlQuery query(connection.database());
        // IF NOT EXISTS lets this succeed whether or not the fresh database already has the
        // extension.
        QVERIFY2(query.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm")),
                 qPrintable(query.lastError().text()));

        QVERIFY2(query.exec(QStringLiteral("SELECT similarity('planning board', 'planing board'), "
                                           "similarity('planning board', 'invoice')")),
                 qPrintable(query.lastError().text()));
        QVERIFY(query.next());
        // Near-identical strings score above 0.5 and unrelated ones below 0.1.
        QVERIFY2(query.value(0).toDouble() > 0.5, qPrintable(query.value(0).toString()));
        QVERIFY2(query.value(1).toDouble() < 0.1, qPrintable(query.value(1).toString()));

        // The index kind a search by resemblance uses.
        QVERIFY2(query.exec(QStringLiteral("CREATE TABLE cards (id integer PRIMARY KEY, title text)")),
                 qPrintable(query.lastError().text()));
        // A GIN index with gin_trgm_ops proves the extension's operator classes are installed.
        QVERIFY2(query.exec(QStringLiteral("CREATE INDEX cards_title ON cards USING gin (title gin_trgm_ops)")),
                 qPrintable(query.lastError().text()));
        QVERIFY2(query.exec(QStringLiteral("INSERT INTO cards VALUES (1, 'Service the crane'), "
                                           "(2, 'Order steel'), (3, 'Crane inspection')")),
                 qPrintable(query.lastError().text()));
        // The % operator matches on trigram similarity, so the misspelt "crane servce" finds only
        // card 1 and not "Crane inspection".
        QVERIFY2(query.exec(QStringLiteral("SELECT id FROM cards WHERE title % 'crane servce' ORDER BY id")),
                 qPrintable(query.lastError().text()));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QVERIFY(!query.next());
    }

    void notificationsReachAnotherConnection()
    {
        KIVCARDS_REQUIRE_TEST_SERVER();
        const TestServer::FreshDatabase fresh;
        QVERIFY2(fresh.isValid(), qPrintable(TestServer::lastError()));
        const TestServer::Connection listener(fresh.uri());
        const TestServer::Connection sender(fresh.uri());
        QVERIFY2(listener.isOpen(), qPrintable(listener.error()));
        QVERIFY2(sender.isOpen(), qPrintable(sender.error()));

        QSqlDriver *driver = listener.database().driver();
        QVERIFY(driver->hasFeature(QSqlDriver::EventNotifications));
        // The spy is set up before subscribing so that no notification can arrive unobserved.
        QSignalSpy notified(driver, &QSqlDriver::notification);
        QVERIFY2(driver->subscribeToNotification(QStringLiteral("kivcards_cards")),
                 qPrintable(driver->lastError().text()));

        {
            QSqlQuery notify(sender.database());
            QVERIFY2(notify.exec(QStringLiteral("NOTIFY kivcards_cards, 'card 7'")),
                     qPrintable(notify.lastError().text()));
        }
        // wait runs the event loop for up to 10 seconds, which lets the driver pick up and deliver
        // the notification.
        QVERIFY(notified.wait(10000));
        QCOMPARE(notified.count(), 1);
        const QList<QVariant> arguments = notified.takeFirst();
        QCOMPARE(arguments.at(0).toString(), QStringLiteral("kivcards_cards"));
        // OtherSource shows the notification came from the sending connection, not from the
        // listener itself.
        QCOMPARE(arguments.at(1).value<QSqlDriver::NotificationSource>(), QSqlDriver::OtherSource);
        QCOMPARE(arguments.at(2).toString(), QStringLiteral("card 7"));
        QVERIFY(driver->unsubscribeFromNotification(QStringLiteral("kivcards_cards")));
    }

    void onlyTheLocalSocketWithoutPassword()
    {
        KIVCARDS_REQUIRE_TEST_SERVER();
        const TestServer::Connection connection(TestServer::uriFor(QStringLiteral("postgres")));
        QVERIFY2(connection.isOpen(), qPrintable(connection.error()));
        const QVariant listenAddresses = valueOf(connection.database(), QStringLiteral("SHOW listen_addresses"));
        QVERIFY(listenAddresses.isValid());
        // An empty listen_addresses means the server takes no TCP connections.
        QCOMPARE(listenAddresses.toString(), QString());
        // inet_server_addr() is NULL for a connection made over a Unix socket.
        QVERIFY(valueOf(connection.database(), QStringLiteral("SELECT inet_server_addr() IS NULL")).toBool());

        QSqlQuery rules(connection.database());
        QVERIFY2(rules.exec(QStringLiteral("SELECT type, auth_method FROM pg_hba_file_rules")),
                 qPrintable(rules.lastError().text()));
        // pg_hba has exactly one rule: local socket connections with trust, so no password is
        // asked.
        QVERIFY(rules.next());
        QCOMPARE(rules.value(0).toString(), QStringLiteral("local"));
        QCOMPARE(rules.value(1).toString(), QStringLiteral("trust"));
        QVERIFY(!rules.next());
    }

    void serverRunsUnprivileged()
    {
        KIVCARDS_REQUIRE_TEST_SERVER();
        const TestServer::Connection connection(TestServer::uriFor(QStringLiteral("postgres")));
        QVERIFY2(connection.isOpen(), qPrintable(connection.error()));
        // pg_backend_pid is the id of the server process serving this connection, and its owner is
        // looked up through /proc.
        const qint64 serverProcess = valueOf(connection.database(), QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        QVERIFY(serverProcess > 0);
        const QFileInfo process(QStringLiteral("/proc/%1").arg(serverProcess));
        QVERIFY(process.exists());
        // PostgreSQL will not run as root, so a run as root must have started the server as
        // "nobody". Otherwise the server runs as the test's own user.
        if (::geteuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            QVERIFY(nobody != nullptr);
            QCOMPARE(process.ownerId(), nobody->pw_uid);
        } else {
            QCOMPARE(process.ownerId(), ::geteuid());
        }
    }

    void droppedDatabaseIsGoneWithItsSessions()
    {
        KIVCARDS_REQUIRE_TEST_SERVER();
        // freshDatabaseUri returns only a URI, with no object that drops the database, so the test
        // drops it itself.
        const QString uri = TestServer::freshDatabaseUri();
        QVERIFY2(!uri.isEmpty(), qPrintable(TestServer::lastError()));
        const QString name = TestServer::databaseName(uri);
        QVERIFY(serverHasDatabase(name));
        const TestServer::Connection stillOpen(uri);
        QVERIFY2(stillOpen.isOpen(), qPrintable(stillOpen.error()));

        // The database is dropped while a connection to it is still open.
        TestServer::dropDatabase(uri);
        QVERIFY(!serverHasDatabase(name));
        QSqlQuery query(stillOpen.database());
        // The still-open connection can no longer run a query, so the drop also ended its session.
        QVERIFY(!query.exec(QStringLiteral("SELECT 1")));
    }

    void dropsNoOtherDatabase()
    {
        KIVCARDS_REQUIRE_TEST_SERVER();
        // dropDatabase refuses a database it did not create and warns "Not a database of". The
        // expected warning keeps it from failing the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Not a database of")));
        TestServer::dropDatabase(TestServer::uriFor(QStringLiteral("postgres")));
        QVERIFY(serverHasDatabase(QStringLiteral("postgres")));
    }

    // Run outside ctest, a test that needs the server fails and says how to get one.
    void withoutServerTheRunSaysHow()
    {
        // The variable's value and whether it was set are saved so it can be restored for the
        // tests that follow.
        const QByteArray folder = qgetenv("KIVCARDS_TEST_PG_DIR");
        const bool wasSet = qEnvironmentVariableIsSet("KIVCARDS_TEST_PG_DIR");
        qunsetenv("KIVCARDS_TEST_PG_DIR");
        const bool available = TestServer::available();
        const QString uri = TestServer::freshDatabaseUri();
        const QString problem = TestServer::lastError();
        // The variable is restored before any QVERIFY, so a failing check cannot leave it unset
        // for later tests.
        if (wasSet)
            qputenv("KIVCARDS_TEST_PG_DIR", folder);
        QVERIFY(!available);
        QVERIFY(uri.isEmpty());
        QVERIFY2(problem.contains(QStringLiteral("KIVCARDS_TEST_PG_DIR is not set")), qPrintable(problem));
        // The message names the missing variable and the script command that starts a server.
        QVERIFY2(problem.contains(QStringLiteral("scripts/pg-test-server.sh start")), qPrintable(problem));
    }
};

KIVCARDS_TEST_GUILESS_MAIN(TestServerTest)
#include "tst_testserver.moc"
