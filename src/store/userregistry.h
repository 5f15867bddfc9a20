#pragma once

#include <QDate>
#include <QString>

class ProjectDatabase;

// The project's record of the users at work in it (tblUsers): one row per
// login with the day it last opened the project and the card it has open.
namespace UserRegistry {

// Records that userId opened the project today with no card open: updates the
// user's row (logins match without regard to case) or adds one.
void recordOpen(ProjectDatabase &db, const QString &userId, const QDate &today);

}  // namespace UserRegistry
