#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QSqlQuery;

// The rows a report shows, as the texts its boxes print: dates in the
// system's short format, yes/no as True/False, other values as stored.
struct ReportData {
    QStringList columns;
    QList<QStringList> rows;

    bool isEmpty() const { return rows.isEmpty(); }
    // The position of a column (any case); -1 when there is none.
    int indexOf(const QString &column) const;
    // The text of a row's column; empty for a column there is none of.
    QString value(int row, const QString &column) const;

    // Reads every row of an executed query.
    static ReportData fromQuery(QSqlQuery &query);
};
