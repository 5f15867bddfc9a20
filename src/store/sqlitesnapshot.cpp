#include "store/sqlitesnapshot.h"

#include "common/kiverror.h"
#include "store/projectdatabase.h"

#include <QFile>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace SqliteSnapshot {

namespace {

// The reason alone: the caller says which copy it was.
KivError failure(const QString &why, qint32 number = ErrorNumber::PathAccessError)
{
    return KivError(number, why, QStringLiteral("KivCards"));
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// A destination connection, closed when it goes.
class Destination {
public:
    explicit Destination(const QString &path)
    {
        // A plain file name, never read as a URI.
        m_status = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (m_status == SQLITE_OK) {
            // A copy written once: no journal, and synced by sync() when the
            // source is no longer held.
            sqlite3_exec(m_db, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        }
    }
    ~Destination() { sqlite3_close(m_db); }
    Destination(const Destination &) = delete;
    Destination &operator=(const Destination &) = delete;

    bool isOpen() const { return m_status == SQLITE_OK; }
    sqlite3 *get() const { return m_db; }
    QString errorText() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

private:
    sqlite3 *m_db = nullptr;
    int m_status = SQLITE_ERROR;
};

}  // namespace

void write(const QSqlDatabase &source, const QString &target)
{
    sqlite3 *from = handleOf(source);
    if (!from)
        throw failure(QStringLiteral("the project is not an open SQLite database"));
    Destination to(target);
    if (!to.isOpen())
        throw failure(to.errorText());
    sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from, "main");
    if (!backup)
        throw failure(to.errorText());
    // Every page in one step: the source is read under one lock, so the copy
    // is a snapshot of one moment.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped == SQLITE_BUSY || stepped == SQLITE_LOCKED)
        throw KivError(ErrorNumber::RecordLocked, ProjectLockedText, QStringLiteral("KivCards Database"));
    const int code = stepped != SQLITE_DONE ? stepped : finished;
    if (code == SQLITE_FULL)
        throw failure(QStringLiteral("the disk is full"), ErrorNumber::DiskFull);
    if (code != SQLITE_DONE && code != SQLITE_OK)
        throw failure(QString::fromUtf8(sqlite3_errstr(code)));
}

void sync(const QString &path)
{
    QFile file(path);
    // The copy's own file, never the project's: closing it releases no lock
    // SQLite holds on the project.
    if (!file.open(QIODevice::ReadWrite))
        throw failure(file.errorString());
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0)
        throw failure(QStringLiteral("it could not be written to the disk"));
#endif
}

}  // namespace SqliteSnapshot
