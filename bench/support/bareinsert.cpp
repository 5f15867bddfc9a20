#include "support/bareinsert.h"

BareInsert BareInsert::of(const CardColumns &columns)
{
    BareInsert insert;
    for (const CardColumn &column : columns)
        insert.names << column.name;
    insert.sql = QStringLiteral("INSERT INTO tblKivCards (%1) VALUES (%2)")
                     .arg(insert.names.join(QLatin1Char(',')),
                          QStringList(insert.names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    return insert;
}
