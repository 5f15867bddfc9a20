#pragma once

#include "board/cardselection.h"

#include <QList>
#include <QStringList>

class ProjectDatabase;
struct FieldAlias;

// The headings h0..h24 of the reports: for each tblTCA row in stored order,
// its display name when its Showme switch is on, else its column name.
namespace ReportHeadings {

QStringList fromAliases(const QList<FieldAlias> &aliases);
QStringList load(ProjectDatabase &db);

}  // namespace ReportHeadings

// The queries of the day reports and the card report. Every one returns the
// same 26 columns: Kiv_Start, Kiv_End, Kiv3..Kiv7, Start_Time, End_Time, the
// panel (the panel's heading, or in re-analysis the re-analysed value),
// Kiv8..Kiv20, Kiv_memo, Kiv_Ref and Owning_Panel (in re-analysis the tblFlip
// rank). They select what the board's view selects, in the board's order.
namespace ReportQuery {

constexpr int ColumnCount = 26;
constexpr int PanelColumn = 9;
constexpr int MemoColumn = 23;
constexpr int RefColumn = 24;

// The card columns at each position, with "" at the panel's position.
const QStringList &cardColumns();

// The day reports: the board's selection for the view, cards not removed.
// In board mode the cards join their panel (a card whose panel has no row
// is left out). With ignorePanel1, panel 1's cards are left out; in
// re-analysis that applies only to the time-banded case, on the cards' own
// panel. Throws KivError as CardSelection does.
BoundSql dayReport(const CardSelection &selection, bool ignorePanel1);

// One card, in board mode, whatever its dates and its Removed switch.
BoundSql cardReport(qint64 kivRef);

}  // namespace ReportQuery
