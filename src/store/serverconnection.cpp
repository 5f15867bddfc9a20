/*
 * Opens named QPSQL connections to a project server from a postgresql URI. When the server asks
 * for a password and the caller allows asking, it retries the login with a prompted one. After
 * login it sets the session's lock timeout and message level. It makes the session read-only when
 * asked, or when the login lacks write rights. Any failure removes the named connection before the
 * KivError propagates, and answers() probes the server by opening and discarding a read-only
 * connection.
 */
#include "store/serverconnection.h"

#include "common/dialogs.h"
#include "common/kiverror.h"
#include "store/projectdatabase.h"
#include "store/projectlocation.h"
#include "store/serverdialect.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace ServerConnection {

namespace {

// A function-local static: one prompt for the whole process, empty until set, so open() never asks
// before a prompt is installed.
PasswordPrompt &prompt()
{
    static PasswordPrompt function;
    return function;
}

// Judged by the server's message text: a password that is missing and one that is rejected both
// count as wanting a password.
bool wantsPassword(const QSqlError &error)
{
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    return text.contains(QStringLiteral("no password supplied"))
           || text.contains(QStringLiteral("password authentication failed"));
}

void run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw SqlDialect::server().translate(query.lastError(), QStringLiteral("KivCards Database"));
}

// A failed check query or one with no row returns false, leaving the connection writable.
bool mayOnlyRead(QSqlDatabase &db)
{
    QSqlQuery query(db);
    // A database without the cards table yet (a project being made) is
    // judged by the right to create tables.
    query.exec(QStringLiteral("SELECT CASE WHEN to_regclass('tblkivcards') IS NULL"
                              " THEN has_database_privilege(current_database(), 'CREATE')"
                              " ELSE has_table_privilege('tblkivcards', 'UPDATE') END"));
    return query.next() && !query.value(0).toBool();
}

}  // namespace

void setPasswordPrompt(PasswordPrompt function)
{
    prompt() = std::move(function);
}

QString passwordLabel(const QString &location) { return QStringLiteral("Password for %1:").arg(location); }

void askPasswordsIn(Dialogs &dialogs)
{
    setPasswordPrompt([&dialogs](const QString &location) {
        return dialogs.inputPassword(PasswordTitle, passwordLabel(location));
    });
}

Opened open(const QString &connectionName, const QString &uri, bool readOnlyRequested, QString &password,
            PasswordAsking asking)
{
    const auto server = ProjectLocation::parse(uri);
    if (!server)
        throw KivError(ErrorNumber::FileNotFound,
                       QStringLiteral("%1 is not a PostgreSQL address KivCards can use"
                                      " (postgresql://[user@]host[:port]/database).")
                           .arg(ProjectLocation::display(uri)),
                       QStringLiteral("KivCards"));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw KivError(ErrorNumber::Unspecified,
                       QStringLiteral("This installation of KivCards cannot reach a server: Qt's PostgreSQL driver"
                                      " (QPSQL) is missing."),
                       QStringLiteral("KivCards"));
    // A password from the caller wins over one written in the URI.
    if (password.isEmpty())
        password = server->password;

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(server->host);
    if (server->port > 0)
        db.setPort(server->port);
    db.setDatabaseName(server->database);
    db.setUserName(server->user);
    QString options = QStringLiteral("connect_timeout=%1;application_name=KivCards").arg(ConnectTimeoutSeconds);
    if (!server->options.isEmpty())
        options += QLatin1Char(';') + server->options;
    db.setConnectOptions(options);

    // Clearing the local handle first drops this function's reference to the connection, so
    // removeDatabase finds it unused.
    const auto fail = [&](const KivError &error) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw error;
    };
    for (;;) {
        db.setPassword(password);
        if (db.open())
            break;
        const QSqlError error = db.lastError();
        db.close();
        // A cancelled prompt ends in DialogCancelled. A refused login with no prompt, or under
        // NeverAsk, becomes the refused-login error below. Any other failure becomes
        // ConnectionLost.
        if (wantsPassword(error) && prompt() && asking == PasswordAsking::MayAsk) {
            const std::optional<QString> answer = prompt()(ProjectLocation::display(uri));
            if (answer) {
                // The answer replaces the caller's password, so the caller keeps it for
                // reconnecting, and the loop tries the login again.
                password = *answer;
                continue;
            }
            fail(KivError(ErrorNumber::DialogCancelled, QStringLiteral("No password was given for %1.")
                                                            .arg(ProjectLocation::display(uri)),
                          QStringLiteral("KivCards")));
        }
        if (wantsPassword(error))
            fail(KivError(ErrorNumber::Unspecified,
                          QStringLiteral("The KivCards server %1 refused the login: %2")
                              .arg(ProjectLocation::display(uri), error.databaseText().trimmed()),
                          QStringLiteral("KivCards")));
        // Unreachable, shutting down, not taking connections: worth trying
        // again later.
        fail(KivError(ErrorNumber::ConnectionLost,
                      QStringLiteral("Cannot connect to the KivCards server %1: %2")
                          .arg(ProjectLocation::display(uri), error.databaseText().trimmed()),
                      QStringLiteral("KivCards")));
    }

    Opened opened;
    try {
        // LockTimeoutMs (5000) makes a statement waiting on another session's lock fail after five
        // seconds instead of waiting indefinitely.
        run(db, QStringLiteral("SET lock_timeout = %1").arg(LockTimeoutMs));
        run(db, QStringLiteral("SET client_min_messages = warning"));
        if (readOnlyRequested) {
            opened.readOnly = true;
        } else if (mayOnlyRead(db)) {
            opened.readOnly = true;
            opened.readOnlyReason = QStringLiteral("this database login may only read it");
        }
        // With default_transaction_read_only on, every transaction the session starts refuses
        // writes, whether read-only was requested or forced by the rights check.
        if (opened.readOnly)
            run(db, QStringLiteral("SET default_transaction_read_only = on"));
    } catch (const KivError &error) {
        // A failure of any session setting closes the connection, and fail removes it before
        // rethrowing.
        db.close();
        fail(error);
    }
    return opened;
}

bool answers(const QString &uri, const QString &password)
{
    // The atomic counter gives each probe a distinct connection name, so probes on several threads
    // never share one.
    static QAtomicInt probes;
    const QString name = QStringLiteral("kivcards-server-probe-%1").arg(probes.fetchAndAddRelaxed(1));
    QString used = password;
    bool answered = false;
    try {
        open(name, uri, true, used, PasswordAsking::NeverAsk);
        answered = true;
    } catch (const KivError &) {
    }
    // open() removes the connection itself on failure. After success it stays registered, so the
    // probe closes and removes it here, with the inner block releasing the handle before
    // removeDatabase.
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase probe = QSqlDatabase::database(name, false);
            probe.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    return answered;
}

}  // namespace ServerConnection
