#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTest>

// The PostgreSQL server of a test run. CTest starts one before the first test
// program (the pg_server_start test, scripts/pg-test-server.sh) and stops it
// after the last; the programs find it through KIVCARDS_TEST_PG_DIR, the
// folder where the script records its socket folder and port. It listens on
// a Unix socket only, and its superuser needs no password there.
//
// A test that needs the server fails, rather than skips, when the run has
// none:
//     KIVCARDS_REQUIRE_TEST_SERVER();
//     const TestServer::FreshDatabase database;
//     QVERIFY2(database.isValid(), qPrintable(TestServer::lastError()));
namespace TestServer {

// Whether this run has a test server (KIVCARDS_TEST_PG_DIR set and its socket
// folder recorded).
bool available();
// Why available() is false, or what the last freshDatabaseUri() or
// dropDatabase() of this thread could not do.
QString lastError();

// A libpq connection URI for a new, empty database made on the test server
// for the caller, of the form
//     postgresql:///NAME?host=SOCKETDIR&port=PORT&user=kivcards
// with a NAME of its own on every call. Empty when no database could be made
// (lastError() says why).
QString freshDatabaseUri();
// Drops a database made by freshDatabaseUri, ending its other sessions
// (connections of this process included) first; for cleanup.
void dropDatabase(const QString &uri);

// Connection parameters of the server: socket folder, port, superuser.
QString socketDir();
int port();
QString user();

// The URI of any database of the server (e.g. "postgres").
QString uriFor(const QString &databaseName);
// The database a URI of the server names.
QString databaseName(const QString &uri);

// A QPSQL connection to the database a URI of the server names, opened on
// construction and removed on destruction, under a connection name of its
// own. Queries on it must end before it does.
class Connection {
public:
    explicit Connection(const QString &uri);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const;
    // Why it did not open.
    QString error() const { return m_error; }
    QSqlDatabase database() const;
    QString name() const { return m_name; }

private:
    QString m_name;
    QString m_error;
};

// A fresh database for a test, dropped when this goes out of scope (also when
// the test function returns early on a failure).
class FreshDatabase {
public:
    FreshDatabase() : m_uri(freshDatabaseUri()) {}
    ~FreshDatabase()
    {
        if (!m_uri.isEmpty())
            dropDatabase(m_uri);
    }
    FreshDatabase(const FreshDatabase &) = delete;
    FreshDatabase &operator=(const FreshDatabase &) = delete;

    bool isValid() const { return !m_uri.isEmpty(); }
    QString uri() const { return m_uri; }

private:
    QString m_uri;
};

}  // namespace TestServer

// Fails the running test function, saying why, when this run has no test server.
#define KIVCARDS_REQUIRE_TEST_SERVER()                                                                     \
    do {                                                                                                 \
        if (!TestServer::available())                                                                    \
            QFAIL(qPrintable(TestServer::lastError()));                                                  \
    } while (false)
