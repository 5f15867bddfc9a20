#include "store/userregistry.h"

#include "store/cardlock.h"
#include "store/orgsettings.h"
#include "store/projectdatabase.h"

namespace UserRegistry {

void record(ProjectDatabase &db, const QString &userId, const QDate &today, qint32 openCardRef)
{
    const QVariant existing =
        db.scalar(QStringLiteral("SELECT userId FROM tblUsers WHERE userId = ? COLLATE NOCASE LIMIT 1"), {userId});
    if (existing.isValid()) {
        db.exec(QStringLiteral("UPDATE tblUsers SET userdate = ?, kivrefopen = ? WHERE userId = ?"),
                {SqlValue::date(today), openCardRef, existing});
    } else {
        db.exec(QStringLiteral("INSERT INTO tblUsers (userId, userdate, kivrefopen) VALUES (?, ?, ?)"),
                {userId, SqlValue::date(today), openCardRef});
    }
}

void recordOpen(ProjectDatabase &db, const QString &userId, const QDate &today)
{
    Transaction transaction(db);
    // Projects made before locks carried a time stamp get the column now.
    CardLock::ensureStampColumn(db);
    record(db, userId, today, 0);
    transaction.commit();
}

}  // namespace UserRegistry
