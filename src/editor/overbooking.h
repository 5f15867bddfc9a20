#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

class ProjectDatabase;

// The two booking checks a save makes on a time-banded board. A booking is a
// card with the same start and end dates in the same panel that is not
// removed (and, for an existing card, is not the card itself). A panel's
// time band holds timeBandUnits cards before the question is asked.
struct BookingQuery {
    QDate startDate, endDate;
    QTime startTime, endTime;
    int panel = 0;
    qint64 ownRef = 0;   // the saved card's Kiv_Ref; 0 for a new card
    bool isNew() const { return ownRef == 0; }
};

struct OverbookingQuestion {
    QString title;
    QString text;
    int count = 0;
};

namespace Overbooking {

inline const QString EarlierTitle = QStringLiteral("Earlier Bookings with later finishes");
inline const QString LaterTitle = QStringLiteral("Later Bookings where start is before this end time");

// Check A: bookings that start before this card's start time (at the same
// moment too, for a new card) and end after it.
int countEarlier(ProjectDatabase &db, const BookingQuery &query);

// Check B: bookings that start after this card's start time and before its
// end time.
int countLater(ProjectDatabase &db, const BookingQuery &query);

// The question of check A or B when its count reaches units, else nothing;
// the title is the card save's unless another is given.
std::optional<OverbookingQuestion> earlierQuestion(int count, int units, int panel,
                                                   const QString &title = EarlierTitle);
std::optional<OverbookingQuestion> laterQuestion(int count, int units, int panel,
                                                 const QString &title = LaterTitle);

// The titles the two questions carry for a caller.
struct Titles {
    QString earlier = EarlierTitle;
    QString later = LaterTitle;
};

// Answers one question: true for Yes.
using Ask = std::function<bool(const OverbookingQuestion &question)>;

// Both checks for the query, check A first: each whose count reaches units
// is asked; a No ends there and gives false. A Yes to A does not skip B.
// Used by the card save and by replication, which only differ in the titles
// and in what they do around the question.
bool confirm(ProjectDatabase &db, const BookingQuery &query, int units, const Titles &titles, const Ask &ask);

}  // namespace Overbooking
