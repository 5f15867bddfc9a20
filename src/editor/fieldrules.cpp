/*
 * Holds the card editor's field checks and derivations, without widgets. Each check returns a
 * Notice to show, or nothing when the input passes, and the helpers give the end date or time a
 * new card takes, the panel text, or where the focus goes. Dates are judged against DateRange, and
 * free-text lengths against Schema::CardTextMaxLength.
 */
#include "editor/fieldrules.h"

#include "common/dialogs.h"
#include "editor/carddraft.h"
#include "store/daterange.h"
#include "store/projectsettings.h"
#include "store/sqlvalue.h"
#include "store/schema.h"

#include <QRegularExpression>

namespace FieldRules {

std::optional<Notice> dateRangeCheck(const QString &field, const QDate &date)
{
    if (DateRange::contains(date))
        return std::nullopt;
    // The date appears in the message in its stored text form from SqlValue::date.
    return Notice{DateRange::Title, DateRange::outsideText(QStringLiteral("The ") + field, SqlValue::date(date)),
                  MessageIcon::Warning};
}

std::variant<QDate, Notice> dateFromText(const QString &field, const QString &text)
{
    // Only a date written YYYY-MM-DD that falls within the range is accepted here.
    if (const auto date = DateRange::fromIso(text))
        return *date;
    // A real date of a year the project cannot hold ("10000-01-01",
    // "-0001-01-01") is outside the range; anything else is no date.
    static const QRegularExpression shape(QStringLiteral("^(-?\\d{1,6})-(\\d\\d)-(\\d\\d)$"));
    if (const QRegularExpressionMatch match = shape.match(text); match.hasMatch()) {
        // For "10000-01-01" the shape matches and QDate(10000, 1, 1) is valid, giving the
        // out-of-range notice; for "2030-13-01" month 13 makes the date invalid, giving the
        // not-a-date notice.
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        if (date.isValid())
            return Notice{DateRange::Title, DateRange::outsideText(QStringLiteral("The ") + field, text),
                          MessageIcon::Warning};
    }
    // The refused text is quoted back together with the first and last dates a project can hold.
    return Notice{NotADateTitle,
                  QStringLiteral("The %1 \"%2\" is not a date: dates are written YYYY-MM-DD, from %3 to %4.")
                      .arg(field, text, SqlValue::date(DateRange::first()), SqlValue::date(DateRange::last())),
                  MessageIcon::Warning};
}

quint32 defaultCardColour(const ProjectSettings &settings)
{
    constexpr quint32 White = 0xFFFFFF;
    bool ok = false;
    // An empty or non-numeric colour setting fails the parse and gives white.
    const qlonglong value = settings.cardColour.toLongLong(&ok);
    return ok ? quint32(value) : White;
}

StoredDate storedDate(const QVariant &stored)
{
    // When the stored value cannot be read, the date is left null and the stored text is kept for
    // display.
    if (const auto text = DateRange::unreadable(stored))
        return {QDate(), *text};
    return {SqlValue::toDate(stored), QString()};
}

std::optional<Notice> unreadableDateCheck(const CardDraft &draft)
{
    // Start Date is checked first, so when both dates are unreadable only the start is named.
    for (const auto &[field, stored] : {std::pair{StartDateField, draft.unreadableStart},
                                        std::pair{EndDateField, draft.unreadableEnd}}) {
        if (!stored.isEmpty())
            return Notice{DateRange::Title, DateRange::unreadableText(field, stored), MessageIcon::Warning};
    }
    return std::nullopt;
}

std::optional<Notice> endDateCheck(const QDate &start, const QDate &end)
{
    // Equal dates pass; only a strictly earlier end is refused.
    if (end < start)
        return Notice{EndDateTitle, EndDateText};
    return std::nullopt;
}

std::optional<Notice> endTimeCheck(const QTime &start, const QTime &end)
{
    if (end < start)
        return Notice{EndTimeTitle, EndTimeText};
    return std::nullopt;
}

std::optional<QDate> endDateAfterStart(bool isNewCard, const QDate &start)
{
    // For an existing card nothing is returned, so its end date stays as stored.
    if (!isNewCard)
        return std::nullopt;
    return start;
}

std::optional<QTime> endTimeAfterStart(bool isNewCard, const QTime &start, const QTime &interval)
{
    if (!isNewCard)
        return std::nullopt;
    // A start of 09:00 with an interval of 00:30 gives a band of 1800 s and an end of 09:30; an
    // invalid interval gives a band of 0, so the end equals the start.
    const int band = interval.isValid() ? QTime(0, 0).secsTo(interval) : 0;
    // QTime::addSecs wraps past midnight, so 23:45 plus 30 minutes gives 00:15.
    return start.addSecs(band);
}

QString panelText(int selectedIndex)
{
    // List indexes start at 0 and panels at 1: index 0 gives "1", and -1 gives "0".
    return QString::number(selectedIndex < 0 ? 0 : selectedIndex + 1);
}

bool isTooLong(const QString &text) { return text.length() > Schema::CardTextMaxLength; }

Notice tooLongNotice(int field)
{
    // Fields 3 to 12 get the top title, and higher numbers get the base title.
    return {field <= 12 ? TopTitle : BaseTitle,
            joinLines({QStringLiteral("The data you have entered in this field is greater "),
                       QStringLiteral("than 30 characters. Try inserting or pasting less data")})};
}

FieldLeave leaveField(int field, const QString &text, const QString &kiv11Text, bool kiv12HasList)
{
    // Leaving Kiv12 with an over-long Kiv11 sends the focus to 11 without a notice. A Kiv12 that
    // fits moves the focus to 13, or to 0 when it has a list. An over-long Kiv12 falls through to
    // the notice with the focus kept on 12.
    if (field == 12) {
        if (isTooLong(kiv11Text))
            return {std::nullopt, 11};
        if (!isTooLong(text))
            return {std::nullopt, kiv12HasList ? 0 : 13};
    }
    if (isTooLong(text))
        return {tooLongNotice(field), field};
    // A text that fits gives no notice and focus 0.
    return {};
}

}  // namespace FieldRules
