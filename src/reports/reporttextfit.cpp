/*
 * Measures report texts in the report's twip font and makes them fit. Single texts either widen
 * into free room on their band row or are cut short with an ellipsis. A column table is found by
 * pairing each detail text box with the page-header label at the same left and width. When any
 * heading or value is too wide, fitColumns works out new widths with widthsWithin, lays the
 * columns side by side from the table's left edge, and moves the page bands' rules and labels that
 * ended at the old right edge with followRightEdge.
 */
#include "reports/reporttextfit.h"

#include "reports/reportfonts.h"
#include "reports/reportrenderer.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ReportTextFit {

namespace {

QFontMetricsF metricsOf(const ReportItem &item)
{
    return QFontMetricsF(ReportFonts::twipFont(item.pointSize, item.bold));
}

// needed is the widest of the heading and every row's value; width starts as the designed width.
struct Column {
    ReportItem *heading = nullptr;
    ReportItem *value = nullptr;
    int needed = 0;
    int width = 0;
};

// The columns' widths within room: each what it wants (its design's width,
// or more when its text needs more) while the room lasts; else each what its
// text needs, the rest of the room going to those narrower than designed;
// else, when not even the texts fit, water filling: columns needing less
// than an even share of what is left get what they need and the others
// share the rest evenly.
QList<int> widthsWithin(const QList<int> &needed, const QList<int> &wanted, int room)
{
    // fitColumns passes wanted as the larger of each column's designed and needed width, so each
    // wanted entry is at least its needed entry.
    const int wantedTotal = std::accumulate(wanted.begin(), wanted.end(), 0);
    if (wantedTotal <= room)
        return wanted;
    const int neededTotal = std::accumulate(needed.begin(), needed.end(), 0);
    QList<int> widths = needed;
    if (neededTotal <= room) {
        // missing is above zero here, since wantedTotal exceeds room and room is at least
        // neededTotal. The product is worked in 64 bits. Example: needed {1000, 2000}, wanted
        // {1500, 2000}, room 3200 gives spare 200, missing 500, and widths {1200, 2000}. Integer
        // division can leave a few twips unused.
        const qint64 spare = room - neededTotal;
        const qint64 missing = wantedTotal - neededTotal;
        for (int i = 0; i < widths.size(); ++i)
            widths[i] += int((wanted.at(i) - needed.at(i)) * spare / missing);
        return widths;
    }
    // Example: needed {500, 3000, 4000}, room 6000. In order, the columns get min(500, 2000) =
    // 500, then min(3000, 2750) = 2750, then 2750.
    QList<int> order(needed.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return needed.at(a) < needed.at(b); });
    int left = room;
    for (int i = 0; i < order.size(); ++i) {
        const int given = std::min(needed.at(order.at(i)), left / int(order.size() - i));
        widths[order.at(i)] = given;
        left -= given;
    }
    return widths;
}

void followRightEdge(ReportBand &band, int oldRight, int newRight)
{
    for (ReportItem &item : band.items) {
        // Only items ending exactly at the table's old right edge follow it. A horizontal rule is
        // stretched, a label is shifted, and anything else stays.
        if (item.right() != oldRight)
            continue;
        if (item.kind == ItemKind::Line && item.height == 0)
            item.width += newRight - oldRight;  // a rule under the whole table
        else if (item.kind == ItemKind::Label)
            item.left += newRight - oldRight;
    }
}

}  // namespace

int neededWidth(const ReportItem &item, const QString &text)
{
    return int(std::ceil(metricsOf(item).horizontalAdvance(text))) + 2 * ReportRenderer::TextPadding;
}

QRect widened(const QRect &rect, int neededWidth, Qt::Alignment alignment, const QList<QRect> &others,
              int bandWidth)
{
    if (neededWidth <= rect.width())
        return rect;
    const int left = rect.left();
    // The right edge is left plus width, not QRect::right(), which is one less. The rect itself,
    // if it is among others, passes neither test below.
    const int right = rect.left() + rect.width();
    int rightRoom = bandWidth;
    int leftRoom = 0;
    for (const QRect &other : others) {
        const int otherRight = other.left() + other.width();
        const int otherBottom = other.top() + other.height();
        const bool sameRow = other.top() < rect.top() + rect.height() && otherBottom > rect.top();
        if (!sameRow)
            continue;
        if (other.left() > left)
            rightRoom = std::min(rightRoom, other.left());
        if (otherRight < right)
            leftRoom = std::max(leftRoom, otherRight);
    }
    // These clamps keep the result from ever being narrower than rect, even when a neighbour
    // overlaps it.
    rightRoom = std::max(rightRoom, right);
    leftRoom = std::min(leftRoom, left);
    const int missing = neededWidth - rect.width();
    QRect grown = rect;
    if (alignment & Qt::AlignRight) {
        grown.setLeft(std::max(leftRoom, left - missing));
    } else if (alignment & Qt::AlignHCenter) {
        // Growth is symmetric, so the narrower side limits it. Example: missing 301 with 100 free
        // on the left gives side 100.
        const int side = std::min({(missing + 1) / 2, rightRoom - right, left - leftRoom});
        grown.adjust(-side, 0, side, 0);
    } else {
        // Example: left 1000, width 500, needed 800, neighbour at 1600 gives a width of min(1600,
        // 1800) - 1000 = 600.
        grown.setWidth(std::min(rightRoom, right + missing) - left);
    }
    return grown;
}

QString shown(const ReportItem &item, const QString &text, int width)
{
    const QFontMetricsF metrics = metricsOf(item);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, width);
}

void fitColumns(ReportDesign &design, const ReportData &data, int printableWidth)
{
    QList<Column> columns;
    for (ReportItem &value : design.detail.items) {
        if (value.kind != ItemKind::TextBox || value.canGrow || !value.visible)
            continue;
        for (ReportItem &heading : design.pageHeader.items)
            if (heading.kind == ItemKind::Label && heading.left == value.left && heading.width == value.width)
                columns.append({&heading, &value, 0, value.width});
    }
    if (columns.isEmpty())
        return;
    std::sort(columns.begin(), columns.end(),
              [](const Column &a, const Column &b) { return a.value->left < b.value->left; });

    bool tooNarrow = false;
    for (Column &column : columns) {
        column.needed = neededWidth(*column.heading, column.heading->caption);
        const int index = data.indexOf(column.value->dataField);
        // A field the data lacks (index -1) leaves only the heading's width.
        for (int row = 0; index >= 0 && row < data.rows.size(); ++row)
            column.needed = std::max(column.needed, neededWidth(*column.value, data.rows.at(row).value(index)));
        tooNarrow = tooNarrow || column.needed > column.width;
    }
    if (!tooNarrow)
        return;

    const int tableLeft = columns.first().value->left;
    const int oldRight = columns.last().value->right();
    // As much room on the right of the table as on its left.
    const int room = std::max(oldRight, printableWidth - tableLeft) - tableLeft;
    QList<int> needed;
    QList<int> wanted;
    for (const Column &column : std::as_const(columns)) {
        needed << column.needed;
        wanted << std::max(column.width, column.needed);
    }
    const QList<int> widths = widthsWithin(needed, wanted, room);

    int left = tableLeft;
    for (int i = 0; i < columns.size(); ++i) {
        // Heading and value get the same left and width, so they still pair up on a later pass.
        // Gaps between the old columns are dropped.
        for (ReportItem *item : {columns[i].heading, columns[i].value}) {
            item->left = left;
            item->width = widths.at(i);
        }
        left += widths.at(i);
    }
    if (left > oldRight) {
        followRightEdge(design.pageHeader, oldRight, left);
        followRightEdge(design.pageFooter, oldRight, left);
    }
}

}  // namespace ReportTextFit
