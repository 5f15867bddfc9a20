#include "store/sqlvalue.h"

namespace SqlValue {

QString text(const QVariant &value) { return value.isNull() ? QString() : value.toString(); }

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

QString date(const QDate &d)
{
    // The ISO form is the same text for four-digit years and much quicker.
    if (d.isValid() && d.year() >= 1 && d.year() <= 9999)
        return d.toString(Qt::ISODate);
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString time(const QTime &t) { return t.toString(Qt::ISODate); }

namespace {

// The number the digits text[from, from + count) spell, or -1 when one of
// them is not a digit.
int digitsAt(const QString &text, qsizetype from, qsizetype count)
{
    int number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

}  // namespace

QDate toDate(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString text = value.toString();
    // Stored dates are "yyyy-MM-dd", perhaps with a time after them: read the
    // digits directly (a search, a board or an export reads thousands of
    // them); anything else goes through the general parser.
    if (text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
        if (year >= 0 && month >= 0 && day >= 0)
            return QDate(year, month, day);
    }
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

QTime toTime(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString text = value.toString().trimmed();
    // Stored times are "HH:mm:ss": read directly, like dates.
    if (text.size() == 8 && text.at(2) == QLatin1Char(':') && text.at(5) == QLatin1Char(':')) {
        const QTime t(digitsAt(text, 0, 2), digitsAt(text, 3, 2), digitsAt(text, 6, 2));
        if (t.isValid())
            return t;
    }
    for (const char *format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime t = QTime::fromString(text, QString::fromLatin1(format));
        if (t.isValid())
            return t;
    }
    return {};
}

bool flag(const QVariant &value) { return !value.isNull() && value.toLongLong() != 0; }

}  // namespace SqlValue
