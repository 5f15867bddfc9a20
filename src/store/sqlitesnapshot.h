#pragma once

#include <QSqlDatabase>
#include <QString>

// A copy of an open SQLite database, page by page, through SQLite's backup
// interface: consistent (taken under one read lock of the source, or inside
// the write transaction the connection holds) and several times faster than
// rebuilding the file with VACUUM INTO. The copy is written to a new file at
// target, made durable before the call returns.
namespace SqliteSnapshot {

// Throws KivError (75 with the reason, 61 for a full disk, 541 for a lock) when the copy cannot be made; a part
// written is left for the caller to remove.
void write(const QSqlDatabase &source, const QString &target);

}  // namespace SqliteSnapshot
