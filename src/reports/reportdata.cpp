/*
 * Holds a query's result as text: the column names from the record, and every row as captions
 * formatted per column. Columns are looked up by name, ignoring case.
 */
#include "reports/reportdata.h"

#include "board/cardheading.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <vector>

// Linear search; the first case-insensitive match wins, and -1 means no match.
int ReportData::indexOf(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ReportData::value(int row, const QString &column) const
{
    const int index = indexOf(column);
    // An unknown column or an out-of-range row gives an empty string.
    if (index < 0 || row < 0 || row >= rows.size())
        return {};
    return rows.at(row).value(index);
}

ReportData ReportData::fromQuery(QSqlQuery &query)
{
    ReportData data;
    const QSqlRecord record = query.record();
    // Each column's caption kind is worked out once from its name, then reused for every row.
    std::vector<CardHeading::CaptionKind> kinds;
    for (int i = 0; i < record.count(); ++i) {
        data.columns << record.fieldName(i);
        kinds.push_back(CardHeading::captionKind(record.fieldName(i)));
    }
    while (query.next()) {
        QStringList row;
        row.reserve(int(kinds.size()));
        for (int i = 0; i < int(kinds.size()); ++i)
            row << CardHeading::captionText(kinds[size_t(i)], query.value(i));
        data.rows.append(row);
    }
    return data;
}
