/*
 * Lays a report out in twips and paints it to a paged device or to an image. paginate resets the
 * design from the copy taken at construction, refits columns if asked, then walks the rows and
 * records per page the slices of group and detail bands, splitting a band that is taller than the
 * room left. paintPage paints the page header, that page's slices and the page footer. paintBand
 * re-runs placeItems for each slice, so grown text boxes move the same way they did when the page
 * heights were counted. print and pageImage each paginate for their own page size before painting,
 * so pageCount() and the %P token follow the latest call.
 */
#include "reports/reportrenderer.h"

#include "reports/reportfonts.h"
#include "reports/reporttextfit.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// There are 1440 twips to the inch and 20 twips to the point.
constexpr double TwipsPerInch = 1440.0;
constexpr double PointsPerTwip = 1.0 / 20.0;
// The gap in twips between a text box's top edge and its first line of text.
constexpr int TextTopPadding = 15;

int textFlags(const ReportItem &item)
{
    // Text is always top-aligned within its box. Growing boxes wrap, and all others stay on one
    // line.
    return int(item.alignment | Qt::AlignTop) | (item.canGrow ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
}

// Where the other visible items of a band stand; a line as the box it spans.
QList<QRect> othersOnBand(const QList<ItemPlacement> &items, const ItemPlacement &own)
{
    QList<QRect> others;
    for (const ItemPlacement &placement : items) {
        if (&placement == &own || !placement.item->visible)
            continue;
        const QRect &r = placement.rect;
        // A line's rect can have negative sides, so it is turned into the box it spans: a start at
        // (100, 50) with width -40 becomes x 60, width 40.
        if (placement.item->kind == ItemKind::Line)
            others << QRect(QPoint(std::min(r.left(), r.left() + r.width()), std::min(r.top(), r.top() + r.height())),
                            QSize(std::abs(r.width()), std::abs(r.height())));
        else
            others << r;
    }
    return others;
}

}  // namespace

// m_designed keeps the design as given, because paginate may refit the columns of m_report.design.
ReportRenderer::ReportRenderer(const Report &report) : m_report(report), m_designed(report.design) {}

QPageLayout ReportRenderer::pageLayout(const ReportDesign &design, const QPageSize &pageSize)
{
    const double margin = design.margin * PointsPerTwip;
    return QPageLayout(pageSize,
                       design.orientation == ReportOrientation::Landscape ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait,
                       QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

// Detail, and any value outside the switch, falls through to the detail band.
const ReportBand &ReportRenderer::band(BandKind kind) const
{
    const ReportDesign &design = m_report.design;
    switch (kind) {
    case BandKind::PageHeader: return design.pageHeader;
    case BandKind::GroupHeader: return design.groupHeader;
    case BandKind::GroupFooter: return design.groupFooter;
    case BandKind::PageFooter: return design.pageFooter;
    case BandKind::Detail: break;
    }
    return design.detail;
}

QString ReportRenderer::expandTokens(const QString &caption, int page) const
{
    // Captions without '%' are returned unchanged, with no copy loop.
    if (!caption.contains(QLatin1Char('%')))
        return caption;
    QString text;
    text.reserve(caption.size() + 16);
    for (int i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        // A '%' followed by any other character, or standing last, is kept as written. "%p of %P"
        // on page index 0 of 3 gives "1 of 3".
        if (c == QLatin1Char('%') && i + 1 < caption.size()) {
            const QChar token = caption.at(i + 1);
            if (token == QLatin1Char('D')) {
                // The date is m_report.today in the system locale's long format.
                text += QLocale::system().toString(m_report.today, QLocale::LongFormat);
                ++i;
                continue;
            }
            if (token == QLatin1Char('p')) {
                text += QString::number(page + 1);
                ++i;
                continue;
            }
            if (token == QLatin1Char('P')) {
                // pageCount() counts the pages of the last paginate run, so a page counter is only
                // right after pagination.
                text += QString::number(pageCount());
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

QString ReportRenderer::boundText(const ReportItem &item, int row) const
{
    // The page header and footer are painted with row -1, so any text box there shows nothing.
    // Labels and unbound boxes also give empty text.
    if (item.kind != ItemKind::TextBox || item.dataField.isEmpty() || row < 0)
        return {};
    return m_report.data.value(row, item.dataField);
}

// Returns each item's rect for the given row, with growing text boxes grown and the items around
// them moved. It also reports the band's grown height through height when that pointer is not
// null. The placements point into band.items, so they are valid only as long as the band is.
QList<ItemPlacement> ReportRenderer::placeItems(const ReportBand &band, int row, int *height) const
{
    QList<ItemPlacement> placed;
    placed.reserve(band.items.size());
    // The growing text boxes: where each ends and by how much it grows.
    struct Growth {
        int bottom;
        int by;
    };
    QList<Growth> growths;
    for (const ReportItem &item : band.items) {
        ItemPlacement placement{&item, QRect(item.left, item.top, item.width, item.height), {}};
        if (item.kind == ItemKind::TextBox)
            placement.text = boundText(item, row);
        // Only visible growing boxes that have text are measured. An empty memo keeps its designed
        // height.
        if (item.kind == ItemKind::TextBox && item.canGrow && item.visible && !placement.text.isEmpty()) {
            const QFontMetricsF metrics(ReportFonts::twipFont(item.pointSize, item.bold));
            const QRectF needed = metrics.boundingRect(
                QRectF(0, 0, std::max(1, item.width - 2 * TextPadding), 1e9), textFlags(item), placement.text);
            // For example, a measured height of 430.2 becomes 431 + 2 * 15 = 461. A box designed
            // 255 high would then grow by 206.
            const int wanted = int(std::ceil(needed.height())) + 2 * TextTopPadding;
            if (wanted > item.height)
                growths.append({item.bottom(), wanted - item.height});
        }
        placed.append(placement);
    }

    int bandHeight = band.height;
    if (!growths.isEmpty()) {
        for (ItemPlacement &placement : placed) {
            const ReportItem &item = *placement.item;
            int shift = 0;
            int stretch = 0;
            for (const Growth &growth : growths) {
                // With the kivCard memo (4896..7776) grown by 500: the stem's bottom line at 7920
                // starts below 7776, so it moves down 500. The stem's side lines, which run from
                // 2448 to 7920, and the memo itself are stretched by 500. Items ending above 7776
                // are untouched.
                if (item.top >= growth.bottom)
                    shift += growth.by;  // wholly below the grown box: pushed down
                else if (item.bottom() >= growth.bottom)
                    stretch += growth.by;  // reaches down past it (or is it): stretched
            }
            placement.rect.translate(0, shift);
            placement.rect.setHeight(placement.rect.height() + stretch);
        }
        // The band grows by the sum of all growths, even when a box grew into room the band
        // already had.
        int grownBottom = band.height;
        for (const Growth &growth : growths)
            grownBottom += growth.by;
        bandHeight = grownBottom;
    }
    if (height)
        *height = bandHeight;
    return placed;
}

void ReportRenderer::paginate(const QSizeF &printableTwips)
{
    m_printable = printableTwips;
    m_pages.clear();
    // Restoring the designed layout first stops column fitting from building on a previous fit.
    m_report.design = m_designed;
    if (m_report.design.fitColumns)
        ReportTextFit::fitColumns(m_report.design, m_report.data, int(printableTwips.width()));
    const ReportDesign &design = m_report.design;
    const int pageHeight = int(printableTwips.height());
    const int bodyTop = design.pageHeader.height;
    // The body is never less than one inch high, even when the header and footer leave less room
    // on the page.
    const int bodyBottom = std::max(bodyTop + 1440, pageHeight - design.pageFooter.height);

    int y = bodyTop;
    auto newPage = [&] {
        m_pages.append(ReportPage{});
        y = bodyTop;
    };
    auto place = [&](BandKind kind, int row, int height) {
        if (height <= 0)
            return;
        // A band that does not fit starts a new page, unless the page has no bands yet. In that
        // case it is split across pages instead, so a band taller than a page still ends.
        if (y + height > bodyBottom && y > bodyTop)
            newPage();
        int offset = 0;
        while (offset < height) {
            // Example: a 2000-twip band at the body's top with 1500 twips of room becomes a slice
            // of 1500 at offset 0, then a new page, then a slice of 500 at offset 1500.
            const int part = std::min(height - offset, bodyBottom - y);
            m_pages.last().bands.append(PlacedBand{kind, row, y, part, offset});
            offset += part;
            y += part;
            if (offset < height)
                newPage();
        }
    };
    // A band with no items takes its designed height. Otherwise placeItems gives the height it
    // grows to for this row.
    auto bandHeight = [&](const ReportBand &b, int row) {
        int height = b.height;
        if (!b.items.isEmpty())
            placeItems(b, row, &height);
        return height;
    };

    newPage();
    const ReportData &data = m_report.data;
    const int groupColumn = design.grouped() ? data.indexOf(design.groupField) : -1;
    for (int row = 0; row < data.rows.size(); ++row) {
        if (design.grouped()) {
            // Rows are compared by the text of the group column; QStringList::value gives empty
            // text for a row too short. When the group column is missing from the data, only row 0
            // starts a group, so all rows form one group.
            const bool starts = row == 0
                || (groupColumn >= 0 && data.rows.at(row).value(groupColumn) != data.rows.at(row - 1).value(groupColumn))
                || (groupColumn < 0 && row == 0);
            if (starts) {
                if (row > 0)
                    place(BandKind::GroupFooter, row - 1, bandHeight(design.groupFooter, row - 1));
                // The forced page break applies only from the second group on, and only when
                // something is already on the page.
                if (row > 0 && design.groupHeader.forceNewPage && y > bodyTop)
                    newPage();
                place(BandKind::GroupHeader, row, bandHeight(design.groupHeader, row));
            }
        }
        place(BandKind::Detail, row, bandHeight(design.detail, row));
    }
    // The last group's footer comes after the final row, bound to that row.
    if (design.grouped() && !data.rows.isEmpty())
        place(BandKind::GroupFooter, int(data.rows.size()) - 1, bandHeight(design.groupFooter, int(data.rows.size()) - 1));
}

void ReportRenderer::paintBand(QPainter &painter, const PlacedBand &placed, int page) const
{
    const ReportBand &b = band(placed.kind);
    if (b.items.isEmpty())
        return;
    painter.save();
    // The clip limits painting to this slice. The translate puts the band's point at offset onto
    // the slice's top, so a split band shows only its own part on each page.
    painter.setClipRect(QRectF(0, placed.top, m_printable.width(), placed.height));
    painter.translate(0, placed.top - placed.offset);
    // Placing the items again for the same row gives the same grown rects that pagination
    // measured.
    const QList<ItemPlacement> items = placeItems(b, placed.row);
    for (const ItemPlacement &placement : items) {
        const ReportItem &item = *placement.item;
        if (!item.visible)
            continue;
        const QRect &r = placement.rect;
        switch (item.kind) {
        case ItemKind::Line:
            // Flat caps end the stroke exactly at the line's end points.
            painter.setPen(QPen(item.colour, item.lineWidth, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.left() + r.width(), r.top() + r.height()));
            break;
        case ItemKind::Box:
            painter.fillRect(QRectF(r), item.colour);
            break;
        case ItemKind::Label:
        case ItemKind::TextBox: {
            const QString text = item.kind == ItemKind::Label ? expandTokens(item.caption, page) : placement.text;
            if (text.isEmpty())
                break;
            // One line of text takes the free room beside its box, and what
            // still has no room is cut short with an ellipsis.
            const QRect box = item.canGrow ? r
                                           : ReportTextFit::widened(r, ReportTextFit::neededWidth(item, text),
                                                                    item.alignment, othersOnBand(items, placement),
                                                                    int(m_printable.width()));
            painter.setFont(ReportFonts::twipFont(item.pointSize, item.bold));
            painter.setPen(item.colour);
            const QRectF inner(box.left() + TextPadding, box.top() + TextTopPadding,
                               std::max(1, box.width() - 2 * TextPadding), std::max(1, box.height() - TextTopPadding));
            painter.save();
            painter.setClipRect(QRectF(box), Qt::IntersectClip);
            painter.drawText(inner, textFlags(item),
                             item.canGrow ? text : ReportTextFit::shown(item, text, int(inner.width())));
            painter.restore();
            break;
        }
        }
    }
    painter.restore();
}

void ReportRenderer::paintPage(QPainter &painter, int page) const
{
    // A page index outside the last pagination paints nothing.
    if (page < 0 || page >= m_pages.size())
        return;
    const ReportDesign &design = m_report.design;
    // The page header sits at the top of every page with row -1, so only its labels and lines
    // show.
    paintBand(painter, PlacedBand{BandKind::PageHeader, -1, 0, design.pageHeader.height, 0}, page);
    for (const PlacedBand &placed : m_pages.at(page).bands)
        paintBand(painter, placed, page);
    // The footer's top uses the same formula as the body's bottom in paginate, so the footer
    // begins where the body ends.
    const int footerTop = std::max(design.pageHeader.height + 1440, int(m_printable.height()) - design.pageFooter.height);
    paintBand(painter, PlacedBand{BandKind::PageFooter, -1, footerTop, design.pageFooter.height, 0}, page);
}

int ReportRenderer::print(QPagedPaintDevice &device)
{
    // The page layout is set first, so the device's size reflects the design's margins and
    // orientation when it is measured.
    QPageLayout layout = pageLayout(m_report.design, device.pageLayout().pageSize());
    device.setPageLayout(layout);
    // The device's pixels per twip on each axis; the device's size divided by them gives the
    // printable area in twips. For example, 4800 pixels at 600 dpi is 4800 / (600 / 1440) = 11520
    // twips.
    const double scale = device.logicalDpiX() / TwipsPerInch;
    const double scaleY = device.logicalDpiY() / TwipsPerInch;
    paginate(QSizeF(device.width() / scale, device.height() / scaleY));

    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int page = 0; page < pageCount(); ++page) {
        // Each page after the first needs a new device page; the painter starts on the first one.
        if (page > 0)
            device.newPage();
        painter.save();
        painter.scale(scale, scaleY);
        paintPage(painter, page);
        painter.restore();
    }
    painter.end();
    return pageCount();
}

QImage ReportRenderer::pageImage(int page, double dotsPerInch)
{
    // Uses pageLayout's default page size, since an image has no device to supply one.
    const QPageLayout layout = pageLayout(m_report.design);
    const QRectF full = layout.fullRectPoints();
    const QRectF paint = layout.paintRectPoints();
    const double pixelsPerPoint = dotsPerInch / 72.0;
    // The printable area is converted from points to twips, at 20 twips per point.
    paginate(QSizeF(paint.width() * 20.0, paint.height() * 20.0));

    // The image covers the whole sheet, margins included, and starts white. The translate below
    // moves painting to the printable rect.
    QImage image(QSize(int(std::lround(full.width() * pixelsPerPoint)), int(std::lround(full.height() * pixelsPerPoint))),
                 QImage::Format_RGB32);
    // Stores the resolution on the image: 96 dpi / 0.0254 is about 3780 dots per metre.
    image.setDotsPerMeterX(int(std::lround(dotsPerInch / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dotsPerInch / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(paint.left() * pixelsPerPoint, paint.top() * pixelsPerPoint);
    // Twips become pixels: at 144 dpi, 1440 twips are 144 pixels.
    painter.scale(dotsPerInch / TwipsPerInch, dotsPerInch / TwipsPerInch);
    paintPage(painter, page);
    painter.end();
    return image;
}
