#include "support/privateserver.h"

#include "support/testserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

QString script() { return QStringLiteral(KIVCARDS_PG_TEST_SCRIPT); }

}  // namespace

PrivateServer::PrivateServer()
{
    QProcess start;
    start.setProcessChannelMode(QProcess::MergedChannels);
    start.start(QStringLiteral("bash"), {script(), QStringLiteral("start"), m_folder.path()});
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
    QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("stop"), m_folder.path()});
}

QString PrivateServer::uri(const QString &database) const
{
    return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4")
        .arg(database, QString::fromLatin1(QUrl::toPercentEncoding(m_socketDir, "/")), m_port, m_user);
}

bool PrivateServer::exec(const QString &sql)
{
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
    return true;
}

QString PrivateServer::newDatabase(const QString &name)
{
    return exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(name)) ? uri(name) : QString();
}
