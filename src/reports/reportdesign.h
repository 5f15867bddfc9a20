#pragma once

#include <QColor>
#include <QList>
#include <QString>

// A report design as data: bands (page header, group header, detail, group
// footer, page footer) holding labels, bound text boxes, lines and filled
// boxes at fixed places in twips. The renderer lays it out over the rows of a
// ReportData; the designs of the program are built in reportdesigns.cpp.

enum class ItemKind { Label, TextBox, Line, Box };

struct ReportItem {
    ItemKind kind = ItemKind::Label;
    // Place within the band, twips. A line runs from (left, top) to
    // (left + width, top + height).
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    QString caption;    // a label's text; "%D", "%p" and "%P" are expanded
    QString dataField;  // a text box's column
    Qt::Alignment alignment = Qt::AlignLeft;
    bool canGrow = false;  // a text box that wraps and grows with its text
    bool visible = true;
    QColor colour = Qt::black;  // text, line or fill
    int lineWidth = 15;          // twips
    double pointSize = 9;
    bool bold = false;

    int right() const { return left + width; }
    int bottom() const { return top + height; }

    static ReportItem label(int left, int top, int width, int height, const QString &caption = {});
    static ReportItem textBox(int left, int top, int width, int height, const QString &dataField = {});
    static ReportItem line(int x1, int y1, int x2, int y2);
    static ReportItem box(int left, int top, int width, int height, const QColor &fill);
};

struct ReportBand {
    QString name;
    int height = 0;
    bool forceNewPage = false;  // a page break before each occurrence but the first on a page
    QList<ReportItem> items;

    bool isEmpty() const { return height == 0 && items.isEmpty(); }
    // The control at a 1-based position in band order; nullptr when out of range.
    ReportItem *control(int position);
    const ReportItem *control(int position) const;
    // The n-th (0-based) item of a kind in band order; nullptr when there is none.
    ReportItem *nth(ItemKind kind, int n);
    int count(ItemKind kind) const;
};

enum class ReportOrientation { Portrait = 1, Landscape = 2 };

struct ReportDesign {
    QString name;     // rptKivCard ...
    QString caption;  // the preview window's title
    ReportBand pageHeader;
    ReportBand groupHeader;  // used when groupField is set
    ReportBand detail;
    ReportBand groupFooter;
    ReportBand pageFooter;
    // The column whose change of value starts a group; empty: no grouping.
    QString groupField;
    ReportOrientation orientation = ReportOrientation::Portrait;
    int margin = 720;  // twips on every side of the page
    // The page header's headings over the detail's boxes form a table whose
    // columns are set to what they hold (ReportTextFit::fitColumns).
    bool fitColumns = false;

    bool grouped() const { return !groupField.isEmpty(); }
};
