/*
 * Records the project as found before a soak: each card's Row_Version by Kiv_Ref, the last
 * card-history id, and a BoardDays-long window of days ending at the latest card start.
 */
#include "soak/soakstart.h"

#include "store/cardhistory.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "store/sqlvalue.h"

#include <QSqlQuery>

SoakStart SoakStart::take(ProjectDatabase &db)
{
    SoakStart start;
    QSqlQuery cards =
        db.exec(QStringLiteral("SELECT Kiv_Ref, %1 FROM tblKivCards").arg(Schema::RowVersionColumn));
    while (cards.next())
        start.versions.insert(cards.value(0).toLongLong(), cards.value(1).toLongLong());
    cards.finish();
    start.lastHistoryId = CardHistory::lastId(db);
    const QDate latest = SqlValue::toDate(db.scalar(QStringLiteral("SELECT max(Kiv_Start) FROM tblKivCards")));
    // When there are no cards, the maximum gives no valid date, so the window ends today.
    start.lastDay = latest.isValid() ? latest : QDate::currentDate();
    // Subtracting 13 days makes 14 days counting both ends: a lastDay of the 20th gives a firstDay
    // of the 7th.
    start.firstDay = start.lastDay.addDays(1 - BoardDays);
    return start;
}
