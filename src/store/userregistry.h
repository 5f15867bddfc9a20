#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class ProjectDatabase;

// The project's record of the users at work in it (tblUsers): one row per
// login with the day it last opened the project and the card it has open.
// Logins match without regard to case.
namespace UserRegistry {

// Writes the user's row: userdate := today, kivrefopen := openCardRef (0:
// no card open); adds the row when the user has none. Runs in the caller's
// write transaction.
void record(ProjectDatabase &db, const QString &userId, const QDate &today, qint64 openCardRef);

// Records, in a transaction of its own, that userId opened the project today
// with no card open.
void recordOpen(ProjectDatabase &db, const QString &userId, const QDate &today);

// The other users known to have the project open: their row says they opened
// it today, or names a card they have open. Sorted, each login once.
QStringList othersAtWork(ProjectDatabase &db, const QString &userId, const QDate &today);

}  // namespace UserRegistry
