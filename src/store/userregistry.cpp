/*
 * Keeps tblUsers current for the login at work. record updates the login's row and inserts one
 * only when the update changed none; recordOpen runs it in a transaction of its own with no card
 * open. othersAtWork lists the other logins whose row carries today's date or a nonzero open card.
 * Logins are compared through the dialect's case-insensitive helpers, so the SQL suits whichever
 * database is in use.
 */
#include "store/userregistry.h"

#include "store/sqlvalue.h"
#include "store/projectdatabase.h"

#include <QSqlQuery>

namespace UserRegistry {

void record(ProjectDatabase &db, const QString &userId, const QDate &today, qint64 openCardRef)
{
    // One statement where the user has a row (always, after the first time):
    // this runs inside every card lock's write transaction.
    const int updated =
        db.exec(QStringLiteral("UPDATE tblUsers SET userdate = ?, kivrefopen = ? WHERE %1")
                    .arg(db.dialect().equalsNoCase(QStringLiteral("userId"), QStringLiteral("?"))),
                {SqlValue::date(today), openCardRef, userId})
            .numRowsAffected();
    // Zero rows changed means the login has no row yet, so one is added with the same values.
    if (updated == 0)
        db.exec(QStringLiteral("INSERT INTO tblUsers (userId, userdate, kivrefopen) VALUES (?, ?, ?)"),
                {userId, SqlValue::date(today), openCardRef});
}

void recordOpen(ProjectDatabase &db, const QString &userId, const QDate &today)
{
    Transaction transaction(db);
    record(db, userId, today, 0);
    transaction.commit();
}

QStringList othersAtWork(ProjectDatabase &db, const QString &userId, const QDate &today)
{
    // coalesce makes a null kivrefopen count as no card open; DISTINCT keeps one entry per login.
    QSqlQuery query = db.exec(QStringLiteral("SELECT DISTINCT userId FROM tblUsers WHERE %1"
                                             " AND (userdate = ? OR coalesce(kivrefopen, 0) <> 0) ORDER BY userId")
                                  .arg(db.dialect().differsNoCase(QStringLiteral("userId"), QStringLiteral("?"))),
                              {userId, SqlValue::date(today)});
    QStringList logins;
    while (query.next())
        logins << query.value(0).toString();
    return logins;
}

}  // namespace UserRegistry
