#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

// The dates a project can hold: 1 January 0001 to 31 December 9999, stored
// as yyyy-MM-dd. Every way a date comes in (the editor, replicate, find, the
// command line, values read back from a project) is checked against this
// range, so that no date the board and the exports cannot read is ever
// written. A date already stored that the program cannot read is left as
// it is: it is shown as stored and never replaced behind the user's back.
namespace DateRange {

inline const QString Title = QStringLiteral("Date Out of Range");

QDate first();
QDate last();

// A valid date within [first(), last()].
bool contains(const QDate &date);

// "<what> <shown> is outside the dates KivCards can hold (0001-01-01 to
// 9999-12-31)."; shown is the date as given (the text typed or stored).
QString outsideText(const QString &what, const QString &shown);

// A date written yyyy-MM-dd within the range (the command line's and the
// search's form); nothing for any other text.
std::optional<QDate> fromIso(const QString &text);

// A stored date column's value the program cannot read: its stored text.
// Nothing for Null, an empty text and a readable date within the range.
std::optional<QString> unreadable(const QVariant &stored);

// The message that refuses to save a card whose field (its caption, e.g.
// "Start Date") still holds the stored text the program cannot read.
QString unreadableText(const QString &field, const QString &stored);

}  // namespace DateRange
