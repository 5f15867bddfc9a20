#include "store/sqlitesnapshot.h"

#include "common/kiverror.h"
#include "store/nativeconnection.h"
#include "store/projectdatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

SqlitePageCopy::SqlitePageCopy(sqlite3 *source, const QString &path) : m_path(path)
{
    // A plain file name, never read as a URI.
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_copy,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened == SQLITE_OK) {
        // A private file, renamed into place only when whole and on disk: it
        // needs no journal of its own.
        sqlite3_exec(m_copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        m_backup = sqlite3_backup_init(m_copy, "main", source, "main");
    }
    if (!m_backup) {
        const KivError error = NativeConnection::error(m_copy, opened == SQLITE_OK ? sqlite3_errcode(m_copy) : opened);
        close();  // no destructor runs for a constructor that throws
        throw error;
    }
}

SqlitePageCopy::~SqlitePageCopy()
{
    close();
}

bool SqlitePageCopy::step(int pages)
{
    for (QElapsedTimer waiting;;) {
        const int stepped = sqlite3_backup_step(m_backup, pages);
        if (stepped == SQLITE_DONE)
            return true;
        if (stepped == SQLITE_OK)
            return false;
        if (stepped != SQLITE_BUSY && stepped != SQLITE_LOCKED)
            throw NativeConnection::error(m_copy, stepped);
        if (!waiting.isValid())
            waiting.start();
        if (waiting.elapsed() > ProjectDatabase::BusyTimeoutMs)
            throw NativeConnection::error(nullptr, stepped);
        QThread::msleep(10);
    }
}

int SqlitePageCopy::remaining() const
{
    return sqlite3_backup_remaining(m_backup);
}

void SqlitePageCopy::finish(Sync sync)
{
    const int finished = sqlite3_backup_finish(m_backup);
    m_backup = nullptr;
    if (finished != SQLITE_OK)
        throw NativeConnection::error(m_copy, finished);
    close();
    if (sync == Sync::Now)
        SqlitePageCopy::sync(m_path);
}

void SqlitePageCopy::sync(const QString &path)
{
    QFile file(path);
    // The copy's own file, never the project's: closing it releases no lock
    // SQLite holds on the project.
    bool synced = file.open(QIODevice::ReadWrite);
#ifdef Q_OS_UNIX
    synced = synced && ::fsync(file.handle()) == 0;
#endif
    if (!synced)
        throw KivError(ErrorNumber::PathAccessError, QStringLiteral("The copy %1 could not be put on disk.").arg(path),
                       QStringLiteral("KivCards"));
}

void SqlitePageCopy::close()
{
    if (m_backup)
        sqlite3_backup_finish(m_backup);
    m_backup = nullptr;
    if (m_copy)
        sqlite3_close(m_copy);
    m_copy = nullptr;
}
