/*
 * Copies and compacts the open project file. A copy is written under a new private name beside its
 * target, after OutputTarget::check and the removal of stale partial files there, by a
 * SqlitePageCopy reading through the shared connection's native handle. It is renamed over the
 * target only once complete, and every failure removes that partial file. Compaction swaps in a
 * fresh connection, runs VACUUM there with its own busy timeout and an optional progress handler,
 * and swaps the connection again afterwards. It reports its result in a CompactOutcome instead of
 * throwing.
 */
#include "store/projectfiles.h"

#include "common/errornumbers.h"
#include "common/kiverror.h"
#include "store/fileidentity.h"
#include "store/nativeconnection.h"
#include "store/outputtarget.h"
#include "store/partialfiles.h"
#include "store/projectdatabase.h"
#include "store/sqlitesnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>


// "report" becomes "report.mdb", while "report.txt" and an empty name come back unchanged; only
// the last dot of the file name counts as a suffix.
QString ProjectFiles::withDefaultExtension(const QString &name)
{
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + Extension;
}

// Equal text answers without touching the disk; otherwise the two FileIdentity values decide.
bool ProjectFiles::isSameFile(const QString &a, const QString &b)
{
    return a == b || FileIdentity::of(a) == FileIdentity::of(b);
}

// Also serves copyTo() and compact() as the check that the project exists: a folder or an empty
// path is error 53 too.
qint64 ProjectFiles::fileSize(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        throw KivError(ErrorNumber::FileNotFound, QStringLiteral("File not found: %1").arg(path),
                       QStringLiteral("KivCards"));
    return info.size();
}

// The error_code overload reports failure through its return value instead of throwing; the UTF-16
// conversion keeps non-ASCII names intact.
bool ProjectFiles::replaceWith(const QString &source, const QString &target)
{
    // rename() replaces the target in one step (MoveFileEx with
    // MOVEFILE_REPLACE_EXISTING on Windows): at every moment the target name
    // holds either the old file or the complete new one.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(source.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    return !error;
}

// The target is checked before anything in its folder is touched, so a refused target leaves that
// folder's leftovers in place.
QString ProjectFiles::newPartialBeside(const QString &target)
{
    OutputTarget::check(target);
    PartialFiles::removeStale(QFileInfo(target).absolutePath());
    return PartialFiles::nameBeside(target);
}

// The partial is removed only for a KivError; the caller owns it once it has been returned.
QString ProjectFiles::writeSnapshotBeside(const QString &target, Sync sync)
{
    const QString partial = newPartialBeside(target);
    try {
        // Every page under one read lock: a snapshot of one moment.
        SqlitePageCopy copy(NativeConnection::of(m_db), partial);
        copy.step(-1);
        copy.finish(sync == Sync::Now ? SqlitePageCopy::Sync::Now : SqlitePageCopy::Sync::Later);
    } catch (const KivError &) {
        PartialFiles::remove(partial);
        throw;
    }
    return partial;
}


// A new start is noticed when the pages remaining grow between two slices. With 5,000 pages,
// remaining drops to 3,976; a save elsewhere restarts the copy, remaining reads 5,000 again, and
// newStarts becomes 1. After NewStartsAllowed such restarts, each step is made with -1 and copies
// everything left in one go. lastRemaining starts at -1, so the first slice is never counted.
std::optional<QString> ProjectFiles::writeCopyBeside(const QString &target, const std::function<bool()> &keepGoing)
{
    const QString partial = newPartialBeside(target);
    bool stopped = false;
    try {
        SqlitePageCopy copy(NativeConnection::of(m_db), partial);
        int newStarts = 0;
        int lastRemaining = -1;
        for (bool complete = false; !complete;) {
            if (keepGoing && !keepGoing()) {
                stopped = true;
                break;
            }
            complete = copy.step(newStarts < NewStartsAllowed ? PagesPerSlice : -1);
            // Another connection's write since the last slice sends the copy
            // back to its first page.
            const int remaining = copy.remaining();
            if (lastRemaining >= 0 && remaining > lastRemaining)
                ++newStarts;
            lastRemaining = remaining;
        }
        if (!stopped)
            copy.finish(SqlitePageCopy::Sync::Now);
    } catch (const KivError &) {
        PartialFiles::remove(partial);
        throw;
    }
    // A stopped copy is never finished, and its file is removed only after the copy object has
    // left its scope.
    if (stopped) {
        PartialFiles::remove(partial);
        return std::nullopt;
    }
    return partial;
}

namespace {

QString copyFailure(const QString &target, const QString &why)
{
    return QStringLiteral("The copy %1 could not be written (%2); the open project is unchanged.").arg(target, why);
}

}  // namespace

// Error 53 for a missing project comes from fileSize(), before any partial file exists.
void ProjectFiles::copyTo(const QString &target)
{
    fileSize(m_db.path());
    if (QFileInfo(target).isDir())
        throw KivError(ErrorNumber::PathAccessError, copyFailure(target, QStringLiteral("it is a folder")), QStringLiteral("KivCards"));
    QString partial;
    try {
        partial = writeSnapshotBeside(target);
    } catch (const KivError &error) {
        // A lock held by another user and error 75 from OutputTarget keep their own number and
        // text; any other failure is reported as error 75 with its description in the message.
        if (error.number() == ErrorNumber::RecordLocked || error.number() == ErrorNumber::PathAccessError)
            throw;
        throw KivError(ErrorNumber::PathAccessError, copyFailure(target, error.description()), QStringLiteral("KivCards"));
    }
    if (!replaceWith(partial, target)) {
        PartialFiles::remove(partial);
        throw KivError(ErrorNumber::PathAccessError, copyFailure(target, QStringLiteral("it cannot be replaced")),
                       QStringLiteral("KivCards"));
    }
}

// The first replace() makes the following exec() open a new connection, so the timeout and the
// progress handler are set on that connection only. The handler holds a pointer to keepGoing, but
// the second replace() discards that connection before compact() returns. RecordLocked becomes
// InUse and any other KivError becomes Failed. sizeAfter is read in every case, so after a failure
// it normally equals sizeBefore.
CompactOutcome ProjectFiles::compact(int busyTimeoutMs, const std::function<bool()> &keepGoing)
{
    CompactOutcome outcome;
    const QString path = m_db.path();
    outcome.sizeBefore = fileSize(path);
    try {
        // A fresh connection does the work and is released again.
        m_db.replace();
        m_db.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeoutMs));
        if (keepGoing) {
            // Asked every few thousand steps of SQLite's machine: a "no"
            // interrupts the VACUUM, which then rolls back.
            sqlite3_progress_handler(
                NativeConnection::of(m_db), 1000,
                [](void *ask) { return (*static_cast<const std::function<bool()> *>(ask))() ? 0 : 1; },
                const_cast<std::function<bool()> *>(&keepGoing));
        }
        m_db.exec(QStringLiteral("VACUUM"));
        outcome.status = CompactOutcome::Status::Compacted;
    } catch (const KivError &error) {
        outcome.status = error.number() == ErrorNumber::RecordLocked ? CompactOutcome::Status::InUse
                                                                     : CompactOutcome::Status::Failed;
        outcome.problem = error.description();
    }
    m_db.replace();
    outcome.sizeAfter = QFileInfo(path).size();
    return outcome;
}
