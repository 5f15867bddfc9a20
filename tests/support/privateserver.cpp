#include "support/privateserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

namespace {

// scripts/pg-test-server.sh of the source tree the tests were built from
// (Qt Test names the tests' folder).
QString serverScript() { return QStringLiteral(QT_TESTCASE_SOURCEDIR "/../scripts/pg-test-server.sh"); }

}  // namespace

PrivateServer::PrivateServer() { m_running = script(QStringLiteral("start")); }

PrivateServer::~PrivateServer() { script(QStringLiteral("stop")); }

bool PrivateServer::script(const QString &command)
{
    QProcess process;
    process.start(QStringLiteral("bash"), {serverScript(), command, m_dir.path()});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

bool PrivateServer::halt()
{
    m_running = !script(QStringLiteral("halt"));
    return !m_running;
}

bool PrivateServer::resume()
{
    m_running = script(QStringLiteral("resume"));
    return m_running;
}

QString PrivateServer::adminUri()
{
    QProcess process;
    process.start(QStringLiteral("bash"), {serverScript(), QStringLiteral("uri"), m_dir.path()});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

bool PrivateServer::admin(const QStringList &statements, QString *value)
{
    const QUrlQuery parameters{QUrl(adminUri())};
    const QString connection = QStringLiteral("kivcards-private-server");
    bool done = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(parameters.queryItemValue(QStringLiteral("host")));
        db.setPort(parameters.queryItemValue(QStringLiteral("port")).toInt());
        db.setUserName(parameters.queryItemValue(QStringLiteral("user")));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            m_error = db.lastError().text();
            done = false;
        }
        for (qsizetype i = 0; done && i < statements.size(); ++i) {
            QSqlQuery query(db);
            done = query.exec(statements.at(i));
            if (!done)
                m_error = query.lastError().text();
            else if (value && query.next())
                *value = query.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return done;
}

QString PrivateServer::newDatabase(const QString &name)
{
    if (!admin({QStringLiteral("CREATE DATABASE \"%1\"").arg(name)}))
        return {};
    return adminUri().replace(QStringLiteral(":///postgres?"), QStringLiteral(":///%1?").arg(name));
}

bool PrivateServer::addPasswordLogin(const QString &role, const QString &password)
{
    QString hbaFile;
    QString quoted = password;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (!admin({QStringLiteral("CREATE ROLE \"%1\" LOGIN SUPERUSER PASSWORD '%2'").arg(role, quoted),
                QStringLiteral("SHOW hba_file")},
               &hbaFile))
        return false;
    // The server writes its own rules file: this role by password, every
    // other login as before.
    return admin({QStringLiteral("COPY (SELECT unnest(ARRAY['local all \"%1\" scram-sha-256',"
                                 " 'local all all trust'])) TO '%2'")
                      .arg(role, hbaFile),
                  QStringLiteral("SELECT pg_reload_conf()")});
}
