/*
 * Builds ReportItems and looks up band controls. The factories for text boxes, lines and boxes
 * each start from label(), so they share its placement and defaults and then change only the kind
 * and their own field. The band lookups find a control by its 1-based position or by its kind and
 * rank.
 */
#include "reports/reportdesign.h"

ReportItem ReportItem::label(int left, int top, int width, int height, const QString &caption)
{
    ReportItem item;
    item.kind = ItemKind::Label;
    item.left = left;
    item.top = top;
    item.width = width;
    item.height = height;
    item.caption = caption;
    return item;
}

ReportItem ReportItem::textBox(int left, int top, int width, int height, const QString &dataField)
{
    ReportItem item = label(left, top, width, height);
    item.kind = ItemKind::TextBox;
    item.dataField = dataField;
    return item;
}

ReportItem ReportItem::line(int x1, int y1, int x2, int y2)
{
    // A line keeps its end point as differences from its start, so width and height can be
    // negative: line(500, 20, 100, 20) gives width -400.
    ReportItem item = label(x1, y1, x2 - x1, y2 - y1);
    item.kind = ItemKind::Line;
    return item;
}

ReportItem ReportItem::box(int left, int top, int width, int height, const QColor &fill)
{
    ReportItem item = label(left, top, width, height);
    item.kind = ItemKind::Box;
    item.colour = fill;
    return item;
}

ReportItem *ReportBand::control(int position)
{
    // Position 1 is items[0]. A position of 0, a negative one, or one past the end gives nullptr
    // instead of an out-of-range access.
    return position >= 1 && position <= items.size() ? &items[position - 1] : nullptr;
}

const ReportItem *ReportBand::control(int position) const
{
    return position >= 1 && position <= items.size() ? &items[position - 1] : nullptr;
}

ReportItem *ReportBand::nth(ItemKind kind, int n)
{
    for (ReportItem &item : items) {
        if (item.kind != kind)
            continue;
        // The post-decrement counts down only on matching items. With n = 0 the first item of the
        // kind is returned, and with n = 2 the third. A negative n never reaches zero, so the
        // result is nullptr.
        if (n-- == 0)
            return &item;
    }
    return nullptr;
}

int ReportBand::count(ItemKind kind) const
{
    int n = 0;
    for (const ReportItem &item : items)
        n += item.kind == kind ? 1 : 0;
    return n;
}
