#pragma once

#include "store/cardrecord.h"
#include "common/notice.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

struct CardDraft;
struct ProjectSession;
struct ProjectSettings;

// The seven ways of copying a card (optRep(0) .. optRep(6) of the Replicate
// dialog, in that order).
enum class ReplicateOption {
    JustOne = 0,
    Daily = 1,
    Weekly = 2,
    Fortnightly = 3,
    Monthly = 4,
    Weekdays = 5,    // Monday to Friday only
    WeeksAhead = 6,  // once, the card's own date plus a number of weeks
};

// What replicating a card means, without a window: the options' captions and
// the label of the number box, the keys and length the number box takes, the
// dates of the copies, when a large number is questioned, the columns each
// copy is written with, and the closing count message.
namespace ReplicateRules {

constexpr int OptionCount = 7;
constexpr int MaxCountLength = 3;  // at most 999 occasions
// Where a count is asked for, the number box's design text.
inline const QString DefaultCount = QStringLiteral("1");
// The number WeeksAhead puts into the box when it is chosen.
inline const QString WeeksAheadDefault = QStringLiteral("6");

inline const QString NumbersOnlyText = QStringLiteral("You must supply Numbers");
inline const QString TooBigTitle = QStringLiteral("Replicate - Occasions too big");
inline const QString TooBigText = QStringLiteral("Sorry a Maximum of 999 Replications is allowed");
inline const QString LargeNumberTitle = QStringLiteral("Replicate - Large Number");
inline const QString RetroTitle = QStringLiteral("OOOOOpppps");
inline const QString ViaReplicate = QStringLiteral("Via replicate");
inline const QString EarlierTitle = QStringLiteral("Replicate - Earlier Bookings with later finishes");
// Spelt as it always was: people and stored expectations look for this title.
inline const QString LaterTitle = QStringLiteral("Replicarte - Later Bookings where start is before this end time");

ReplicateOption optionAt(int index);  // 0..6; anything else is JustOne
QString caption(ReplicateOption option);
// lblOccs; empty for JustOne, whose number box is hidden.
QString countLabel(ReplicateOption option);
bool takesCount(ReplicateOption option);

// A key typed into the number box: printable characters other than digits
// are refused (with NumbersOnlyText and a beep).
bool acceptsKey(const QString &keyText);

// Leaving the number box: a text longer than three characters is refused.
std::optional<Notice> leaveCount(const QString &text);

// The number in the box, or the notice that refuses it: empty, nought or
// anything but digits (pasted text) gives NumbersOnlyText, more than three
// digits the 999 limit. JustOne needs no number and is always 1.
std::variant<int, Notice> count(ReplicateOption option, const QString &text);

// The dates of the copies: from the starting date one day, week or fortnight
// apart; month by month (the day of the month kept, or the last day of a
// shorter month); Monday to Friday only (a weekend date moves on to Monday
// and the days after it follow from there); or, for WeeksAhead, one copy
// number x 7 days after the card's own start date.
QList<QDate> dates(ReplicateOption option, const QDate &from, int number, const QDate &cardStart);

// A number large enough to be questioned: above 365 daily, above 52 weekly.
bool asksLargeNumber(ReplicateOption option, int number);
QString largeNumberText(int number);

QString retroText();

// "KivCards added for " + the number + its unit, singular for 1 (for
// WeeksAhead: for one week ahead).
QString countMessage(ReplicateOption option, int number);

// The colour of the copies: the completed colour when the card is ticked
// Completed (and that colour is set), else the card's own colour.
quint32 copyColour(const CardDraft &card, const ProjectSettings &settings);

// How many days the card runs past its start day (end - start; 0 for a card
// of one day or without both dates).
qint64 lengthInDays(const CardDraft &card);

inline const QString NothingAddedText = QStringLiteral("No KivCards were added by this replication.");

// The refusal of a run whose copies would start or end outside the dates a
// project holds (past 9999-12-31, say); nothing when every copy fits.
std::optional<QString> outsideDates(const CardDraft &card, const QList<QDate> &dates);

// One copy starting on date and running as many days as the card: the card's panel, position, times, fields, memo and
// colour as the editor shows them; created and saved today by the signed-on
// user; completed today when ticked; removed today "Via replicate" when
// ticked. Empty fields are Null.
CardRecord copyOf(const CardDraft &card, const ProjectSession &session, const QDate &date, const QDate &today);

}  // namespace ReplicateRules
