#pragma once

#include "reports/reportdata.h"
#include "reports/reportdesign.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRect>
#include <QSizeF>

class QPagedPaintDevice;
class QPainter;

// A design bound to its rows: what the preview shows and prints.
struct Report {
    ReportDesign design;
    ReportData data;
    QDate today = QDate::currentDate();  // "%D"
};

enum class BandKind { PageHeader, GroupHeader, Detail, GroupFooter, PageFooter };

// A band as placed on a page. A band taller than a page is shown in parts:
// offset says how much of it earlier pages showed.
struct PlacedBand {
    BandKind kind = BandKind::Detail;
    int row = -1;   // the record it shows (-1 for the page bands)
    int top = 0;    // twips from the top of the printable area
    int height = 0; // the part shown on this page
    int offset = 0;
};

struct ReportPage {
    QList<PlacedBand> bands;
};

// An item of a band as it prints for one record, after growing.
struct ItemPlacement {
    const ReportItem *item = nullptr;
    QRect rect;  // twips within the band; for a line, the line's box
    QString text;
};

// Lays a report out on pages and paints them with QPainter. Everything is
// worked in twips; a device is painted through one scale transform, so a PDF
// keeps its text as text and a printer prints at its own resolution.
//
// A text box that can grow wraps its text and grows downwards, pushing the
// items below it down and stretching the lines and boxes that reach past
// it, so the band grows too. A band moves whole to the next page when it
// does not fit; only a band taller than a page is split.
class ReportRenderer {
public:
    explicit ReportRenderer(const Report &report);

    const Report &report() const { return m_report; }

    // The page layout the design asks for on paper of the given size.
    static QPageLayout pageLayout(const ReportDesign &design, const QPageSize &pageSize = QPageSize(QPageSize::A4));

    // Lays the report out for a printable area of this size (twips).
    void paginate(const QSizeF &printableTwips);
    const QList<ReportPage> &pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }

    // Sets the device's orientation and margins (keeping its paper), lays the
    // report out and paints every page. Returns the number of pages.
    int print(QPagedPaintDevice &device);

    // Paints one page (0-based): the painter's origin is the top-left of the
    // printable area and its unit is the twip.
    void paintPage(QPainter &painter, int page) const;

    // One whole sheet (margins included) as an image, laid out for the
    // design's page layout on A4; for previews in tests.
    QImage pageImage(int page, double dotsPerInch);

    // The items of a band for one record, grown to their text, and the
    // band's height after growing.
    QList<ItemPlacement> placeItems(const ReportBand &band, int row, int *height = nullptr) const;

    // A label's caption with "%D", "%p" and "%P" expanded.
    QString expandTokens(const QString &caption, int page) const;

    static constexpr int TextPadding = 30;  // twips inside a box's left and right edges

private:
    const ReportBand &band(BandKind kind) const;
    QString boundText(const ReportItem &item, int row) const;
    void paintBand(QPainter &painter, const PlacedBand &placed, int page) const;

    Report m_report;
    ReportDesign m_designed;  // the design as given, before its columns are fitted to a page
    QList<ReportPage> m_pages;
    QSizeF m_printable;
};
