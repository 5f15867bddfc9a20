/*
 * Finds the test run's PostgreSQL server from the server.env record in the folder
 * KIVCARDS_TEST_PG_DIR names, and makes and drops databases on it. Each lookup rereads that
 * record; nothing is cached between calls. Failures are kept per thread and logged, so lastError()
 * can explain an empty URI or a skipped drop. Creating and dropping go through a Connection to the
 * postgres database; each Connection registers a QPSQL connection under a name of its own and
 * removes it when destroyed.
 */
#include "support/testserver.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QtGlobal>

#include <atomic>

namespace TestServer {

namespace {

const QString recordVariable = QStringLiteral("KIVCARDS_TEST_PG_DIR");
// Names of the databases freshDatabaseUri makes; dropDatabase drops no others.
const QRegularExpression freshName(QStringLiteral("^kivtest_[0-9]+_[0-9]+$"));
// CREATE DATABASE of a name that is taken.
const QString duplicateDatabase = QStringLiteral("42P04");

// thread_local, so lastError() reports only what failed on the calling thread.
thread_local QString lastProblem;

// What scripts/pg-test-server.sh recorded in DIR/server.env.
struct Record {
    QString folder;
    QString base;
    QString socketDir;
    int port = 0;
    QString user;
    QString problem;  // why there is no usable record
};

// The checks run in order: variable set, file readable, socket folder, port and user present,
// socket folder existing. The first that fails sets problem. "base" is not required.
Record readRecord()
{
    Record record;
    record.folder = qEnvironmentVariable(qPrintable(recordVariable));
    const QString howTo = QStringLiteral(
        "Run the test through ctest (which starts the server), or start one with "
        "scripts/pg-test-server.sh start DIR and set %1=DIR.").arg(recordVariable);
    if (record.folder.isEmpty()) {
        record.problem = QStringLiteral("This test needs the PostgreSQL test server, and %1 is not set. %2")
                             .arg(recordVariable, howTo);
        return record;
    }
    QFile file(QDir(record.folder).filePath(QStringLiteral("server.env")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        record.problem = QStringLiteral("This test needs the PostgreSQL test server, and %1 records no server "
                                        "(%2: %3). %4")
                             .arg(record.folder, file.fileName(), file.errorString(), howTo);
        return record;
    }
    // Each line is key=value split at the first '=', so "user=a=b" gives "a=b". Lines with no '='
    // or an empty key are skipped, unknown keys are ignored, and a later duplicate overwrites an
    // earlier one.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        if (key == "base")
            record.base = value;
        else if (key == "socket_dir")
            record.socketDir = value;
        else if (key == "port")
            record.port = value.toInt();
        else if (key == "user")
            record.user = value;
    }
    if (record.socketDir.isEmpty() || record.port <= 0 || record.user.isEmpty())
        record.problem = QStringLiteral("%1 records no socket folder, port and user of a PostgreSQL test server. %2")
                             .arg(file.fileName(), howTo);
    else if (!QFileInfo(record.socketDir).isDir())
        record.problem = QStringLiteral("The PostgreSQL test server recorded in %1 is gone (its socket folder %2 "
                                        "does not exist). %3")
                             .arg(record.folder, record.socketDir, howTo);
    return record;
}

// Stores the problem for lastError() and also logs it, so it shows in the test output.
void fail(const QString &problem)
{
    lastProblem = problem;
    qWarning("%s", qPrintable(problem));
}

// Why the server did not take a connection, with where to read its log.
QString connectionProblem(const Connection &connection)
{
    // Rereads the record; with an empty base the log path shown is "/server.log".
    const Record record = readRecord();
    return QStringLiteral("Cannot connect to the PostgreSQL test server (socket folder %1, port %2): %3 "
                          "(its log: %4/server.log)")
        .arg(record.socketDir)
        .arg(record.port)
        .arg(connection.error(), record.base);
}

}  // namespace

// Only the record is checked; true does not mean the server accepts connections.
bool available()
{
    const Record record = readRecord();
    if (!record.problem.isEmpty()) {
        lastProblem = record.problem;
        return false;
    }
    return true;
}

QString lastError() { return lastProblem; }

QString socketDir() { return readRecord().socketDir; }

int port() { return readRecord().port; }

QString user() { return readRecord().user; }

QString uriFor(const QString &databaseName)
{
    const Record record = readRecord();
    return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(databaseName)),
             QString::fromLatin1(QUrl::toPercentEncoding(record.socketDir, "/")), QString::number(record.port),
             QString::fromLatin1(QUrl::toPercentEncoding(record.user)));
}

// The URI path "/kivtest_1_2" is decoded and its leading slash dropped, giving "kivtest_1_2".
QString databaseName(const QString &uri) { return QUrl(uri).path(QUrl::FullyDecoded).mid(1); }

QString freshDatabaseUri()
{
    if (!available())
        return {};
    // Shared by all threads and atomic, so no two calls in one process try the same name; the
    // process id tells processes apart.
    static std::atomic<int> counter{0};
    const Connection admin(uriFor(QStringLiteral("postgres")));
    if (!admin.isOpen()) {
        fail(connectionProblem(admin));
        return {};
    }
    // A name a process with the same id left behind (a test killed before its
    // clean-up) is passed over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Process 4321 on its third try makes "kivtest_4321_3", a name freshName matches.
        const QString name = QStringLiteral("kivtest_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        QSqlQuery create(admin.database());
        if (create.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(name)))
            return uriFor(name);
        // Only a taken name moves on to the next number; any other error ends the attempt at once.
        if (create.lastError().nativeErrorCode() != duplicateDatabase) {
            fail(QStringLiteral("Cannot make a database on the PostgreSQL test server: %1")
                     .arg(create.lastError().text()));
            return {};
        }
    }
    // Reached only after 100 names in a row were taken.
    fail(QStringLiteral("Cannot make a database on the PostgreSQL test server: every name is taken"));
    return {};
}

void dropDatabase(const QString &uri)
{
    const QString name = databaseName(uri);
    // Names that freshName does not match are refused before any connection is made.
    if (!freshName.match(name).hasMatch()) {
        fail(QStringLiteral("Not a database of TestServer::freshDatabaseUri, not dropped: %1").arg(uri));
        return;
    }
    if (!available()) {
        // available() already stored the reason; fail logs it as well.
        fail(lastProblem);
        return;
    }
    const Connection admin(uriFor(QStringLiteral("postgres")));
    if (!admin.isOpen()) {
        fail(connectionProblem(admin));
        return;
    }
    QSqlQuery drop(admin.database());
    // FORCE ends the database's other sessions first, and IF EXISTS makes an already missing
    // database no error.
    if (!drop.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name)))
        fail(QStringLiteral("Cannot drop the test database %1: %2").arg(name, drop.lastError().text()));
}

Connection::Connection(const QString &uri)
{
    static std::atomic<int> counter{0};
    // The counter gives each Connection a distinct name within the process, so instances never
    // share one registered connection.
    m_name = QStringLiteral("kivcards-testserver-%1").arg(++counter);
    const QString driver = QStringLiteral("QPSQL");
    // With no driver nothing is registered, so isOpen() is false and the destructor has nothing to
    // remove.
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        m_error = QStringLiteral("Qt's PostgreSQL driver (QPSQL, Debian package libqt6sql6-psql) is not installed");
        return;
    }
    const QUrl url(uri);
    const QUrlQuery query(url);
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);
    db.setDatabaseName(databaseName(uri));
    // The host is the socket folder; a missing port parses as 0.
    db.setHostName(query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded));
    db.setPort(query.queryItemValue(QStringLiteral("port")).toInt());
    db.setUserName(query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded));
    // Bounds how long open() waits for the server to answer.
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open())
        m_error = db.lastError().text();
}

Connection::~Connection()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    // Fetched without opening, then closed before removal, so the named connection is released.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

// The contains check lets a Connection whose driver was missing answer false.
bool Connection::isOpen() const { return QSqlDatabase::contains(m_name) && database().isOpen(); }

QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_name, false); }

}  // namespace TestServer
