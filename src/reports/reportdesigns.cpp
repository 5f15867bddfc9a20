/*
 * Builds the program's fixed report designs in twips from four small helpers: a one-row label, a
 * 12 pt bold title, a bold heading and a one-row unbound text box. Each builder appends controls
 * band by band in a fixed order, and that order is what fixes their 1-based positions. kivCard
 * draws one T-shaped card per detail band. allByDay is a five-column listing whose columns are
 * refitted at pagination. userDesign makes the four builder layouts from one set of
 * landscape/portrait choices. Every call returns a new design by value.
 */
#include "reports/reportdesigns.h"

namespace ReportDesigns {

namespace {

// RowHeight is the height of one text row. RowStep is the pitch between stacked rows, which leaves
// a gap of 288 - 255 = 33 twips between them.
constexpr int RowHeight = 255;
constexpr int RowStep = 288;
const QColor ShadowGrey(0x80, 0x80, 0x80);

// A label one row high with a chosen alignment. Shadow boxes and titles use other helpers.
ReportItem label(int left, int top, int width, const QString &caption = {}, Qt::Alignment alignment = Qt::AlignLeft)
{
    ReportItem item = ReportItem::label(left, top, width, RowHeight, caption);
    item.alignment = alignment;
    return item;
}

ReportItem title(int left, int top, int width)
{
    ReportItem item = ReportItem::label(left, top, width, 360);
    item.pointSize = 12;
    item.bold = true;
    return item;
}

ReportItem heading(int left, int top, int width)
{
    ReportItem item = label(left, top, width);
    item.bold = true;
    return item;
}

ReportItem box(int left, int top, int width) { return ReportItem::textBox(left, top, width, RowHeight); }

}  // namespace

// Maps the heading labels to heading numbers: the label at position 37 + i shows heading
// headings[i]. For example index 7 holds 2, so the label at position 44 shows h2. The list is
// built once and has 23 entries, one per label.
const QList<int> &kivCardLabelHeadings()
{
    static const QList<int> headings{0, 1, 7, 8, 9, 10, 11, 2, 3, 4, 12, 13, 14, 15, 16,
                                     17, 18, 19, 20, 21, 22, 23, 24};
    return headings;
}

ReportDesign kivCard()
{
    ReportDesign design;
    design.name = KivCardName;
    design.caption = QStringLiteral("KivCard");

    design.pageHeader.name = QStringLiteral("Section2");
    design.pageHeader.height = 528;
    // The header's positions are 1: the date, 2: the title (its caption left empty here), 3: the
    // page counter.
    design.pageHeader.items = {label(6480, 144, 2295, QStringLiteral("%D"), Qt::AlignRight), title(144, 72, 3744),
                               label(4320, 144, 1008, QStringLiteral("%p of %P"))};
    design.pageFooter.name = QStringLiteral("Section3");
    design.pageFooter.height = 390;

    ReportBand &detail = design.detail;
    detail.name = QStringLiteral("Section1");
    // The detail band is 9360 twips, which is 6.5 inches, for a single card.
    detail.height = 9360;
    QList<ReportItem> &items = detail.items;
    // The top bar of the T.
    items << ReportItem::line(144, 144, 8784, 144) << ReportItem::line(144, 144, 144, 2448)
          << ReportItem::line(8784, 144, 8784, 2448) << ReportItem::line(144, 2448, 2304, 2448)
          << ReportItem::line(6624, 2448, 8784, 2448);
    // Text boxes for report columns 0..22.
    items << box(1584, 288, 864) << box(1584, 576, 864);
    // The tops run 864, 1152, 1440, 1728, 2016. The last box ends at 2271, inside the bar whose
    // bottom line is at 2448.
    for (int row = 0; row < 5; ++row)
        items << box(1584, 864 + row * RowStep, 2880);
    items << box(3744, 288, 864) << box(3744, 576, 864) << box(5904, 288, 2736);
    for (int row = 0; row < 5; ++row)
        items << box(5904, 864 + row * RowStep, 2730);
    // Eight rows start at the bar's bottom line: tops 2448 to 2448 + 7 * 288 = 4464. The last one
    // ends at 4719, above the memo's top at 4896.
    for (int row = 0; row < 8; ++row)
        items << box(3744, 2448 + row * RowStep, 2730);
    // The stem.
    items << ReportItem::line(2304, 2448, 2304, 7920) << ReportItem::line(6624, 2448, 6624, 7920)
          << ReportItem::line(2304, 7920, 6624, 7920);
    // The memo, which grows with its text.
    ReportItem memo = ReportItem::textBox(2448, 4896, 3465, 2880);
    memo.canGrow = true;
    items << memo;
    // Shadows right of and under the top bar's right part and the stem.
    constexpr int Shadow = 135;
    // Each shadow is offset by 135 twips. The first runs down the bar's right edge from 279 to
    // 2583. The second lies under the right part of the bar, from 6759 to 8919. Items paint in
    // band order, so these are drawn after the lines and boxes listed before them.
    items << ReportItem::box(8784, 144 + Shadow, Shadow, 2448 - 144, ShadowGrey)
          << ReportItem::box(6624 + Shadow, 2448, 8784 - 6624, Shadow, ShadowGrey)
          << ReportItem::box(6624, 2448 + Shadow, Shadow, 7920 - 2448, ShadowGrey)
          << ReportItem::box(2304 + Shadow, 7920, 6624 - 2304, Shadow, ShadowGrey);
    // Heading labels, positions 37..59: h0, h1, h7..h11, h2, h3, h4, h12..h24.
    items << label(288, 288, 1140) << label(288, 576, 1140);
    // The label columns sit left of their text boxes: 288 before 1584, 2736 before 3744, 4608
    // before 5904, and 2448 before the stem's boxes at 3744.
    for (int row = 0; row < 5; ++row)
        items << label(288, 864 + row * RowStep, 1140);
    items << label(2736, 288, 855) << label(2736, 576, 855) << label(4608, 288, 1155);
    for (int row = 0; row < 5; ++row)
        items << label(4608, 864 + row * RowStep, 1155);
    for (int row = 0; row < 8; ++row)
        items << label(2448, 2448 + row * RowStep, 1140);
    // A rule across the card near its foot, then the fixed "Notes:" label. That label ends at 8784
    // + 255 = 9039, within the 9360 band.
    items << ReportItem::line(144, 8640, 8784, 8640) << label(144, 8784, 1140, QStringLiteral("Notes:"));
    // Kiv_Ref, under the panel.
    items << box(5904, 567, 1466);
    return design;
}

ReportDesign allByDay()
{
    ReportDesign design;
    design.name = AllByDayName;
    design.caption = QStringLiteral("Report All Records for the Day");
    design.fitColumns = true;
    // Column n spans lefts[n] to lefts[n] + widths[n], and each column ends where the next begins:
    // 144 + 1440 = 1584, and so on up to 6912 + 1728 = 8640, the end of the header's rule.
    static const int lefts[] = {144, 1584, 3312, 5184, 6912};
    static const int widths[] = {1440, 1728, 1872, 1728, 1728};

    design.pageHeader.name = QStringLiteral("Section2");
    design.pageHeader.height = 1275;
    design.pageHeader.items = {label(5760, 144, 2880, QStringLiteral("%D"), Qt::AlignRight),
                               ReportItem::line(144, 1152, 8640, 1152), title(144, 144, 4176)};
    // The headings take header positions 4..8, after the date, the rule and the title, in the same
    // column order as the detail's boxes.
    for (int column = 0; column < 5; ++column)
        design.pageHeader.items << heading(lefts[column], 720, widths[column]);

    design.detail.name = QStringLiteral("Section1");
    design.detail.height = 600;
    for (int column = 0; column < 5; ++column)
        design.detail.items << box(lefts[column], 144, widths[column]);

    design.pageFooter.name = QStringLiteral("Section3");
    design.pageFooter.height = 435;
    design.pageFooter.items = {ReportItem::line(144, 0, 8640, 0), label(144, 100, 2880, QStringLiteral("Standard Report")),
                               label(3888, 100, 1440, QStringLiteral("%p of %P"))};
    return design;
}

namespace {

// Builds the report builder's layouts. Landscape has seven columns at a 1872-twip pitch, so the
// last heading spans 11232..12960, ending at the rule's width. The grouped forms add a group
// header and an empty group footer.
ReportDesign userDesign(bool landscape, bool grouped)
{
    ReportDesign design;
    const int columns = landscape ? 7 : 5;
    const int headerHeight = landscape ? 1245 : 1170;
    const int ruleY = landscape ? 1152 : 1008;
    const int headingY = landscape ? 720 : 576;
    const int width = landscape ? 12960 : 8928;
    design.orientation = landscape ? ReportOrientation::Landscape : ReportOrientation::Portrait;
    if (landscape)
        design.name = grouped ? QStringLiteral("rptUserLGroup") : QStringLiteral("rptUserL");
    else
        design.name = grouped ? QStringLiteral("rptUserPGroup") : QStringLiteral("rptUserP");
    design.caption = landscape ? QStringLiteral("Landscape Report") : QStringLiteral("Portrait Report");

    design.pageHeader.name = QStringLiteral("Section2");
    design.pageHeader.height = headerHeight;
    design.pageHeader.items = {label(landscape ? 9360 : 6192, 144, landscape ? 3450 : 2730, QStringLiteral("%D"),
                                     Qt::AlignRight),
                               title(0, 144, landscape ? 8640 : 6048), ReportItem::line(0, ruleY, width, ruleY)};
    // Index 1 is the title, the second entry of the list above.
    design.pageHeader.items[1].caption = QStringLiteral("System Name");
    for (int column = 0; column < columns; ++column)
        design.pageHeader.items << heading(column * 1872, headingY, 1728);

    design.detail.name = QStringLiteral("Section1");
    design.detail.height = landscape ? 615 : 570;
    for (int column = 0; column < columns; ++column)
        design.detail.items << ReportItem::textBox(column * 1872, 144, 1584, RowHeight);

    design.pageFooter.name = QStringLiteral("Section3");
    if (landscape) {
        design.pageFooter.height = 510;
        design.pageFooter.items = {label(0, 144, 2880, QStringLiteral("Usr Defined Report")),
                                   label(6192, 144, 1440, QStringLiteral("%p of %P")),
                                   ReportItem::line(0, 0, width, 0)};
    } else {
        design.pageFooter.height = 675;
        design.pageFooter.items = {label(4032, 288, 1440, QStringLiteral("%p of %P")),
                                   label(0, 288, 2880, QStringLiteral("User Defined Report")),
                                   ReportItem::line(0, 144, width, 144)};
    }

    // The group header's only control is an unbound bold box at the band's corner. The group
    // footer has a height but no items, so the renderer still reserves its 360 twips after each
    // group and paints nothing there.
    if (grouped) {
        design.groupHeader.name = QStringLiteral("section4");
        design.groupHeader.height = 360;
        design.groupHeader.forceNewPage = true;
        ReportItem value = ReportItem::textBox(0, 0, landscape ? 2880 : 2304, 330);
        value.bold = true;
        design.groupHeader.items = {value};
        design.groupFooter.name = QStringLiteral("GroupFooter");
        design.groupFooter.height = 360;
    }
    return design;
}

}  // namespace

// The landscape layout, with or without grouping.
ReportDesign userLandscape(bool grouped) { return userDesign(true, grouped); }

// The portrait layout, with or without grouping.
ReportDesign userPortrait(bool grouped) { return userDesign(false, grouped); }

}  // namespace ReportDesigns
