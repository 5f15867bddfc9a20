#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include <array>

class QSqlRecord;

// One column of tblKivCards a write sets, and its value (a Null QVariant
// writes Null).
struct CardColumn {
    QString name;
    QVariant value;
    bool operator==(const CardColumn &) const = default;
};
using CardColumns = QList<CardColumn>;

// One row of tblKivCards. Empty texts stand for Null.
struct CardRecord {
    qint64 kivRef = 0;
    int owningPanel = 0;
    QDate kivStart, kivEnd;
    QTime startTime, endTime;
    std::array<QString, 18> kiv;  // Kiv3..Kiv20: kiv[0] is Kiv3
    QString kivMemo;
    quint32 colour = 0;
    bool completed = false;
    QDate completedDate;
    bool removed = false;
    QDate removedDate;
    QString removedBy, removedReason;
    QDate createdDate, cardDate;
    QString userId;
    int xCoord = 0;
    double yCoord = 0;  // 0 when Null
    bool yCoordNull = true;

    // The text of Kiv<n> (3..20).
    const QString &text(int n) const { return kiv.at(size_t(n - 3)); }
    QString &text(int n) { return kiv.at(size_t(n - 3)); }

    // Reads a row of tblKivCards or qryAllRecs (columns it lacks stay empty).
    static CardRecord fromRecord(const QSqlRecord &record);
    // A card of the given columns' values (as a write binds them; columns it
    // lacks stay empty; names match without regard to case).
    static CardRecord fromColumns(const CardColumns &columns);
    // Every column but Kiv_Ref with this card's values, as stored: empty
    // texts, invalid dates and times and a Null Y_Coord write Null.
    CardColumns columns() const;

    // The value of a column by name, as text (empty for Null), for captions.
    static QString columnText(const QSqlRecord &record, const QString &column);
};
