#pragma once

#include <QDate>
#include <QString>

#include <optional>

class ProjectDatabase;

// The advisory card lock of tblUsers: each user's row names the card that
// user has open in the editor (kivrefopen, 0 = none). Opening an existing card
// records it; a save checks that no other user has the card open and then
// clears the user's own entry; leaving the editor clears it too. Logins match
// without regard to case, as everywhere in tblUsers.
namespace CardLock {

// Records that userId has card ref open (adds the user's row when missing).
// On a project opened read-only nothing is recorded (hold and release).
void hold(ProjectDatabase &db, const QString &userId, qint32 ref, const QDate &today);

// Records that userId has no card open.
void release(ProjectDatabase &db, const QString &userId, const QDate &today);

// The login of another user who has card ref open, if any.
std::optional<QString> heldElsewhere(ProjectDatabase &db, qint32 ref, const QString &userId);

// The save's lock step in one transaction: when another user has the card
// open, their login (and nothing changes); otherwise the user's own entry is
// cleared and nothing is returned.
std::optional<QString> checkAndRelease(ProjectDatabase &db, qint32 ref, const QString &userId, const QDate &today);

// A subquery of the cards other users have open (bind userId once), for
// "Kiv_Ref IN ..." and "Kiv_Ref NOT IN ..." in bulk commands.
QString heldByOthersSubquery();

// "<login> has this KivCard open, try again later or ask the other user to exit"
QString heldElsewhereText(const QString &otherUser);

}  // namespace CardLock
