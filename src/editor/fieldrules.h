#pragma once

#include "common/notice.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>
#include <variant>

struct CardDraft;
struct ProjectSettings;
class QVariant;

// How the editor's controls check and carry what the user types, without the
// widgets: the end date and time checks, the end date and time a new card
// takes from its start, the panel list's value and the 30-character limit of
// the free-text fields with the focus moves it causes.
namespace FieldRules {

inline const QString EndDateTitle = QStringLiteral("End Date Error");
inline const QString EndDateText = QStringLiteral("Your End Date is before Your Start Date");
inline const QString EndTimeTitle = QStringLiteral("End Time Error");
inline const QString EndTimeText = QStringLiteral("Your End Time is before Your Start Time");
inline const QString TopTitle = QStringLiteral("KivCard Top");
inline const QString BaseTitle = QStringLiteral("KivCard Base");

// An end before the start (equal passes).
std::optional<Notice> endDateCheck(const QDate &start, const QDate &end);
std::optional<Notice> endTimeCheck(const QTime &start, const QTime &end);

inline const QString StartDateField = QStringLiteral("Start Date");
inline const QString EndDateField = QStringLiteral("End Date");

// A date given for field (StartDateField, EndDateField) outside the dates a
// project holds (0001-01-01 to 9999-12-31).
std::optional<Notice> dateRangeCheck(const QString &field, const QDate &date);

// A date given as text for field (a caption such as "Start Date", or a
// column's heading): written YYYY-MM-DD within the dates a project holds, or
// the notice that refuses it (not a date at all, or outside the range).
inline const QString NotADateTitle = QStringLiteral("Date Error");
std::variant<QDate, Notice> dateFromText(const QString &field, const QString &text);

// The colour a new card starts with: the project's card colour, white when
// the project has none.
quint32 defaultCardColour(const ProjectSettings &settings);

// A stored date column as the editor takes it: the date, or for a value the
// program cannot read ("10000-01-01", "-0001-01-01", "2030-13-01") no date
// and the stored text, which the editor shows as it is.
struct StoredDate {
    QDate date;
    QString unreadable;
};
StoredDate storedDate(const QVariant &stored);

// The save's check of the dates: a field that still holds a stored text the
// program could not read (CardDraft::unreadableStart/End; the editor clears
// it once the user picks a date) refuses the save, naming the field, so the
// stored value is never replaced behind the user's back.
std::optional<Notice> unreadableDateCheck(const CardDraft &draft);

// Leaving the start date: a new card's end date follows it; an existing
// card's end date is left alone (nothing).
std::optional<QDate> endDateAfterStart(bool isNewCard, const QDate &start);
// Leaving the start time: a new card ends one band (interval) later.
std::optional<QTime> endTimeAfterStart(bool isNewCard, const QTime &start, const QTime &interval);

// txtOwning_Panel from the panel list's selected entry (-1: none gives "0").
QString panelText(int selectedIndex);

bool isTooLong(const QString &text);
// The message of an over-long field; top fields Kiv3..Kiv12 say "KivCard Top",
// lower fields "KivCard Base".
Notice tooLongNotice(int field);

// What leaving a free-text field does: a message, and where the focus goes
// (a field number 3..20, or 0 to let the move go where the user sent it).
struct FieldLeave {
    std::optional<Notice> notice;
    int focusField = 0;
    bool operator==(const FieldLeave &) const = default;
};

// Leaving txtKiv<field>. The last top field, Kiv12, first sends the focus back
// to an over-long Kiv11, then hands it on to Kiv13 of the lower part unless
// Kiv12 has a drop-down list (the list moves it).
FieldLeave leaveField(int field, const QString &text, const QString &kiv11Text, bool kiv12HasList);

}  // namespace FieldRules
