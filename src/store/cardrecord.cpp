#include "store/cardrecord.h"

#include "store/orgsettings.h"

#include <QSqlRecord>

CardRecord CardRecord::fromRecord(const QSqlRecord &record)
{
    auto value = [&](const char *column) { return record.value(QString::fromLatin1(column)); };
    CardRecord card;
    card.kivRef = value("Kiv_Ref").toInt();
    card.owningPanel = value("Owning_Panel").toInt();
    card.kivStart = SqlValue::toDate(value("Kiv_Start"));
    card.kivEnd = SqlValue::toDate(value("Kiv_End"));
    card.startTime = SqlValue::toTime(value("Start_Time"));
    card.endTime = SqlValue::toTime(value("End_Time"));
    for (int n = 3; n <= 20; ++n)
        card.text(n) = SqlValue::text(record.value(QStringLiteral("Kiv%1").arg(n)));
    card.kivMemo = SqlValue::text(value("Kiv_memo"));
    card.colour = quint32(value("Colour").toLongLong());
    card.completed = SqlValue::flag(value("Completed"));
    card.completedDate = SqlValue::toDate(value("Completed_Date"));
    card.removed = SqlValue::flag(value("Removed"));
    card.removedDate = SqlValue::toDate(value("Removed_Date"));
    card.removedBy = SqlValue::text(value("Removed_by"));
    card.removedReason = SqlValue::text(value("Removed_Reason"));
    card.createdDate = SqlValue::toDate(value("Created_date"));
    card.cardDate = SqlValue::toDate(value("Card_Date"));
    card.userId = SqlValue::text(value("User_Id"));
    card.xCoord = value("X_Coord").toInt();
    const QVariant y = value("Y_Coord");
    card.yCoordNull = y.isNull();
    card.yCoord = y.toDouble();
    return card;
}

QString CardRecord::columnText(const QSqlRecord &record, const QString &column)
{
    return SqlValue::text(record.value(column));
}

namespace {

QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }
QVariant dateOrNull(const QDate &date) { return date.isValid() ? QVariant(SqlValue::date(date)) : nullText(); }
QVariant timeOrNull(const QTime &time) { return time.isValid() ? QVariant(SqlValue::time(time)) : nullText(); }

}  // namespace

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
    list.append({QStringLiteral("Colour"), qint64(colour)});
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
    list.append({QStringLiteral("Y_Coord"), yCoordNull ? QVariant(QMetaType(QMetaType::Double)) : QVariant(yCoord)});
    return list;
}
