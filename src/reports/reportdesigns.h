#pragma once

#include "reports/reportdesign.h"

// The program's report designs, unbound: the day reports' T card and
// listing, and the report builder's four column layouts. Controls are in
// band order, so code can address them by their 1-based position.
namespace ReportDesigns {

inline const QString KivCardName = QStringLiteral("rptKivCard");
inline const QString AllByDayName = QStringLiteral("rptAllbyDay");

// "KivCard": page header (date, title, page n of m); a detail band of one T
// card: 5 lines, 23 text boxes, 3 lines, the memo box, 4 shadow boxes, 23
// heading labels, a line, "Notes:" and the Kiv_Ref box (62 controls).
ReportDesign kivCard();

// "Report All Records for the Day": five columns, one line per card.
ReportDesign allByDay();

// The report builder's layouts: seven columns in landscape, five in
// portrait, each also grouped (a group header with one text box, a page
// break before each group, an empty group footer).
ReportDesign userLandscape(bool grouped);
ReportDesign userPortrait(bool grouped);

// Positions in rptKivCard's detail band.
constexpr int KivCardHeadingLabelsFrom = 37;  // the 23 heading labels: 37..59
constexpr int KivCardHeadingLabelCount = 23;
// The headings (h0..h24) the labels 37..59 show, in band order.
const QList<int> &kivCardLabelHeadings();

}  // namespace ReportDesigns
