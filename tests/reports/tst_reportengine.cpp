// The report engine: bands laid out on pages, growing text, page tokens,
// groups with a page each, and real PDF output read back.
#include "support/testmain.h"
#include "reports/reportdesign.h"
#include "reports/reportfonts.h"
#include "reports/reportrenderer.h"
#include "reportsupport.h"

#include <QFontDatabase>
#include <QLocale>

#include <algorithm>
#include <QtTest>

namespace {

// A small design: a page header with the page tokens, a detail band of one
// text box and a growing box below a line, a footer.
ReportDesign sampleDesign(int detailHeight = 1440)
{
    // Sizes are in twips: a 720 header, a 400 footer and a detail band of detailHeight. The second
    // header label mixes a lone % with an unknown %x token.
    ReportDesign design;
    design.name = QStringLiteral("rptSample");
    design.caption = QStringLiteral("Sample");
    design.pageHeader.height = 720;
    design.pageHeader.items = {ReportItem::label(0, 100, 4000, 300, QStringLiteral("Page %p of %P")),
                               ReportItem::label(5000, 100, 3000, 300, QStringLiteral("50% off %x"))};
    design.detail.height = detailHeight;
    ReportItem name = ReportItem::textBox(0, 100, 4000, 300, QStringLiteral("Name"));
    ReportItem memo = ReportItem::textBox(0, 500, 3000, 300, QStringLiteral("Memo"));
    memo.canGrow = true;
    // Tests index placements by position: 0 is the name box, 1 a vertical line from 400 to 900, 2
    // the growing memo box at 500, and 3 a rule at 1000.
    design.detail.items = {name, ReportItem::line(3500, 400, 3500, 900), memo,
                           ReportItem::line(0, 1000, 8000, 1000)};
    design.pageFooter.height = 400;
    design.pageFooter.items = {ReportItem::label(0, 50, 3000, 300, QStringLiteral("Footer"))};
    return design;
}

// Each row is CardN with an empty memo, so no band grows unless a test fills a memo.
Report sampleReport(int rows, int detailHeight = 1440)
{
    Report report;
    report.design = sampleDesign(detailHeight);
    report.data.columns = {QStringLiteral("Name"), QStringLiteral("Memo")};
    for (int i = 1; i <= rows; ++i)
        report.data.rows.append({QStringLiteral("Card%1").arg(i), QString()});
    return report;
}

}  // namespace

class TestReportEngine : public QObject {
    Q_OBJECT

private slots:
    void fontIsArialOrMetricCompatible();
    void bandsFillPagesAndNeverSplit_data();
    void bandsFillPagesAndNeverSplit();
    void bandTallerThanPageIsSplit();
    void growingBoxPushesItemsDownAndStretchesLines();
    void groupsStartNewPages();
    void tokensExpandInLabelsOnly();
    void pdfCarriesTextAndPages();
};

void TestReportEngine::fontIsArialOrMetricCompatible()
{
    const QString family = ReportFonts::family();
    const QStringList families = QFontDatabase::families();
    if (families.contains(QStringLiteral("Arial")))
        QCOMPARE(family, QStringLiteral("Arial"));
    else
        QCOMPARE(family, QStringLiteral("Liberation Sans"));
    // A 9 point font is measured in twips: 9 × 20 twips per point gives a pixel size of 180.
    QCOMPARE(ReportFonts::twipFont(9).pixelSize(), 180);
}

void TestReportEngine::bandsFillPagesAndNeverSplit_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("detailHeight");
    QTest::addColumn<QList<int>>("perPage");
    // Body: 10000 - 720 - 400 = 8880 twips.
    QTest::newRow("three fit, seven rows") << 7 << 2960 << QList<int>{3, 3, 1};
    QTest::newRow("one twip too tall for three") << 7 << 2961 << QList<int>{2, 2, 2, 1};
    QTest::newRow("one row") << 1 << 1440 << QList<int>{1};
}

void TestReportEngine::bandsFillPagesAndNeverSplit()
{
    QFETCH(int, rows);
    QFETCH(int, detailHeight);
    QFETCH(QList<int>, perPage);
    ReportRenderer renderer(sampleReport(rows, detailHeight));
    renderer.paginate(QSizeF(9000, 10000));
    QCOMPARE(renderer.pageCount(), perPage.size());
    int row = 0;
    for (int page = 0; page < renderer.pageCount(); ++page) {
        const QList<PlacedBand> &bands = renderer.pages().at(page).bands;
        QCOMPARE(bands.size(), perPage.at(page));
        // The first band starts right under the 720-twip header, and each next one follows with no
        // gap.
        int top = 720;
        for (const PlacedBand &band : bands) {
            QCOMPARE(band.row, row++);
            QCOMPARE(band.top, top);
            QCOMPARE(band.height, detailHeight);  // whole, never a part
            QCOMPARE(band.offset, 0);
            // No band reaches into the 400-twip footer.
            QVERIFY(band.top + band.height <= 10000 - 400);
            top += detailHeight;
        }
    }
}

void TestReportEngine::bandTallerThanPageIsSplit()
{
    // A band of 20000 twips on a body of 8880: three parts, in order.
    ReportRenderer renderer(sampleReport(2, 20000));
    renderer.paginate(QSizeF(9000, 10000));
    // Each of the two rows takes three pages, in parts of 8880, 8880 and 2240 twips, so there are
    // six pages in all. Only row 0's offsets are collected.
    QCOMPARE(renderer.pageCount(), 6);
    QList<int> offsets;
    for (const ReportPage &page : renderer.pages())
        for (const PlacedBand &band : page.bands)
            if (band.row == 0)
                offsets << band.offset;
    QCOMPARE(offsets, (QList<int>{0, 8880, 17760}));
}

void TestReportEngine::growingBoxPushesItemsDownAndStretchesLines()
{
    Report report = sampleReport(2);
    QString memo;
    for (int i = 0; i < 40; ++i)
        memo += QStringLiteral("word%1 ").arg(i);
    report.data.rows[1][1] = memo;
    const ReportRenderer renderer(report);

    int shortHeight = 0;
    // placeItems returns the placements of one row's band and writes the band's height through the
    // pointer. Row 0 has an empty memo, so nothing moves.
    const QList<ItemPlacement> still = renderer.placeItems(report.design.detail, 0, &shortHeight);
    QCOMPARE(shortHeight, 1440);
    QCOMPARE(still.at(3).rect.top(), 1000);

    int grownHeight = 0;
    const QList<ItemPlacement> grown = renderer.placeItems(report.design.detail, 1, &grownHeight);
    const int growth = grown.at(2).rect.height() - 300;
    QVERIFY2(growth > 600, qPrintable(QString::number(growth)));  // forty words wrap onto several lines
    QCOMPARE(grownHeight, 1440 + growth);
    QCOMPARE(grown.at(0).rect, still.at(0).rect);                  // above: unchanged
    // The line from 400 to 900 spans the memo's top at 500, so its 500-twip height grows by the
    // same amount.
    QCOMPARE(grown.at(1).rect.height(), 500 + growth);              // the line reaching past it: stretched
    QCOMPARE(grown.at(3).rect.top(), 1000 + growth);                // below: pushed down

    // The wrapped text is all there.
    const QFontMetricsF metrics(ReportFonts::twipFont(9));
    // The box width less padding on both sides, with a practically unbounded height, gives the
    // height the whole wrapped memo needs.
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, 3000 - 2 * ReportRenderer::TextPadding, 1e9),
                                               Qt::TextWordWrap, memo);
    QVERIFY(grown.at(2).rect.height() >= needed.height());
}

void TestReportEngine::groupsStartNewPages()
{
    // The rows are grouped by Name on a 14000-twip page: Alpha has 2 rows, Beta 1 and Gamma 3.
    // forceNewPage puts each group on its own page between its header and footer.
    Report report = sampleReport(0);
    report.design.groupField = QStringLiteral("Name");
    report.design.groupHeader.height = 360;
    report.design.groupHeader.forceNewPage = true;
    report.design.groupHeader.items = {ReportItem::textBox(0, 0, 3000, 300, QStringLiteral("Name"))};
    report.design.groupFooter.height = 360;
    for (const char *name : {"Alpha", "Alpha", "Beta", "Gamma", "Gamma", "Gamma"})
        report.data.rows.append({QString::fromLatin1(name), QString()});
    ReportRenderer renderer(report);
    renderer.paginate(QSizeF(9000, 14000));
    QCOMPARE(renderer.pageCount(), 3);
    const QList<int> details{2, 1, 3};
    for (int page = 0; page < 3; ++page) {
        const QList<PlacedBand> &bands = renderer.pages().at(page).bands;
        QCOMPARE(bands.first().kind, BandKind::GroupHeader);
        QCOMPARE(bands.last().kind, BandKind::GroupFooter);
        QCOMPARE(std::count_if(bands.begin(), bands.end(), [](const PlacedBand &b) { return b.kind == BandKind::Detail; }),
                 details.at(page));
    }
}

void TestReportEngine::tokensExpandInLabelsOnly()
{
    Report report = sampleReport(7, 2960);
    report.today = QDate(2008, 3, 15);
    report.data.rows[0][0] = QStringLiteral("100% %p %P");
    ReportRenderer renderer(report);
    renderer.paginate(QSizeF(9000, 10000));
    // %p is the one-based number of the page index passed, so index 1 gives 2. %P is the total of
    // 3 pages that paginate found for seven rows of 2960.
    QCOMPARE(renderer.expandTokens(QStringLiteral("%p of %P"), 1), QStringLiteral("2 of 3"));
    // %D is report.today in the system locale's long date format.
    QCOMPARE(renderer.expandTokens(QStringLiteral("%D"), 0), QLocale::system().toString(QDate(2008, 3, 15), QLocale::LongFormat));
    // An unknown token and a trailing % are left as they stand.
    QCOMPARE(renderer.expandTokens(QStringLiteral("50% off %x %"), 0), QStringLiteral("50% off %x %"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tokens.pdf"));
    saveReportAsPdf(report, path);
    const QString text = Pdf::text(path);
    QVERIFY(text.contains(QStringLiteral("100% %p %P")));  // data is printed as it stands
    QVERIFY(text.contains(QStringLiteral("50% off %x")));
}

void TestReportEngine::pdfCarriesTextAndPages()
{
    Report report = sampleReport(7, 2960);
    // Accented letters must come back from the text layer as whole words.
    report.data.rows[2][0] = QStringLiteral("Zoë Ångström");
    report.data.rows[2][1] = QStringLiteral("Ünïcode memo");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.pdf"));
    // saveReportAsPdf returns the pages it printed, which must match the count read back from the
    // file. Seven rows of 2960 need more than one page.
    const int pages = saveReportAsPdf(report, path);
    QCOMPARE(Pdf::pageCount(path), pages);
    QVERIFY(pages >= 2);
    const QList<Pdf::Word> words = Pdf::words(path);
    // The footer on every page; the page numbers in the header.
    for (int page = 1; page <= pages; ++page) {
        QVERIFY(Pdf::word(words, QStringLiteral("Footer"), page));
        QVERIFY(Pdf::text(path, page).contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)));
    }
    QVERIFY(Pdf::word(words, QStringLiteral("Zoë")));
    QVERIFY(Pdf::word(words, QStringLiteral("Ångström")));
    QVERIFY(Pdf::word(words, QStringLiteral("Ünïcode")));
    // Card1 sits at the box's place: left 0 + padding, below the header.
    const auto first = Pdf::word(words, QStringLiteral("Card1"), 1);
    QVERIFY(first);
    // sheetPoints turns twips into PDF points. The word may sit within 2 points of the expected
    // left and within 4 of the expected top.
    QVERIFY(qAbs(first->box.left() - sheetPoints(ReportRenderer::TextPadding)) < 2.0);
    QVERIFY(qAbs(first->box.top() - sheetPoints(720 + 100 + 15)) < 4.0);
}

KIVCARDS_TEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
