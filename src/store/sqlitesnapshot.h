#pragma once

#include <QSqlDatabase>
#include <QString>

// A copy of an open SQLite database, page by page, through SQLite's backup
// interface: consistent (taken under one read lock of the source) and
// several times faster than rebuilding the file with VACUUM INTO. The source
// connection must not be in a write transaction (SQLite refuses that); use a
// second connection. The copy is written to a new file at target; sync()
// then makes it durable, which can wait until the source's lock is given up.
namespace SqliteSnapshot {

// Throws KivError (75 with the reason, 61 for a full disk, 541 for a lock) when
// the copy cannot be made; a part written is left for the caller to remove.
void write(const QSqlDatabase &source, const QString &target);
// Flushes the copy at path to the disk; throws KivError (75) when it cannot.
void sync(const QString &path);

}  // namespace SqliteSnapshot
