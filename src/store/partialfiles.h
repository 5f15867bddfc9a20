#pragma once

#include <QDateTime>
#include <QString>

// The private names whole-file copies (Save As, New, the daily backup) are
// written under before they are renamed into place:
//     <target file name>.kivcards-<host>-<process id>-<random>.partial
// with SQLite's "-journal" beside it while it is written. A copy cut short
// (the program killed, the disk full) leaves them behind; the next copy into
// the same folder removes those of this program that are stale: older than
// an hour, or made on this host by a process that is no longer running
// (the <target>.<12 hex digits>.partial of earlier versions: by age only).
namespace PartialFiles {

// A new private name beside target.
QString nameBeside(const QString &target);
// Removes a partial copy and its journal.
void remove(const QString &partial);
// Whether a file named fileName, last changed at modified, is a stale partial
// copy of this program at now.
bool isStale(const QString &fileName, const QDateTime &modified, const QDateTime &now);
// Removes the stale partial copies (and journals) in folder; returns how many
// files went.
int removeStale(const QString &folder);

}  // namespace PartialFiles
