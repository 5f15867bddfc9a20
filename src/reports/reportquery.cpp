/*
 * Derives the report headings from tblTCA rows and builds the SQL of the day and card reports.
 * selectList walks cardColumns position by position, so every query yields the same 26 columns in
 * the same order. At position 9 it puts the panel's display name or the re-analysed value, and in
 * re-analysis it reads Owning_Panel from tblFlip's rank. dayReport adds the selection's date
 * condition and bound values, the Removed filter, an optional panel filter and the selection's
 * order.
 */
#include "reports/reportquery.h"

#include "store/orgsettings.h"
#include "store/projectdatabase.h"
#include "store/sqlvalue.h"

#include <QSqlQuery>

namespace ReportHeadings {

QStringList fromAliases(const QList<FieldAlias> &aliases)
{
    QStringList headings;
    headings.reserve(aliases.size());
    for (const FieldAlias &alias : aliases)
        headings << (alias.showme && !alias.displayName.isEmpty() ? alias.displayName : alias.column());
    return headings;
}

QStringList load(ProjectDatabase &db)
{
    QList<FieldAlias> aliases;
    QSqlQuery query = db.exec(QStringLiteral("SELECT Kiv_Cardname, Display_name, Showme FROM tblTCA ORDER BY TCA_Order"));
    while (query.next())
        aliases.append({SqlValue::text(query.value(0)), SqlValue::text(query.value(1)), SqlValue::flag(query.value(2)),
                        false});
    return fromAliases(aliases);
}

}  // namespace ReportHeadings

namespace ReportQuery {

namespace {

const QString PanelJoin = QStringLiteral("tblKivCards INNER JOIN tblPanel ON tblKivCards.Owning_Panel = tblPanel.Panel");

QString selectList(CardSource source)
{
    QStringList items;
    const QStringList &columns = cardColumns();
    for (int position = 0; position < columns.size(); ++position) {
        const QString &column = columns.at(position);
        // Position 9 is the "" slot of cardColumns, so it is replaced as a whole rather than
        // qualified.
        if (position == PanelColumn)
            items << (source == CardSource::Cards ? QStringLiteral("tblPanel.Display_name")
                                                  : QStringLiteral("tblFlip.flipfield"));
        else if (source == CardSource::AllRecs && column == QLatin1String("Owning_Panel"))
            items << QStringLiteral("tblFlip.rank AS Owning_Panel");
        else
            items << CardSelection::qualified(source, column);
    }
    return QStringLiteral("SELECT ") + items.join(QStringLiteral(", "));
}

}  // namespace

const QStringList &cardColumns()
{
    // Counting gives 2 + 5 + 2 + 1 + 13 + 3 = 26 entries. Kiv_Start is 0, Kiv3..Kiv7 are 2..6, the
    // empty slot is 9, Kiv8..Kiv20 are 10..22, Kiv_memo is 23, Kiv_Ref is 24 and Owning_Panel is
    // 25, which matches the constants in the header.
    static const QStringList columns = [] {
        QStringList list{QStringLiteral("Kiv_Start"), QStringLiteral("Kiv_End")};
        for (int n = 3; n <= 7; ++n)
            list << QStringLiteral("Kiv%1").arg(n);
        list << QStringLiteral("Start_Time") << QStringLiteral("End_Time") << QString();
        for (int n = 8; n <= 20; ++n)
            list << QStringLiteral("Kiv%1").arg(n);
        list << QStringLiteral("Kiv_memo") << QStringLiteral("Kiv_Ref") << QStringLiteral("Owning_Panel");
        return list;
    }();
    return columns;
}

BoundSql dayReport(const CardSelection &selection, bool ignorePanel1)
{
    const CardSource source = selection.source();
    BoundSql query;
    query.sql = selectList(source) + QStringLiteral(" FROM ")
                + (source == CardSource::Cards ? PanelJoin : selection.flipJoin()) + QStringLiteral(" WHERE ");
    const BoundSql condition = selection.dateCondition(source);
    // The date condition's bound values are the only ones, and they come first to match its ?
    // marks. An empty condition adds no "and" and no values.
    if (!condition.sql.isEmpty()) {
        query.sql += condition.sql + QStringLiteral(" and ");
        query.values = condition.values;
    }
    query.sql += CardSelection::qualified(source, QStringLiteral("Removed")) + QStringLiteral(" = 0");
    const bool leavePanel1Out = ignorePanel1
        && (source == CardSource::Cards || selection.selectionCase() == SelectionCase::TimeBanded);
    if (leavePanel1Out)
        query.sql += QStringLiteral(" and ") + CardSelection::qualified(source, QStringLiteral("Owning_Panel"))
                     + QStringLiteral(" > 1");
    query.sql += QStringLiteral(" ORDER BY ") + selection.orderBy();
    return query;
}

BoundSql cardReport(qint64 kivRef)
{
    // The only filter is the card's reference, bound as the single value.
    return {selectList(CardSource::Cards) + QStringLiteral(" FROM ") + PanelJoin
                + QStringLiteral(" WHERE tblKivCards.Kiv_Ref = ?"),
            {kivRef}};
}

}  // namespace ReportQuery
