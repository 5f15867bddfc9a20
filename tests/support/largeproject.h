#pragma once

#include <QDate>
#include <QString>

// Generated projects for the tests of whole-file work (the daily copy, the
// compaction): real files of several copy slices.
namespace LargeProject {

// Makes a project of 50,000 cards on 20 panels over the 400 days up to
// lastDay (about 12 MB, several slices of a page-by-page copy) at path.
void generate(const QString &path, const QDate &lastDay = QDate::currentDate());

// Deletes the first third of the cards: a run of whole pages comes free,
// more than a compaction needs to be worth it.
void deleteFirstThird(const QString &path);

// Whether SQLite finds the file sound (PRAGMA integrity_check).
bool integrityOk(const QString &path);

}  // namespace LargeProject
