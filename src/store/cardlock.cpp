#include "store/cardlock.h"

#include "store/sqlvalue.h"
#include "store/projectdatabase.h"
#include "store/userregistry.h"

#include <QMutex>
#include <QSet>


namespace CardLock {

namespace {

// Stamps are the database's own UTC clock as ISO text, so that they sort and
// compare as text.
QString now(ProjectDatabase &db)
{
    return db.dialect().nowUtc(false);
}

// The condition of a live lock, for a row of tblUsers. On the server a lock
// also ends with the session that took it: a program that crashed or lost
// its connection holds nothing.
QString liveCondition(ProjectDatabase &db)
{
    QString condition = QStringLiteral("(%1 IS NULL OR %1 >= %2)")
                            .arg(StampColumn, db.dialect().nowUtc(false, -StaleAfterSeconds));
    if (db.isServer())
        condition = QStringLiteral("(%1 AND (%2 IS NULL OR %2 IN (SELECT pid FROM pg_stat_activity)))")
                        .arg(condition, SessionColumn);
    return condition;
}

QString otherUser(ProjectDatabase &db)
{
    return db.dialect().differsNoCase(QStringLiteral("userId"), QStringLiteral("?"));
}

QDateTime localStamp(const QVariant &stamp)
{
    QDateTime time = QDateTime::fromString(SqlValue::text(stamp), Qt::ISODate);
    if (!time.isValid())
        return {};
    time.setTimeSpec(Qt::UTC);
    return time.toLocalTime();
}

bool hasStampColumn(ProjectDatabase &db)
{
    // A column once there stays (an upgrade adds columns, nothing takes them
    // away), so a connection that has seen it need not ask again: a save
    // asks twice, inside the write transaction other users wait on. Another
    // file at the path gets a connection of its own.
    static QMutex mutex;
    static QSet<QString> stamped;
    const QString connection = db.handle().connectionName() + QLatin1Char('\n') + db.path();
    {
        const QMutexLocker lock(&mutex);
        if (stamped.contains(connection))
            return true;
    }
    if (!db.columns(QStringLiteral("tblUsers")).contains(StampColumn, Qt::CaseInsensitive))
        return false;
    const QMutexLocker lock(&mutex);
    stamped.insert(connection);
    return true;
}

}  // namespace

bool addStampColumn(ProjectDatabase &db)
{
    if (hasStampColumn(db))
        return false;
    db.exec(QStringLiteral("ALTER TABLE tblUsers ADD COLUMN %1 TEXT").arg(StampColumn));
    if (db.isServer())
        db.exec(QStringLiteral("ALTER TABLE tblUsers ADD COLUMN %1 INTEGER").arg(SessionColumn));
    return true;
}

std::optional<Holder> holder(ProjectDatabase &db, qint64 ref, const QString &userId)
{
    if (!hasStampColumn(db)) {
        // A project that has never had a stamp: every lock is live.
        const QVariant other = db.scalar(
            QStringLiteral("SELECT userId FROM tblUsers WHERE kivrefopen = ? AND %1 LIMIT 1").arg(otherUser(db)),
            {ref, userId});
        if (!other.isValid())
            return std::nullopt;
        return Holder{SqlValue::text(other), {}, false};
    }
    // A live holder is named before a stale one.
    const auto row = db.first(QStringLiteral("SELECT userId, %1, CASE WHEN %2 THEN 0 ELSE 1 END AS stale FROM tblUsers "
                                             "WHERE kivrefopen = ? AND %3 "
                                             "ORDER BY stale LIMIT 1")
                                  .arg(StampColumn, liveCondition(db), otherUser(db)),
                              {ref, userId});
    if (!row)
        return std::nullopt;
    return Holder{SqlValue::text(row->value(0)), localStamp(row->value(1)), row->value(2).toInt() != 0};
}

std::optional<QString> heldElsewhere(ProjectDatabase &db, qint64 ref, const QString &userId)
{
    const auto other = holder(db, ref, userId);
    if (!other || other->stale)
        return std::nullopt;
    return other->userId;
}

void take(ProjectDatabase &db, const QString &userId, qint64 ref, const QDate &today)
{
    UserRegistry::record(db, userId, today, ref);
    // A project of a version before stamps (read as it is) keeps a lock without one.
    if (!hasStampColumn(db))
        return;
    const QString byUser = db.dialect().equalsNoCase(QStringLiteral("userId"), QStringLiteral("?"));
    if (db.isServer())
        db.exec(QStringLiteral("UPDATE tblUsers SET %1 = %2, %3 = CASE WHEN kivrefopen = 0 THEN NULL ELSE pg_backend_pid() END"
                               " WHERE %4")
                    .arg(StampColumn, now(db), SessionColumn, byUser),
                {userId});
    else
        db.exec(QStringLiteral("UPDATE tblUsers SET %1 = %2 WHERE %3").arg(StampColumn, now(db), byUser), {userId});
}

void hold(ProjectDatabase &db, const QString &userId, qint64 ref, const QDate &today)
{
    // Nothing can be changed from a project opened read-only: no lock to keep.
    if (db.isReadOnly())
        return;
    Transaction transaction(db);
    take(db, userId, ref, today);
    transaction.commit();
}

void release(ProjectDatabase &db, const QString &userId, const QDate &today)
{
    hold(db, userId, 0, today);
}

bool refresh(ProjectDatabase &db, const QString &userId, qint64 ref)
{
    if (db.isReadOnly() || ref == 0 || !hasStampColumn(db))
        return false;
    Transaction transaction(db);
    const int rows = db.exec(QStringLiteral("UPDATE tblUsers SET %1 = %2 WHERE %3 AND kivrefopen = ?")
                                 .arg(StampColumn, now(db),
                                      db.dialect().equalsNoCase(QStringLiteral("userId"), QStringLiteral("?"))),
                             {userId, ref})
                         .numRowsAffected();
    transaction.commit();
    return rows > 0;
}

QString heldByOthersSubquery(ProjectDatabase &db)
{
    const bool stamped = hasStampColumn(db);
    return QStringLiteral("(SELECT kivrefopen FROM tblUsers WHERE kivrefopen <> 0 AND %1 AND %2)")
        .arg(otherUser(db), stamped ? liveCondition(db) : QStringLiteral("1 = 1"));
}

QString heldElsewhereText(const QString &otherUser)
{
    return otherUser + QStringLiteral(" has this KivCard open, try again later or ask the other user to exit");
}

}  // namespace CardLock
