#include "store/cardlock.h"

#include "store/orgsettings.h"
#include "store/projectdatabase.h"
#include "store/userregistry.h"

namespace CardLock {

void hold(ProjectDatabase &db, const QString &userId, qint32 ref, const QDate &today)
{
    // Nothing can be changed from a project opened read-only: no lock to keep.
    if (db.isReadOnly())
        return;
    Transaction transaction(db);
    UserRegistry::record(db, userId, today, ref);
    transaction.commit();
}

void release(ProjectDatabase &db, const QString &userId, const QDate &today)
{
    hold(db, userId, 0, today);
}

std::optional<QString> heldElsewhere(ProjectDatabase &db, qint32 ref, const QString &userId)
{
    const QVariant other = db.scalar(
        QStringLiteral("SELECT userId FROM tblUsers WHERE kivrefopen = ? AND userId <> ? COLLATE NOCASE LIMIT 1"),
        {ref, userId});
    if (!other.isValid())
        return std::nullopt;
    return SqlValue::text(other);
}

std::optional<QString> checkAndRelease(ProjectDatabase &db, qint32 ref, const QString &userId, const QDate &today)
{
    Transaction transaction(db);
    if (auto other = heldElsewhere(db, ref, userId))
        return other;  // rolled back: nothing was written
    UserRegistry::record(db, userId, today, 0);
    transaction.commit();
    return std::nullopt;
}

QString heldByOthersSubquery()
{
    return QStringLiteral("(SELECT kivrefopen FROM tblUsers WHERE kivrefopen <> 0 AND userId <> ? COLLATE NOCASE)");
}

QString heldElsewhereText(const QString &otherUser)
{
    return otherUser + QStringLiteral(" has this KivCard open, try again later or ask the other user to exit");
}

}  // namespace CardLock
