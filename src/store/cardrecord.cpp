/*
 * Converts between rows of tblKivCards and CardRecord in both directions. Both fromRecord (query
 * results) and fromColumns (column lists as a writer binds them) read through one shared table of
 * per-column readers, keyed by lower-case name, so they accept names in any case and skip columns
 * they do not know. columns() goes the other way: it lists every column but Kiv_Ref in a fixed
 * order. Empty texts, invalid dates and times and an unset Y_Coord become typed Null values there,
 * so a card read back and written again keeps its Nulls.
 */
#include "store/cardrecord.h"

#include "store/sqlvalue.h"

#include <QHash>
#include <QSqlRecord>

#include <functional>

namespace {

using ColumnReader = std::function<void(CardRecord &, const QVariant &)>;

// How each column of tblKivCards is read into a card, by the column's name in
// lower case (names in a record match without regard to case).
const QHash<QString, ColumnReader> &columnReaders()
{
    // Built once, on the first call, and shared by every later call. C++ makes this static
    // initialization thread-safe.
    static const QHash<QString, ColumnReader> readers = [] {
        QHash<QString, ColumnReader> table{
            {"kiv_ref", [](CardRecord &c, const QVariant &v) { c.kivRef = v.toLongLong(); }},
            {"owning_panel", [](CardRecord &c, const QVariant &v) { c.owningPanel = v.toInt(); }},
            {"kiv_start", [](CardRecord &c, const QVariant &v) { c.kivStart = SqlValue::toDate(v); }},
            {"kiv_end", [](CardRecord &c, const QVariant &v) { c.kivEnd = SqlValue::toDate(v); }},
            {"start_time", [](CardRecord &c, const QVariant &v) { c.startTime = SqlValue::toTime(v); }},
            {"end_time", [](CardRecord &c, const QVariant &v) { c.endTime = SqlValue::toTime(v); }},
            {"kiv_memo", [](CardRecord &c, const QVariant &v) { c.kivMemo = SqlValue::text(v); }},
            {"colour", [](CardRecord &c, const QVariant &v) { c.colour = quint32(v.toLongLong()); }},
            {"completed", [](CardRecord &c, const QVariant &v) { c.completed = SqlValue::flag(v); }},
            {"completed_date", [](CardRecord &c, const QVariant &v) { c.completedDate = SqlValue::toDate(v); }},
            {"removed", [](CardRecord &c, const QVariant &v) { c.removed = SqlValue::flag(v); }},
            {"removed_date", [](CardRecord &c, const QVariant &v) { c.removedDate = SqlValue::toDate(v); }},
            {"removed_by", [](CardRecord &c, const QVariant &v) { c.removedBy = SqlValue::text(v); }},
            {"removed_reason", [](CardRecord &c, const QVariant &v) { c.removedReason = SqlValue::text(v); }},
            {"created_date", [](CardRecord &c, const QVariant &v) { c.createdDate = SqlValue::toDate(v); }},
            {"card_date", [](CardRecord &c, const QVariant &v) { c.cardDate = SqlValue::toDate(v); }},
            {"user_id", [](CardRecord &c, const QVariant &v) { c.userId = SqlValue::text(v); }},
            {"x_coord", [](CardRecord &c, const QVariant &v) { c.xCoord = v.toInt(); }},
            {"y_coord",
             [](CardRecord &c, const QVariant &v) {
                 c.yCoordNull = v.isNull();
                 c.yCoord = v.toDouble();
             }},
        };
        // Kiv3..Kiv20 all share one reader shape, each capturing its own n. For example, "kiv7"
        // writes text(7), which is kiv[4].
        for (int n = 3; n <= 20; ++n)
            table.insert(QStringLiteral("kiv%1").arg(n),
                         [n](CardRecord &c, const QVariant &v) { c.text(n) = SqlValue::text(v); });
        return table;
    }();
    return readers;
}

}  // namespace

CardRecord CardRecord::fromRecord(const QSqlRecord &record)
{
    // One pass over the record's columns: a copy of many cards reads
    // thousands of records. Read from the last column to the first, so that
    // a name that comes twice ends with its first value.
    CardRecord card;
    const QHash<QString, ColumnReader> &readers = columnReaders();
    for (int i = record.count() - 1; i >= 0; --i) {
        // Field names are lowered to match the table's keys, so "Kiv_Start" finds "kiv_start".
        // Fields with no reader, such as extra columns of a query, are skipped and the card keeps
        // its defaults for them.
        const auto reader = readers.constFind(record.fieldName(i).toLower());
        if (reader != readers.cend())
            (*reader)(card, record.value(i));
    }
    return card;
}

CardRecord CardRecord::fromColumns(const CardColumns &columns)
{
    CardRecord card;
    const QHash<QString, ColumnReader> &readers = columnReaders();
    // Read in list order, so a name given twice ends with its last value, unlike fromRecord.
    for (const CardColumn &column : columns) {
        const auto reader = readers.constFind(column.name.toLower());
        if (reader != readers.cend())
            (*reader)(card, column.value);
    }
    return card;
}

QString CardRecord::columnText(const QSqlRecord &record, const QString &column)
{
    // Looked up by name, so a column the record lacks gives an invalid QVariant rather than a
    // failure.
    return SqlValue::text(record.value(column));
}

namespace {

// A Null that still carries the QString type. It is also used for empty dates and times, so the
// bound value has a type even when it is Null.
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }
QVariant dateOrNull(const QDate &date) { return date.isValid() ? QVariant(SqlValue::date(date)) : nullText(); }
QVariant timeOrNull(const QTime &time) { return time.isValid() ? QVariant(SqlValue::time(time)) : nullText(); }

}  // namespace

// Yields 36 columns (5, then Kiv3..Kiv20, then 13) in one fixed order. Because of this,
// consecutive insert(CardRecord) calls pass the same names and CardWriter::insertSql reuses one
// statement.
CardColumns CardRecord::columns() const
{
    CardColumns list{{QStringLiteral("Owning_Panel"), owningPanel},
                     {QStringLiteral("Kiv_Start"), dateOrNull(kivStart)},
                     {QStringLiteral("Kiv_End"), dateOrNull(kivEnd)},
                     {QStringLiteral("Start_Time"), timeOrNull(startTime)},
                     {QStringLiteral("End_Time"), timeOrNull(endTime)}};
    for (int n = 3; n <= 20; ++n)
        list.append({QStringLiteral("Kiv%1").arg(n), SqlValue::textOrNull(text(n))});
    list.append({QStringLiteral("Kiv_memo"), SqlValue::textOrNull(kivMemo)});
    // Widened to qint64 so that large numbers stay positive: 0xFFFFFFFF is bound as 4294967295,
    // not -1. The reader's quint32(toLongLong()) brings it back unchanged.
    list.append({QStringLiteral("Colour"), qint64(colour)});
    // Flags are stored as 1 and 0. They are read back through SqlValue::flag.
    list.append({QStringLiteral("Completed"), completed ? 1 : 0});
    list.append({QStringLiteral("Completed_Date"), dateOrNull(completedDate)});
    list.append({QStringLiteral("Removed"), removed ? 1 : 0});
    list.append({QStringLiteral("Removed_Date"), dateOrNull(removedDate)});
    list.append({QStringLiteral("Removed_by"), SqlValue::textOrNull(removedBy)});
    list.append({QStringLiteral("Removed_Reason"), SqlValue::textOrNull(removedReason)});
    list.append({QStringLiteral("Created_date"), dateOrNull(createdDate)});
    list.append({QStringLiteral("Card_Date"), dateOrNull(cardDate)});
    list.append({QStringLiteral("User_Id"), SqlValue::textOrNull(userId)});
    list.append({QStringLiteral("X_Coord"), xCoord});
    // A Null of type Double when the card had no Y_Coord; otherwise the stored number, which may
    // be 0.
    list.append({QStringLiteral("Y_Coord"), yCoordNull ? QVariant(QMetaType(QMetaType::Double)) : QVariant(yCoord)});
    return list;
}
