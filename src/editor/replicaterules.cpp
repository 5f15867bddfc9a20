/*
 * Holds the rules of replicating a card, without widgets. A table of per-option texts, indexed by
 * the enum's value, backs the captions, the labels and the count message. Separate functions check
 * the number box, work out the copy dates, flag large numbers and build each copy's record. The
 * dialog uses the text and key rules; ReplicateRun calls count, dates, outsideDates,
 * asksLargeNumber and copyOf in that order.
 */
#include "editor/replicaterules.h"

#include "editor/carddraft.h"
#include "store/daterange.h"
#include "store/sqlvalue.h"
#include "store/projectsession.h"

#include <algorithm>

namespace ReplicateRules {

namespace {

// one and many are unit suffixes for countMessage, each with its leading space.
struct OptionText {
    const char *caption;
    const char *countLabel;
    const char *one;
    const char *many;
};

// Index by ReplicateOption.
constexpr OptionText Options[OptionCount] = {
    {"Just One", "", " Day", " Days"},
    {"Daily for a number Days", "No of Days", " Day", " Days"},
    {"Weekly for a number of Weeks", "No of Weeks", " Week", " Weeks"},
    {"Fortnightly for a number of Weeks", "No of Weeks", " Fortnight", " Fortnights"},
    {"Monthly for a number of Months", "No of Months", " Month", " Months"},
    {"Daily Monday to Friday Only", "Days Mon to Fri", " Weekday", " Weekdays"},
    {"Once, Card Date plus a no. of Weeks", "Weeks ahead", " Week ahead", " Weeks ahead"},
};

// Indexes the table by the enum's value, so the table's rows must stay in enum order.
const OptionText &textOf(ReplicateOption option) { return Options[int(option)]; }

}  // namespace

ReplicateOption optionAt(int index)
{
    // Out-of-range indices fall back to JustOne rather than making an enum value with no row.
    return index >= 0 && index < OptionCount ? ReplicateOption(index) : ReplicateOption::JustOne;
}

QString caption(ReplicateOption option) { return QString::fromLatin1(textOf(option).caption); }

QString countLabel(ReplicateOption option) { return QString::fromLatin1(textOf(option).countLabel); }

bool takesCount(ReplicateOption option) { return option != ReplicateOption::JustOne; }

bool acceptsKey(const QString &keyText)
{
    for (const QChar c : keyText) {
        // Control characters (below 32, such as Backspace) always pass, so editing keys still
        // work. A key text is refused if any printable character in it isn't an ASCII digit.
        if (c.unicode() >= 32 && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    return true;
}

std::optional<Notice> leaveCount(const QString &text)
{
    // Only the length is checked: "0999" has four characters and is refused, though its value
    // fits.
    if (text.length() > MaxCountLength)
        return Notice{TooBigTitle, TooBigText};
    return std::nullopt;
}

std::variant<int, Notice> count(ReplicateOption option, const QString &text)
{
    if (!takesCount(option))
        return 1;
    // Empty text starts as not digits, so an empty box is refused.
    bool digitsOnly = !text.isEmpty();
    for (const QChar c : text)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digitsOnly)
        return Notice{QString(), NumbersOnlyText};
    // Digits are checked before length, so "12a4" gives the numbers-only notice, not the 999 one.
    if (const auto tooBig = leaveCount(text))
        return *tooBig;
    // No occasions at all is no number to replicate by.
    const int number = text.toInt();
    // "0" or "000" passes the digit and length checks but reads as 0.
    if (number == 0)
        return Notice{QString(), NumbersOnlyText};
    // At most three digits and not zero, so 1..999.
    return number;
}

QList<QDate> dates(ReplicateOption option, const QDate &from, int number, const QDate &cardStart)
{
    QList<QDate> list;
    switch (option) {
    case ReplicateOption::JustOne:
        list << from;
        break;
    case ReplicateOption::WeeksAhead:
        // WeeksAhead ignores the starting date. Number 6 from a card starting on a Monday gives
        // the Monday 42 days later.
        list << cardStart.addDays(qint64(7) * number);
        break;
    case ReplicateOption::Daily:
    case ReplicateOption::Weekly:
    case ReplicateOption::Fortnightly: {
        // Weekly with number 3 from the 1st gives the 1st, 8th and 15th.
        const int step = option == ReplicateOption::Daily ? 1 : option == ReplicateOption::Weekly ? 7 : 14;
        for (int i = 0; i < number; ++i)
            list << from.addDays(qint64(i) * step);
        break;
    }
    case ReplicateOption::Monthly:
        // Each date is counted from the starting date, so 31 January gives
        // the last day of February and then 31 March again.
        for (int i = 0; i < number; ++i)
            list << from.addMonths(i);
        break;
    case ReplicateOption::Weekdays: {
        // offset runs ahead of i, because each weekend skip adds to it. From a Friday with number
        // 3: Friday (offset 0); offset 1 is Saturday, moved to Monday with offset 3; then offset 4
        // is Tuesday.
        qint64 offset = 0;
        for (int i = 0; i < number; ++i, ++offset) {
            QDate date = from.addDays(offset);
            if (date.dayOfWeek() == Qt::Sunday) {
                date = date.addDays(1);
                offset += 1;
            } else if (date.dayOfWeek() == Qt::Saturday) {
                date = date.addDays(2);
                offset += 2;
            }
            list << date;
        }
        break;
    }
    }
    return list;
}

bool asksLargeNumber(ReplicateOption option, int number)
{
    // Monthly, fortnightly, weekdays and weeks-ahead are never questioned, whatever the number up
    // to 999.
    return (option == ReplicateOption::Daily && number > 365) || (option == ReplicateOption::Weekly && number > 52);
}

QString largeNumberText(int number)
{
    return joinLines({QString::number(number) + QStringLiteral(" is a large number of replications."),
                      QStringLiteral("Do you wish to Continue with Replicate?")});
}

QString retroText()
{
    return joinLines({QStringLiteral("You are trying to add a job prior to todays date"),
                      QStringLiteral("You have set your options not to allow this")});
}

QString countMessage(ReplicateOption option, int number)
{
    const OptionText &text = textOf(option);
    // Number 1 takes the singular suffix, as in "KivCards added for 1 Week ahead"; larger numbers
    // take the plural.
    return QStringLiteral("KivCards added for ") + QString::number(number)
           + QString::fromLatin1(number > 1 ? text.many : text.one);
}

quint32 copyColour(const CardDraft &card, const ProjectSettings &settings)
{
    if (!card.completed)
        return card.colour;
    bool ok = false;
    // The setting is text; if it doesn't read as an unsigned number, the card keeps its own
    // colour.
    const quint32 completed = settings.cardCompColour.toUInt(&ok);
    return ok ? completed : card.colour;
}

qint64 lengthInDays(const CardDraft &card)
{
    if (!card.startDate.isValid() || !card.endDate.isValid())
        return 0;
    // An end before the start counts as a one-day card, not a negative length.
    return std::max<qint64>(0, card.startDate.daysTo(card.endDate));
}

std::optional<QString> outsideDates(const CardDraft &card, const QList<QDate> &dates)
{
    const qint64 length = lengthInDays(card);
    for (const QDate &date : dates) {
        // Each copy's start, and its end (the start plus the card's length), must both fall in the
        // range. The first date that fails stops the check with its own message.
        if (!DateRange::contains(date))
            return joinLines({DateRange::outsideText(QStringLiteral("A copy dated"), SqlValue::date(date)),
                              NothingAddedText});
        const QDate end = date.addDays(length);
        if (!DateRange::contains(end))
            return joinLines({DateRange::outsideText(QStringLiteral("A copy ending on"), SqlValue::date(end)),
                              NothingAddedText});
    }
    return std::nullopt;
}

CardRecord copyOf(const CardDraft &card, const ProjectSession &session, const QDate &date, const QDate &today)
{
    CardRecord copy;
    // Panel text that isn't a number gives 0.
    copy.owningPanel = card.owningPanel.trimmed().toInt();
    copy.createdDate = today;
    // Every copy starts at x 0.
    copy.xCoord = 0;
    bool isNumber = false;
    const double y = card.yCoordText.trimmed().toDouble(&isNumber);
    copy.yCoord = isNumber ? y : 0;
    copy.yCoordNull = !isNumber;  // no stored position stays Null
    copy.userId = session.userId;
    copy.completed = card.completed;
    if (card.completed)
        copy.completedDate = today;
    // The card date is today, not the copy's date; the copy's own dates are kivStart and kivEnd.
    copy.cardDate = today;
    copy.removed = card.removed;
    if (card.removed) {
        copy.removedDate = today;
        copy.removedBy = session.userId;
        copy.removedReason = ViaReplicate;
    }
    copy.colour = copyColour(card, session.settings);
    copy.kivStart = date;
    // A card running 2 days past its start gives a copy ending 2 days after its date.
    copy.kivEnd = date.addDays(lengthInDays(card));
    copy.startTime = card.startTime;
    copy.endTime = card.endTime;
    copy.kiv = card.kiv;
    copy.kivMemo = card.memo;
    return copy;
}

}  // namespace ReplicateRules
