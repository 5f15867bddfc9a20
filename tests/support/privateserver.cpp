/*
 * Gives one test a PostgreSQL server of its own, run by scripts/pg-test-server.sh in a temporary
 * folder. The constructor runs the script's "start" and then reads back the socket folder, port
 * and user it recorded in server.env; these three make every uri(). Each failure is kept in
 * m_error, which isRunning() tests. exec() opens a fresh connection to the "postgres" database for
 * every statement, and newDatabase() and addPasswordLogin() are built on it. halt(), resume() and
 * the destructor run further commands of the same script against the same folder.
 */
#include "support/privateserver.h"

#include "support/testserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

// scripts/pg-test-server.sh of the source tree the tests were built from
// (Qt Test names the tests' folder). Not a define of the support library's
// own: the test programs share its precompiled header.
QString serverScript() { return QStringLiteral(QT_TESTCASE_SOURCEDIR "/../scripts/pg-test-server.sh"); }

}  // namespace

PrivateServer::PrivateServer()
{
    QProcess start;
    start.setProcessChannelMode(QProcess::MergedChannels);
    start.start(QStringLiteral("bash"), {serverScript(), QStringLiteral("start"), m_folder.path()});
    // Allows up to 180 s; a timeout or a non-zero exit leaves m_error set and the socket folder,
    // port and user empty.
    if (!start.waitForFinished(180'000) || start.exitCode() != 0) {
        m_error = QStringLiteral("scripts/pg-test-server.sh start failed: ") + QString::fromLocal8Bit(start.readAll());
        return;
    }
    QFile record(QDir(m_folder.path()).filePath(QStringLiteral("server.env")));
    if (!record.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_error = QStringLiteral("the script recorded no server in ") + m_folder.path();
        return;
    }
    while (!record.atEnd()) {
        const QString line = QString::fromUtf8(record.readLine()).trimmed();
        // Everything after the first '=', so a value that itself contains '=' is kept whole; a
        // line with any other key is ignored.
        const QString value = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QStringLiteral("socket_dir=")))
            m_socketDir = value;
        else if (line.startsWith(QStringLiteral("port=")))
            m_port = value;
        else if (line.startsWith(QStringLiteral("user=")))
            m_user = value;
    }
}

PrivateServer::~PrivateServer()
{
    // Runs even when the start failed; QProcess::execute waits for the script to finish.
    QProcess::execute(QStringLiteral("bash"), {serverScript(), QStringLiteral("stop"), m_folder.path()});
}

QString PrivateServer::uri(const QString &database) const
{
    // Only the socket folder is percent-encoded, keeping its '/': "/tmp/a b" becomes "/tmp/a%20b".
    return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4")
        .arg(database, QString::fromLatin1(QUrl::toPercentEncoding(m_socketDir, "/")), m_port, m_user);
}

bool PrivateServer::exec(const QString &sql, QString *value)
{
    // No connection is kept between calls; each statement gets its own.
    const TestServer::Connection admin(uri(QStringLiteral("postgres")));
    if (!admin.isOpen()) {
        m_error = admin.error();
        return false;
    }
    QSqlQuery query(admin.database());
    if (!query.exec(sql)) {
        m_error = query.lastError().text();
        return false;
    }
    // When the statement returns no row, value is left as it was.
    if (value && query.next())
        *value = query.value(0).toString();
    return true;
}

bool PrivateServer::script(const QString &command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), {serverScript(), command, m_folder.path()});
    // Allows up to 120 s for any command of the script.
    if (!process.waitForFinished(120'000) || process.exitCode() != 0) {
        m_error = QStringLiteral("scripts/pg-test-server.sh %1 failed: ").arg(command)
                  + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

bool PrivateServer::halt() { return script(QStringLiteral("halt")); }

bool PrivateServer::resume() { return script(QStringLiteral("resume")); }

bool PrivateServer::addPasswordLogin(const QString &role, const QString &password)
{
    QString quoted = password;
    // Doubled quotes keep the password intact inside the SQL string literal: it's becomes it''s.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString hbaFile;
    // The rules file's path is asked of the server, because COPY ... TO writes the file where the
    // server runs.
    if (!exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN SUPERUSER PASSWORD '%2'").arg(role, quoted))
        || !exec(QStringLiteral("SHOW hba_file"), &hbaFile))
        return false;
    // The server writes its own rules file: this role by password, every
    // other login as before.
    return exec(QStringLiteral("COPY (SELECT unnest(ARRAY['local all \"%1\" scram-sha-256',"
                               " 'local all all trust'])) TO '%2'")
                    .arg(role, hbaFile))
           && exec(QStringLiteral("SELECT pg_reload_conf()"));
}

QString PrivateServer::newDatabase(const QString &name)
{
    // An empty result means the database was not made, and m_error says why.
    return exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(name)) ? uri(name) : QString();
}
