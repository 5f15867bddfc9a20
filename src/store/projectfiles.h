#pragma once

#include "common/errornumbers.h"

#include <QString>

#include <functional>
#include <optional>

class ProjectDatabase;

// How a compaction ended.
struct CompactOutcome {
    enum class Status {
        Compacted,  // the file was rewritten; sizeAfter is its new size
        InUse,      // another user held the file: nothing was changed
        Failed,     // the compaction could not finish: nothing was changed
    };
    Status status = Status::Failed;
    qint64 sizeBefore = 0;
    qint64 sizeAfter = 0;
    QString problem;  // the database's own words when it did not compact
};

// Copying and compacting whole project files without ever losing one.
//
// A copy is a consistent snapshot of the open project (SqlitePageCopy: other
// users' saves wait only while its pages are read) written under a private name
// beside its target and renamed into place only when complete: a copy that
// fails leaves the target as it was and nothing half-written behind.
//
// Compaction rewrites the project in place (VACUUM) inside one transaction of
// the rollback journal: the project file is never deleted or replaced, other
// users' connections stay valid, and a compaction that cannot finish (the
// file in use, a read-only folder, a full disk) leaves it exactly as it was.
class ProjectFiles {
public:
    explicit ProjectFiles(ProjectDatabase &db) : m_db(db) {}

    static inline const QString Extension = QStringLiteral(".mdb");
    // A copy that cannot be written.

    // Writes a snapshot of the project the connection points at to target,
    // replacing a file of that name. Throws KivError (53 when the project is
    // missing, 75 when the copy cannot be written or target is a project
    // open in this process); the target is then untouched.
    void copyTo(const QString &target);

    // Writes a snapshot to a new private name in target's folder (see
    // PartialFiles, whose stale leftovers there it removes first) and
    // returns that name; the caller renames it into place. Throws KivError
    // and leaves nothing behind when the snapshot cannot be written; 75 when
    // target is a project open in this process.
    // With Sync::Later the copy is not yet flushed to the disk: the caller
    // calls SqlitePageCopy::sync() once it has let go of the project.
    enum class Sync { Now, Later };
    QString writeSnapshotBeside(const QString &target, Sync sync = Sync::Now);

    // Writes a copy of the project page by page (SQLite's online backup) to
    // a new private name beside target and returns that name, as
    // writeSnapshotBeside() does; the copy is the file as it stands, free
    // pages and all. Between slices of pages the file is free, so other
    // users' saves go on while it copies: a save between two slices makes
    // the copy start again, and after a few such new starts the rest is
    // copied in one go. keepGoing is asked before every slice: false stops
    // the copy, removes what was written and returns nothing.
    std::optional<QString> writeCopyBeside(const QString &target, const std::function<bool()> &keepGoing = {});

    // Compacts the project in place on a fresh connection that waits at most
    // busyTimeoutMs for another user's lock; the shared connection is
    // released before and after, so the next operation connects anew. Never
    // throws for the compaction itself; a missing project is error 53.
    // keepGoing, when given, is asked while it runs: false stops it, and the
    // file is left as it was (status Failed).
    CompactOutcome compact(int busyTimeoutMs, const std::function<bool()> &keepGoing = {});

    // The name a save dialog returns, with ".mdb" added when it has no
    // extension at all (the dialog's default extension).
    static QString withDefaultExtension(const QString &name);
    // Whether two names are the same file: the same text, or (for an
    // existing file) the same file under another spelling.
    static bool isSameFile(const QString &a, const QString &b);
    // The size of a file in bytes; error 53 when it does not exist.
    static qint64 fileSize(const QString &path);
    // Moves a finished file onto target in one step, replacing what was
    // there. False when the move failed (source is then left in place).
    static bool replaceWith(const QString &source, const QString &target);
    // A new private name beside target for a copy to be renamed into place
    // (stale leftovers in that folder removed first); error 75 when target
    // is a project open in this process.
    static QString newPartialBeside(const QString &target);

    // Pages copied per slice by writeCopyBeside() (4 MB at the usual page
    // size: a few milliseconds), and the new starts it allows before it
    // copies the rest in one go.
    static constexpr int PagesPerSlice = 1024;
    static constexpr int NewStartsAllowed = 3;

private:

    ProjectDatabase &m_db;
};
