#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The periods a board can show (week, month, quarter, year) as ranges of
// start dates, and the texts the board title and the date navigation show
// for them.
namespace Periods {

// Both ends included.
struct DateRange {
    QDate first;
    QDate last;

    bool contains(const QDate &date) const { return date >= first && date <= last; }
    bool operator==(const DateRange &) const = default;
};

// Monday..Sunday holding the date (a week may span New Year).
DateRange week(const QDate &date);
DateRange month(const QDate &date);
DateRange quarter(const QDate &date);
DateRange year(const QDate &date);

// True for "w", "m", "q" and "y".
bool isPeriod(const QString &periodView);

// The range of the period view holding the date; nothing for no period (or
// a code that is not a period).
std::optional<DateRange> range(const QString &periodView, const QDate &date);

// Week number with Monday as the first day and week 1 as the first week of at
// least four days of the new year.
int weekNumber(const QDate &date);

// 1..4.
int quarterNumber(const QDate &date);

// The date in the system's short date format.
QString shortDateText(const QDate &date);

// The view text of the board title: the date itself with no period, "Week n",
// the month's full name, "Quarter q" or the four-digit year.
QString viewText(const QString &periodView, const QDate &date);

}  // namespace Periods
