#pragma once

#include "store/boarddocument.h"
#include "store/projectsession.h"
#include "store/schema.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// An SQL text with its positional (?) values, in order.
struct BoundSql {
    QString sql;
    QVariantList values;
};

// Where the rows come from: the cards themselves, or (re-analysis) the query
// qryAllRecs joined to tblFlip.
enum class CardSource { Cards, AllRecs };

// Which selection applies, first match wins: time banding; a period (whatever
// useDate says); no period with dates off; no period with dates on.
enum class SelectionCase { TimeBanded, Period, AllDates, ByDate };

// The board's own order, or the sticky order (panel, Y_Coord, Kiv_Ref) that
// sticky placement works in.
enum class RowOrder { Selection, Sticky };

// One key of the custom sort tail.
struct SortKey {
    QString column;  // a tblKivCards column, spelt as the table spells it
    bool descending = false;

    bool operator==(const SortKey &) const = default;
};

// What a selection is built from.
struct SelectionView {
    QDate displayed;
    QString periodView;                 // PeriodView
    QString dateView = DateView::Equal;  // DateView
    bool useDate = false;
    bool timeBanding = false;
    bool flipMode = false;
    QString flipField;                  // bare column name, re-analysis only
    QString customQry = DefaultCustomQry;

    // The board's view of displayed under the settings in force; customQry is
    // the default tail unless useCustomQry is on.
    static SelectionView forBoard(const ProjectSettings &settings, const BoardDocument &document,
                                  const QDate &displayed);
};

// The one builder of the card selection, used by the board, the slot
// calculation, the reports and the command line. Dates are bound as ISO text
// and periods become ranges of Kiv_Start, so the (Kiv_Start, Owning_Panel)
// index serves every dated selection. Names that come from data (the flip
// field, the sort tail, the caption column) are checked against the card
// columns before they reach the SQL.
class CardSelection {
public:
    // Throws KivError (ColumnMissing) in re-analysis when the flip field is
    // not a card column.
    explicit CardSelection(const SelectionView &view);

    const SelectionView &view() const { return m_view; }
    SelectionCase selectionCase() const { return m_case; }
    // qryAllRecs in re-analysis, else tblKivCards.
    CardSource source() const { return m_view.flipMode ? CardSource::AllRecs : CardSource::Cards; }
    // The flip field as the table spells it; empty outside re-analysis.
    const QString &flipColumn() const { return m_flipColumn; }

    // The condition on Kiv_Start of the selection's case, without "where";
    // empty text when every date is selected.
    BoundSql dateCondition(CardSource source) const { return dateCondition(m_case, source); }
    BoundSql dateCondition(SelectionCase selectionCase, CardSource source) const;
    // Kiv_Start = the displayed date.
    BoundSql dayCondition(CardSource source) const;
    // Kiv_Start compared with the displayed date by the date view.
    BoundSql comparisonCondition(CardSource source) const;
    // Kiv_Start within the period holding the displayed date; empty text
    // without a period.
    BoundSql periodCondition(CardSource source) const;

    // The checked custom sort, rendered over the source with the nulls where
    // SQLite puts them (SqlDialect::orderKey): ", tblKivCards.Kiv5 DESC NULLS LAST".
    const QList<SortKey> &sortKeys() const { return m_sortKeys; }
    QString sortTail(CardSource source) const;

    // "tblFlip INNER JOIN qryAllRecs ON tblFlip.flipfield = qryAllRecs.<flip field>"
    QString flipJoin() const;

    // The board's rows: the given card columns (in re-analysis Owning_Panel is
    // the tblFlip rank), not removed, in the selection's order. Throws
    // KivError (ColumnMissing) for a column that is not a card column. With
    // withRowVersion the card's change marker (Row_Version) follows them.
    BoundSql boardQuery(const QStringList &columns = Schema::cardColumns(), RowOrder order = RowOrder::Selection,
                        bool withRowVersion = false) const;

    // The card column with that name (any case), spelt as the table spells
    // it; empty when there is none.
    static QString knownColumn(const QString &name);
    // The comparison of a date view; " = " for anything that is not one.
    static QString comparisonOperator(const QString &dateView);
    // The keys of a sort tail such as ", tblKivCards.Kiv5 DESC, Kiv3";
    // nothing when the tail is not a list of card columns. An empty tail is
    // an empty list.
    static std::optional<QList<SortKey>> parseSortTail(const QString &tail);
    // The default tail's keys (Kiv_Ref ascending).
    static QList<SortKey> defaultSortKeys();
    static QString sourceName(CardSource source);
    static QString qualified(CardSource source, const QString &column);
    static SelectionCase caseOf(const SelectionView &view);

    // The ORDER BY list of the selection (without "ORDER BY"), over its source.
    QString orderBy(RowOrder order = RowOrder::Selection) const;

private:

    SelectionView m_view;
    SelectionCase m_case;
    QString m_flipColumn;
    QList<SortKey> m_sortKeys;
};
