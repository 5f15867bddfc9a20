#pragma once

#include "reports/reportdata.h"
#include "reports/reportdesign.h"

#include <QList>
#include <QRect>
#include <QString>

// How a report's single-line texts show whole: a text wider than its box
// takes the free room beside it on its band, a table of columns shares the
// page's width by what its columns hold, and a text that still has no room
// is cut short with an ellipsis, never in the middle of a letter. All sizes
// are twips; texts are measured in the report's font (ReportFonts).
namespace ReportTextFit {

// The width an item's text needs in its font, padding included.
int neededWidth(const ReportItem &item, const QString &text);

// rect widened for a text needing neededWidth twips: to the right of a
// left-aligned box, to the left of a right-aligned one, to both sides of a
// centred one, up to the nearest of others on the same row and to the band's
// edges (0 and bandWidth). Never narrower than rect.
QRect widened(const QRect &rect, int neededWidth, Qt::Alignment alignment, const QList<QRect> &others,
              int bandWidth);

// The text as it shows in width twips: whole when it fits, else cut short
// with "…".
QString shown(const ReportItem &item, const QString &text, int width);

// A design whose page header heads the detail's text boxes (a heading label
// at each box's left and width) is a table; when a heading or a value of a
// column is wider than the column, the columns are set afresh within the
// printable width: each gets what its widest text needs while the page has
// room, and the widest share what is left. The rules and labels of the page
// bands that ended at the table's right edge follow it. A design whose texts
// all fit is left as it is.
void fitColumns(ReportDesign &design, const ReportData &data, int printableWidth);

}  // namespace ReportTextFit
