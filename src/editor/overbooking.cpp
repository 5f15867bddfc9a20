/*
 * Counts a card's overlapping bookings on a time-banded board and turns each count into a Yes/No
 * question. Both counting functions share one query builder. It adds the dates, the panel and the
 * removed filter, and for a saved card it leaves out the card's own Kiv_Ref. Both question
 * builders share one text builder. confirm runs check A and asks only if its count reaches units.
 * Only after that does it count check B, so a No to A means B is never queried.
 */
#include "editor/overbooking.h"

#include "common/dialogs.h"
#include "store/sqlvalue.h"
#include "store/projectdatabase.h"

namespace Overbooking {

namespace {

// Times are stored as zero-padded hh:mm:ss text, so they compare as text.
int count(ProjectDatabase &db, const QString &timeCondition, const QVariantList &timeValues,
          const BookingQuery &query)
{
    // %1 is the caller's time condition, which carries its own placeholders. The values list below
    // must follow placeholder order: start date, end date, the time values, the panel, then the
    // optional own ref.
    QString sql = QStringLiteral(
                      "SELECT count(*) FROM tblKivCards WHERE Kiv_Start = ? AND Kiv_End = ? AND %1"
                      " AND Owning_Panel = ? AND Removed = 0")
                      .arg(timeCondition);
    QVariantList values{SqlValue::date(query.startDate), SqlValue::date(query.endDate)};
    values << timeValues << query.panel;
    // A new card has no Kiv_Ref yet (0), so only a saved card leaves itself out of its own count.
    if (!query.isNew()) {
        sql += QStringLiteral(" AND Kiv_Ref <> ?");
        values << query.ownRef;
    }
    return db.scalar(sql, values).toInt();
}

std::optional<OverbookingQuestion> question(int count, int units, int panel, const QString &title,
                                            const QString &covered)
{
    // The question is asked only when the count reaches the band's units. With units 2, one
    // booking gives nothing and two give a question. With units of 0 or less, at least one booking
    // is still needed.
    if (count <= 0 || count < units)
        return std::nullopt;
    // covered ends in a space, so the text reads like "You already have 2 bookings covered by this
    // End Time for panel 3", then a line break and the Yes/No instruction.
    const QString text = QStringLiteral("You already have ") + QString::number(count)
                         + (count == 1 ? QStringLiteral(" booking ") : QStringLiteral(" bookings ")) + covered
                         + QStringLiteral("for panel ") + QString::number(panel) + QStringLiteral("\r\n")
                         + QStringLiteral("Click Yes to add this card anyway, or No to change this card");
    return OverbookingQuestion{title, text, count};
}

}  // namespace

int countEarlier(ProjectDatabase &db, const BookingQuery &query)
{
    const QString start = SqlValue::time(query.startTime);
    // A new card also counts a booking that starts at the same moment.
    const QString condition = query.isNew() ? QStringLiteral("Start_Time <= ? AND End_Time > ?")
                                            : QStringLiteral("Start_Time < ? AND End_Time > ?");
    // Both placeholders take the card's start time, so a booking is counted when it is running at
    // that moment.
    return count(db, condition, {start, start}, query);
}

int countLater(ProjectDatabase &db, const BookingQuery &query)
{
    // A booking that starts exactly at this card's start or end time is not counted here. One
    // starting at the start is check A's case for a new card.
    return count(db, QStringLiteral("Start_Time > ? AND Start_Time < ?"),
                 {SqlValue::time(query.startTime), SqlValue::time(query.endTime)}, query);
}

std::optional<OverbookingQuestion> earlierQuestion(int count, int units, int panel, const QString &title)
{
    return question(count, units, panel, title, QStringLiteral("covered by this Start Time/End Time "));
}

std::optional<OverbookingQuestion> laterQuestion(int count, int units, int panel, const QString &title)
{
    return question(count, units, panel, title, QStringLiteral("covered by this End Time "));
}

bool confirm(ProjectDatabase &db, const BookingQuery &query, int units, const Titles &titles, const Ask &ask)
{
    // No question counts as passing; otherwise the caller's ask decides.
    const auto passes = [&](const std::optional<OverbookingQuestion> &question) {
        return !question || ask(*question);
    };
    // Check B's count is queried only once A has passed.
    if (!passes(earlierQuestion(countEarlier(db, query), units, query.panel, titles.earlier)))
        return false;
    return passes(laterQuestion(countLater(db, query), units, query.panel, titles.later));
}

}  // namespace Overbooking
