/*
 * Turns a date and a period-view code into the date range of that period and into the text the
 * title shows. range() and viewText() test the same four PeriodView codes in the same order. Any
 * other code gives no range and the short date as text. quarter() builds on quarterNumber().
 */
#include "board/periods.h"

#include "store/boarddocument.h"

#include <QLocale>

namespace Periods {

DateRange week(const QDate &date)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Thursday (4) moves back 3 days.
    const QDate monday = date.addDays(1 - date.dayOfWeek());
    return {monday, monday.addDays(6)};
}

DateRange month(const QDate &date)
{
    const QDate first(date.year(), date.month(), 1);
    // Stepping to the next month's first day and back one day gives the right last day for months
    // of 28 to 31 days.
    return {first, first.addMonths(1).addDays(-1)};
}

DateRange quarter(const QDate &date)
{
    // Example: August gives quarterNumber (8-1)/3+1 = 3, so the quarter starts in month (3-1)*3+1
    // = 7, July.
    const QDate first(date.year(), (quarterNumber(date) - 1) * 3 + 1, 1);
    return {first, first.addMonths(3).addDays(-1)};
}

DateRange year(const QDate &date)
{
    return {QDate(date.year(), 1, 1), QDate(date.year(), 12, 31)};
}

bool isPeriod(const QString &periodView)
{
    return periodView == PeriodView::Week || periodView == PeriodView::Month || periodView == PeriodView::Quarter
           || periodView == PeriodView::Year;
}

std::optional<DateRange> range(const QString &periodView, const QDate &date)
{
    if (periodView == PeriodView::Week)
        return week(date);
    if (periodView == PeriodView::Month)
        return month(date);
    if (periodView == PeriodView::Quarter)
        return quarter(date);
    if (periodView == PeriodView::Year)
        return year(date);
    return std::nullopt;
}

int weekNumber(const QDate &date)
{
    // QDate::weekNumber follows ISO 8601, which matches the rule stated in the header.
    return date.weekNumber();
}

int quarterNumber(const QDate &date)
{
    return (date.month() - 1) / 3 + 1;
}

QString shortDateText(const QDate &date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString viewText(const QString &periodView, const QDate &date)
{
    if (periodView == PeriodView::Week)
        return QStringLiteral("Week ") + QString::number(weekNumber(date));
    if (periodView == PeriodView::Month)
        return QLocale::system().monthName(date.month(), QLocale::LongFormat);
    if (periodView == PeriodView::Quarter)
        return QStringLiteral("Quarter ") + QString::number(quarterNumber(date));
    if (periodView == PeriodView::Year)
        return QString::number(date.year());
    // Every code that is not a period, the empty one included, falls through to the plain short
    // date.
    return shortDateText(date);
}

}  // namespace Periods
