/*
 * Checks dates against the fixed span first() to last() and builds the refusal messages. fromIso
 * and unreadable both pass their result through contains(), so a date outside the span is treated
 * like one that cannot be read.
 */
#include "store/daterange.h"

#include "store/sqlvalue.h"

namespace DateRange {

QDate first() { return QDate(1, 1, 1); }

QDate last() { return QDate(9999, 12, 31); }

bool contains(const QDate &date) { return date.isValid() && date >= first() && date <= last(); }

QString outsideText(const QString &what, const QString &shown)
{
    return QStringLiteral("%1 %2 is outside the dates KivCards can hold (%3 to %4).")
        .arg(what, shown, SqlValue::date(first()), SqlValue::date(last()));
}

std::optional<QDate> fromIso(const QString &text)
{
    // Exactly four digits of year: "10000-01-01" and "-0001-01-01" are not dates here.
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return std::nullopt;
    // QDate::fromString gives an invalid date for a bad month or day, such as "2023-02-30", and
    // contains() then rejects it.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!contains(date))
        return std::nullopt;
    return date;
}

std::optional<QString> unreadable(const QVariant &stored)
{
    if (stored.isNull())
        return std::nullopt;
    const QString text = stored.toString();
    // An empty text counts as no value at all. Any other text whose converted date fails
    // contains() is returned as stored.
    if (text.isEmpty() || contains(SqlValue::toDate(stored)))
        return std::nullopt;
    return text;
}

QString unreadableText(const QString &field, const QString &stored)
{
    return QStringLiteral("The %1 of this KivCard is stored as \"%2\", which is not a date KivCards can read.\r\n"
                          "Choose a date for the %1; nothing has been saved.")
        .arg(field, stored);
}

}  // namespace DateRange
