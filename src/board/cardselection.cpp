/*
 * Builds the SQL that selects a board's cards, with its bound date values. SelectionView::forBoard
 * collects the project and board options. CardSelection picks one of four cases from them and
 * resolves the flip column and sort keys once, in its constructor. boardQuery() then assembles the
 * select list, the source, the case's date condition, the Removed filter and the ORDER BY. The
 * source is tblFlip joined to qryAllRecs when flipping. Every requested and sort column passes
 * through knownColumn(), and dates are bound as ? parameters.
 */
#include "board/cardselection.h"

#include "board/periods.h"
#include "common/kiverror.h"
#include "store/sqldialect.h"
#include "store/sqlvalue.h"

#include <QRegularExpression>

namespace {

const QString RemovedColumn = QStringLiteral("Removed");
const QString StartColumn = QStringLiteral("Kiv_Start");

}  // namespace

SelectionView SelectionView::forBoard(const ProjectSettings &settings, const BoardDocument &document,
                                      const QDate &displayed)
{
    SelectionView view;
    view.displayed = displayed;
    view.periodView = document.periodView();
    view.dateView = document.dateView();
    view.useDate = settings.useDate;
    view.timeBanding = settings.timeBanding;
    view.flipMode = document.flipMode();
    view.flipField = document.flipField();
    // With the custom query off, DefaultCustomQry is used whatever text is stored.
    view.customQry = settings.useCustomQry ? settings.customQry : DefaultCustomQry;
    return view;
}

CardSelection::CardSelection(const SelectionView &view) : m_view(view), m_case(caseOf(view))
{
    // An unknown flip field throws here, before any query is built.
    if (m_view.flipMode) {
        m_flipColumn = knownColumn(m_view.flipField);
        if (m_flipColumn.isEmpty())
            throw KivError(ErrorNumber::ColumnMissing,
                           QStringLiteral("The re-analysed field '%1' is not a card field.").arg(m_view.flipField),
                           QStringLiteral("KivCards"));
    }
    // A tail that fails to parse falls back to ordering by Kiv_Ref. An empty tail parses to no
    // keys at all, so no fallback applies.
    m_sortKeys = parseSortTail(m_view.customQry).value_or(defaultSortKeys());
}

SelectionCase CardSelection::caseOf(const SelectionView &view)
{
    // Time banding wins over a period view, and a period view wins over useDate being off.
    if (view.timeBanding)
        return SelectionCase::TimeBanded;
    if (Periods::isPeriod(view.periodView))
        return SelectionCase::Period;
    if (!view.useDate)
        return SelectionCase::AllDates;
    return SelectionCase::ByDate;
}

QString CardSelection::sourceName(CardSource source)
{
    return source == CardSource::Cards ? QStringLiteral("tblKivCards") : QStringLiteral("qryAllRecs");
}

QString CardSelection::qualified(CardSource source, const QString &column)
{
    return sourceName(source) + QLatin1Char('.') + column;
}

QString CardSelection::knownColumn(const QString &name) { return Schema::cardColumn(name); }

QString CardSelection::comparisonOperator(const QString &dateView)
{
    // Compared trimmed, but the constant itself is returned for the SQL. An unknown view falls
    // back to Equal.
    for (const QString &op : {DateView::Equal, DateView::AndPrior, DateView::AndFuture, DateView::PriorOnly,
                              DateView::FutureOnly})
        if (dateView.trimmed() == op.trimmed())
            return op;
    return DateView::Equal;
}

QList<SortKey> CardSelection::defaultSortKeys()
{
    return {SortKey{QStringLiteral("Kiv_Ref"), false}};
}

std::optional<QList<SortKey>> CardSelection::parseSortTail(const QString &tail)
{
    QList<SortKey> keys;
    const QString trimmed = tail.trimmed();
    if (trimmed.isEmpty())
        return keys;
    // A non-empty tail must begin with the comma that joins it to the keys before it.
    if (!trimmed.startsWith(QLatin1Char(',')))
        return std::nullopt;

    // Each item is an optional tblKivCards. or qryAllRecs. prefix, a word, and an optional ASC or
    // DESC, as in ", qryAllRecs.Kiv3 DESC, Kiv4". The prefix is dropped.
    static const QRegularExpression keyPattern(
        QStringLiteral("^(?:(tblKivCards|qryAllRecs)\\s*\\.\\s*)?(\\w+)(?:\\s+(ASC|DESC))?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QStringList items = trimmed.mid(1).split(QLatin1Char(','));
    for (const QString &item : items) {
        const QRegularExpressionMatch match = keyPattern.match(item.trimmed());
        if (!match.hasMatch())
            return std::nullopt;
        // One unknown column or malformed item rejects the whole tail, not just that key.
        const QString column = knownColumn(match.captured(2));
        if (column.isEmpty())
            return std::nullopt;
        keys.append({column, match.captured(3).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0});
    }
    return keys;
}

QString CardSelection::sortTail(CardSource source) const
{
    QString tail;
    for (const SortKey &key : m_sortKeys)
        tail += QStringLiteral(", ") + SqlDialect::orderKey(qualified(source, key.column), key.descending);
    return tail;
}

QString CardSelection::flipJoin() const
{
    return QStringLiteral("tblFlip INNER JOIN qryAllRecs ON tblFlip.flipfield = ")
           + qualified(CardSource::AllRecs, m_flipColumn);
}

BoundSql CardSelection::dayCondition(CardSource source) const
{
    return {qualified(source, StartColumn) + QStringLiteral(" = ?"), {SqlValue::date(m_view.displayed)}};
}

BoundSql CardSelection::comparisonCondition(CardSource source) const
{
    return {qualified(source, StartColumn) + comparisonOperator(m_view.dateView) + QLatin1Char('?'),
            {SqlValue::date(m_view.displayed)}};
}

BoundSql CardSelection::periodCondition(CardSource source) const
{
    const auto range = Periods::range(m_view.periodView, m_view.displayed);
    // A period Periods::range cannot resolve gives an empty condition, and boardQuery() then adds
    // no date clause at all.
    if (!range)
        return {};
    const QString column = qualified(source, StartColumn);
    // Both ends of the range are inclusive.
    return {column + QStringLiteral(" >= ? and ") + column + QStringLiteral(" <= ?"),
            {SqlValue::date(range->first), SqlValue::date(range->last)}};
}

BoundSql CardSelection::dateCondition(SelectionCase selectionCase, CardSource source) const
{
    switch (selectionCase) {
    case SelectionCase::TimeBanded: return dayCondition(source);
    case SelectionCase::Period: return periodCondition(source);
    case SelectionCase::ByDate: return comparisonCondition(source);
    case SelectionCase::AllDates: break;
    }
    return {};
}

QString CardSelection::orderBy(RowOrder order) const
{
    const CardSource src = source();
    // Nulls sort first on either database (SqlDialect::orderKey).
    const auto key = [src](const QString &column) { return SqlDialect::orderKey(qualified(src, column)); };
    // In flip mode the flip column takes Owning_Panel's place as the first sort key.
    const QString panel = m_view.flipMode ? key(m_flipColumn) : key(QStringLiteral("Owning_Panel"));
    if (order == RowOrder::Sticky) {
        // Sticky order goes by panel (or flip rank), then Y_Coord, then Kiv_Ref, so cards reach
        // StickyPositions in drop order within each panel.
        const QString rank = m_view.flipMode ? QStringLiteral("tblFlip.rank") : panel;
        return rank + QStringLiteral(", ") + key(QStringLiteral("Y_Coord")) + QStringLiteral(", ")
               + qualified(src, QStringLiteral("Kiv_Ref"));
    }
    switch (m_case) {
    case SelectionCase::TimeBanded:
        // Same-slot cards then arrive one after another, which TimeBandPlacer's stacking compares
        // from card to card.
        return panel + QStringLiteral(", ") + key(StartColumn) + QStringLiteral(", ") + key(QStringLiteral("Start_Time"))
               + QStringLiteral(", ") + qualified(src, QStringLiteral("Kiv_Ref"));
    case SelectionCase::ByDate:
        return panel + QStringLiteral(", ") + key(StartColumn) + sortTail(src);
    case SelectionCase::Period:
    case SelectionCase::AllDates: break;
    }
    return panel + sortTail(src);
}

BoundSql CardSelection::boardQuery(const QStringList &columns, RowOrder order, bool withRowVersion) const
{
    const CardSource src = source();
    QStringList selectList;
    selectList.reserve(columns.size());
    for (const QString &name : columns) {
        const QString column = knownColumn(name);
        if (column.isEmpty())
            throw KivError(ErrorNumber::ColumnMissing,
                           QStringLiteral("The project has no card column '%1'.").arg(name), QStringLiteral("KivCards"));
        // In flip mode a card's panel is its flip rank, selected under the Owning_Panel name.
        if (m_view.flipMode && column == QLatin1String("Owning_Panel"))
            selectList << QStringLiteral("tblFlip.rank AS Owning_Panel");
        else
            selectList << qualified(src, column);
    }
    // The row version comes after every requested column.
    if (withRowVersion)
        selectList << qualified(src, Schema::RowVersionColumn);

    BoundSql query;
    query.sql = QStringLiteral("SELECT ") + selectList.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                + (m_view.flipMode ? flipJoin() : sourceName(src)) + QStringLiteral(" WHERE ");
    const BoundSql condition = dateCondition(src);
    // The condition is followed by "and" because the Removed filter always ends the WHERE clause.
    // Its values are the only bound values.
    if (!condition.sql.isEmpty()) {
        query.sql += condition.sql + QStringLiteral(" and ");
        query.values = condition.values;
    }
    query.sql += qualified(src, RemovedColumn) + QStringLiteral(" = 0 ORDER BY ") + orderBy(order);
    return query;
}
