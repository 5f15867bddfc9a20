#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class ProjectDatabase;

// The advisory card lock of tblUsers: each user's row names the card that
// user has open in the editor (kivrefopen, 0 = none) and when the holder last
// showed a sign of life (lockstamp, UTC). The editor takes the lock in the
// transaction that reads the card, refreshes the stamp while it is open and
// gives the lock up in the transaction that writes the card (or when it is
// left). A lock whose stamp has not been refreshed for StaleAfterSeconds is
// stale: its holder's program has stopped, and the card may be taken over.
// A lock without a stamp (written before stamps existed) counts as live.
// Logins match without regard to case, as everywhere in tblUsers.
namespace CardLock {

// How often the editor refreshes its lock, and when a lock counts as stale.
constexpr int RefreshIntervalMs = 60 * 1000;
constexpr int StaleAfterSeconds = 3 * 60;

inline const QString StampColumn = QStringLiteral("lockstamp");
// On the server: the session (backend process id) that took the lock; the
// lock ends when that session does.
inline const QString SessionColumn = QStringLiteral("locksession");

// Another user's hold on a card.
struct Holder {
    QString userId;
    QDateTime lastSeen;  // the stamp, in local time; invalid when the lock has none
    bool stale = false;
};

// Adds tblUsers.lockstamp to a project made before it existed (in the
// caller's write transaction). Returns true when it changed the file.
bool addStampColumn(ProjectDatabase &db);

// The other user who has card ref open, live or stale, if any.
std::optional<Holder> holder(ProjectDatabase &db, qint64 ref, const QString &userId);

// The login of another user whose lock on card ref is live: what refuses a
// save, a drop, a replace and a delete.
std::optional<QString> heldElsewhere(ProjectDatabase &db, qint64 ref, const QString &userId);

// Records, in the caller's write transaction, that userId has card ref open
// as of now (adds the user's row when missing); ref 0 records no card open.
void take(ProjectDatabase &db, const QString &userId, qint64 ref, const QDate &today);

// take() in a transaction of its own. On a project opened read-only nothing
// is recorded (hold and release).
void hold(ProjectDatabase &db, const QString &userId, qint64 ref, const QDate &today);

// Records that userId has no card open.
void release(ProjectDatabase &db, const QString &userId, const QDate &today);

// The holder's sign of life: stamps userId's lock on card ref with now.
// False when the user's row no longer names ref (another user took it over).
bool refresh(ProjectDatabase &db, const QString &userId, qint64 ref);

// A subquery of the cards other users hold with a live lock (bind userId
// once), for "Kiv_Ref IN ..." and "Kiv_Ref NOT IN ..." in bulk commands.
// On a project whose tblUsers has no stamp column (an older file opened
// read-only) every lock counts as live.
QString heldByOthersSubquery(ProjectDatabase &db);

// "<login> has this KivCard open, try again later or ask the other user to exit"
QString heldElsewhereText(const QString &otherUser);

// What the editor and a drop say of a card another user deleted meanwhile.
inline const QString DeletedText = QStringLiteral("This KivCard has been deleted by another user.");

}  // namespace CardLock
