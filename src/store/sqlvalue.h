#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

// Reading and writing column values: texts, dates, times and flags as the
// project stores them.
namespace SqlValue {
QString text(const QVariant &value);                 // Null -> ""
QVariant textOrNull(const QString &text);            // "" -> Null
QString date(const QDate &date);                     // yyyy-MM-dd
QString time(const QTime &time);                     // hh:mm:ss
QDate toDate(const QVariant &value);
QTime toTime(const QVariant &value);
bool flag(const QVariant &value);
}  // namespace SqlValue
