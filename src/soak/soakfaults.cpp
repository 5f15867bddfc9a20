/*
 * Holds the two outside faults. SoakServerControl reads the key=value record in DIR/server.env and
 * finds the newest pg_ctl. It then runs pg_ctl to stop the cluster immediately and start it again,
 * and after a start it rewrites the record's pid= line. SoakFileLock keeps a separate SQLite
 * connection to the project file and holds an exclusive transaction from take until release;
 * destroying it releases the lock and removes the connection.
 */
#include "soak/soakfaults.h"

#include "store/projectdatabase.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <pwd.h>
#include <unistd.h>

namespace {

// The server's user when root runs the soak (the script's run_as_root_user).
const char *const ServerUserWhenRoot = "nobody";

// pg_ctl of the newest PostgreSQL on this machine, as the script finds it.
QString newestPgCtl()
{
    // With folders 9, 12 and 16, the numeric collation sorts them 9, 12, 16, where a plain text
    // sort would put 9 last. The scan from the end then tries 16 first.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    // Falls back to an older version when the newest has no executable pg_ctl; with none, the
    // result is empty.
    for (auto version = versions.crbegin(); version != versions.crend(); ++version) {
        const QString pgCtl = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_ctl").arg(*version);
        if (QFileInfo(pgCtl).isExecutable())
            return pgCtl;
    }
    return {};
}

}  // namespace

SoakServerControl::SoakServerControl(const QString &recordFolder)
    : m_record(QDir(recordFolder).filePath(QStringLiteral("server.env")))
{
    QFile record(m_record);
    // A missing record leaves the object invalid with this error.
    if (!record.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_error = QStringLiteral("%1: no server recorded there (scripts/pg-test-server.sh start DIR makes one)")
                      .arg(recordFolder);
        return;
    }
    QString base;
    // Lines without '=' and unknown keys are skipped; a later data or base line overrides an
    // earlier one.
    while (!record.atEnd()) {
        const QString line = QString::fromUtf8(record.readLine()).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals);
        if (key == QStringLiteral("data"))
            m_data = line.mid(equals + 1);
        else if (key == QStringLiteral("base"))
            base = line.mid(equals + 1);
    }
    m_log = QDir(base).filePath(QStringLiteral("server.log"));
    m_pgCtl = newestPgCtl();
    // The data folder is checked first, so error() names that when both are missing.
    if (m_data.isEmpty())
        m_error = QStringLiteral("%1 names no data folder").arg(m_record);
    else if (m_pgCtl.isEmpty())
        m_error = QStringLiteral("no pg_ctl under /usr/lib/postgresql/*/bin");
}

bool SoakServerControl::pgCtl(const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(QStringLiteral("/"));  // the server's user may not enter ours
    process.setProcessChannelMode(QProcess::MergedChannels);
    // PostgreSQL refuses to run as root, so pg_ctl runs through setpriv with the unprivileged
    // user's uid and gid and no extra groups.
    if (::geteuid() == 0) {
        const passwd *user = ::getpwnam(ServerUserWhenRoot);
        if (!user) {
            m_error = QStringLiteral("no user %1 to run the server as").arg(QString::fromLatin1(ServerUserWhenRoot));
            return false;
        }
        process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(user->pw_uid),
                                                             QStringLiteral("--regid=%1").arg(user->pw_gid),
                                                             QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                                             m_pgCtl} + arguments);
    } else {
        process.start(m_pgCtl, arguments);
    }
    // A failure is any of these: no end within 120 s, a crash, or a nonzero exit. error() then
    // holds the subcommand and pg_ctl's merged output.
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("pg_ctl %1: %2").arg(arguments.first(), QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }
    return true;
}

bool SoakServerControl::stopImmediately()
{
    // -w waits for the stop, giving up after 60 s.
    return pgCtl({QStringLiteral("stop"), QStringLiteral("-D"), m_data, QStringLiteral("-m"), QStringLiteral("immediate"),
                  QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60")});
}

bool SoakServerControl::start()
{
    // -l sends the server's output to the base folder's log; -s keeps pg_ctl quiet.
    if (!pgCtl({QStringLiteral("start"), QStringLiteral("-D"), m_data, QStringLiteral("-l"), m_log, QStringLiteral("-w"),
                QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-s")}))
        return false;
    recordPid();
    return true;
}

void SoakServerControl::recordPid()
{
    // The script's `stop` falls back on the postmaster it recorded: the new one.
    QFile pidFile(QDir(m_data).filePath(QStringLiteral("postmaster.pid")));
    QFile record(m_record);
    if (!pidFile.open(QIODevice::ReadOnly) || !record.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // The first line of postmaster.pid is the postmaster's process id.
    const QString pid = QString::fromLatin1(pidFile.readLine()).trimmed();
    QStringList lines;
    // Keeps every other non-empty line, drops any old pid= line, appends the new one and rewrites
    // the record from the start.
    while (!record.atEnd()) {
        const QString line = QString::fromUtf8(record.readLine()).trimmed();
        if (!line.startsWith(QStringLiteral("pid=")) && !line.isEmpty())
            lines << line;
    }
    record.close();
    lines << QStringLiteral("pid=") + pid;
    if (record.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        QTextStream(&record) << lines.join(QLatin1Char('\n')) << '\n';
}

SoakFileLock::SoakFileLock(const QString &path) : m_name(QStringLiteral("kivcards-soak-file-lock"))
{
    // A named connection of its own, apart from the project's, so the lock behaves like another
    // program's.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(ProjectDatabase::sqliteName(path, QStringLiteral("rw")));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.open();
}

SoakFileLock::~SoakFileLock()
{
    // Ends the transaction before the connection closes.
    release();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool SoakFileLock::take(int waitMs)
{
    // A second take while held succeeds without a new transaction.
    if (m_held)
        return true;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    QSqlQuery query(db);
    // SQLite waits up to waitMs for other connections' locks before it reports the database busy.
    query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(waitMs));
    // Exclusive: readers are kept out as well as writers, as a copying tool
    // that locks the whole file does.
    m_held = query.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    return m_held;
}

void SoakFileLock::release()
{
    if (!m_held)
        return;
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    // Rolling back ends the transaction, which writes nothing and lets the other connections in
    // again.
    query.exec(QStringLiteral("ROLLBACK"));
    m_held = false;
}
