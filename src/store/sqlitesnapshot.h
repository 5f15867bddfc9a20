#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_backup;

// A copy of an open SQLite database into a new file, page by page, through
// SQLite's backup interface, closed whatever happens. step(-1) copies every
// page under one read lock of the source (a snapshot of one moment);
// smaller steps let other users write between them, and SQLite starts the
// copy again when they do (remaining() grows). The source connection must
// not be in a write transaction (SQLite refuses that): use a second one.
class SqlitePageCopy {
public:
    // Throws KivError when the copy cannot be started.
    SqlitePageCopy(sqlite3 *source, const QString &path);
    ~SqlitePageCopy();
    SqlitePageCopy(const SqlitePageCopy &) = delete;
    SqlitePageCopy &operator=(const SqlitePageCopy &) = delete;

    // One slice of pages (or, with -1, the rest); true when the copy is
    // complete. Throws KivError, 541 when another user keeps the project
    // locked past the busy timeout, 61 for a full disk.
    bool step(int pages);
    int remaining() const;

    // Now: flushed to the disk before finish() returns. Later: the caller
    // calls sync() once it has let go of what it holds (a write lock).
    enum class Sync { Now, Later };
    // Ends the copy; throws KivError when it cannot be completed.
    void finish(Sync sync);

    // Flushes the copy at path to the disk; throws KivError (75) when it cannot.
    static void sync(const QString &path);

private:
    void close();

    QString m_path;
    sqlite3 *m_copy = nullptr;
    sqlite3_backup *m_backup = nullptr;
};
