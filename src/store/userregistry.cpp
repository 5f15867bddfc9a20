#include "store/userregistry.h"

#include "store/orgsettings.h"
#include "store/projectdatabase.h"

namespace UserRegistry {

void recordOpen(ProjectDatabase &db, const QString &userId, const QDate &today)
{
    Transaction transaction(db);
    const QVariant existing =
        db.scalar(QStringLiteral("SELECT userId FROM tblUsers WHERE userId = ? COLLATE NOCASE LIMIT 1"), {userId});
    if (existing.isValid()) {
        db.exec(QStringLiteral("UPDATE tblUsers SET userdate = ?, kivrefopen = 0 WHERE userId = ?"),
                {SqlValue::date(today), existing});
    } else {
        db.exec(QStringLiteral("INSERT INTO tblUsers (userId, userdate, kivrefopen) VALUES (?, ?, 0)"),
                {userId, SqlValue::date(today)});
    }
    transaction.commit();
}

}  // namespace UserRegistry
