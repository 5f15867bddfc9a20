// The day reports and the card report: the report query of every view, the
// headings, the T card and the listing rendered into real PDF files and
// images, re-analysed mode's panel column.
#include "support/testmain.h"
#include "board/cardselection.h"
#include "dayfixture.h"
#include "reports/dayreports.h"
#include "reports/qtprintdialogs.h"
#include "reports/reportdesigns.h"
#include "reports/reportquery.h"
#include "reportsupport.h"

#include <QImage>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QMainWindow>

#include <algorithm>
#include <QtTest>

namespace {

// Collects each row's Kiv3 value in row order, so comparing the lists checks which cards were
// chosen and also their order.
QStringList kiv3Of(const ReportData &data)
{
    QStringList values;
    for (int row = 0; row < data.rows.size(); ++row)
        values << data.value(row, QStringLiteral("Kiv3"));
    return values;
}

// Runs the day report as the board would. It builds a selection from the session settings and the
// document for DayFixture::Day, and gets the bound SQL ReportQuery makes from it with the
// document's ignorePanel1. It then runs that SQL and reads the rows into ReportData. Settings and
// views must be set before the call, because the selection is built fresh each time.
ReportData dayRows(DayFixture &fixture)
{
    const CardSelection selection(SelectionView::forBoard(fixture.session().settings, fixture.document(), DayFixture::Day));
    const BoundSql query = ReportQuery::dayReport(selection, fixture.document().options.ignorePanel1);
    QSqlQuery rows = fixture.project.db().exec(query.sql, query.values);
    return ReportData::fromQuery(rows);
}

// Is the pixel at a place on the sheet (twips from the page's top-left
// within the margins) drawn in something other than white?
bool inkAt(const QImage &image, double dpi, int xTwips, int yTwips)
{
    // A twip is 1/1440 inch, so at 144 dpi one pixel spans 10 twips. Adding 720 twips moves from
    // the margin to the sheet's edge: x 4000 becomes (4000 + 720) * 0.1, which is pixel 472.
    const double scale = dpi / 1440.0;
    const int x = int((xTwips + 720) * scale);
    const int y = int((yTwips + 720) * scale);
    // Looks at the 3 by 3 pixels around the place, so a thin line a pixel away from the computed
    // spot still counts. Any grey level below 200 counts as ink.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (qGray(image.pixel(x + dx, y + dy)) < 200)
                return true;
    return false;
}

}  // namespace

class TestDayReports : public QObject {
    Q_OBJECT

private slots:
    void reportQuerySelectsTheBoardsCards_data();
    void reportQuerySelectsTheBoardsCards();
    void reportColumnsInOrder();
    void reanalysedModeShowsTheValueAsPanel();
    void headingsFollowShowme();
    void kivCardPutsFieldsInTheirPlaces();
    void kivCardOutlineAndShadow();
    void kivCardDetailControlsInBandOrder();
    void cardsForTheDayOneCardPerPage();
    void listingColumns_data();
    void listingColumns();
    void cardReportTitleAndMissingPanel();
    void noCardsGivesNothing();
    void serverCopyPrintsAlike_data();
    void serverCopyPrintsAlike();
    void previewOverAModalWindowTakesInput();
};

void TestDayReports::reportQuerySelectsTheBoardsCards_data()
{
    QTest::addColumn<bool>("flip");
    QTest::addColumn<bool>("timeBanding");
    QTest::addColumn<bool>("useDate");
    QTest::addColumn<QString>("dateView");
    QTest::addColumn<QString>("period");
    QTest::addColumn<bool>("ignorePanel1");
    QTest::addColumn<QString>("customQry");
    QTest::addColumn<QStringList>("expected");

    // An empty string leaves a row's period view and custom query unset.
    const QString none;
    // Board mode: the panel join drops Orphan (panel 8 has no row); Gone is removed.
    QTest::newRow("C1 date only") << false << false << true << DateView::Equal << none << false << none
                                  << QStringList{"Dunn", "Brown", "Carter", "Acme"};
    QTest::newRow("C1 ignore panel 1") << false << false << true << DateView::Equal << none << true << none
                                       << QStringList{"Brown", "Carter", "Acme"};
    QTest::newRow("C1 date and prior") << false << false << true << DateView::AndPrior << none << false << none
                                       << QStringList{"Dunn", "February", "Brown", "Carter", "Earlier", "Acme"};
    QTest::newRow("B time banded: by start time") << false << true << true << DateView::Equal << none << false << none
                                                  << QStringList{"Dunn", "Carter", "Brown", "Acme"};
    QTest::newRow("C2 week (Mon 10 to Sun 16)") << false << false << true << DateView::Equal << PeriodView::Week << false
                                                << none << QStringList{"Dunn", "Brown", "Carter", "Tomorrow", "Acme", "Earlier"};
    QTest::newRow("C2 quarter, dates off") << false << false << false << DateView::Equal << PeriodView::Quarter << false
                                           << none
                                           << QStringList{"Dunn", "Brown", "Carter", "Tomorrow", "February", "Acme", "Earlier"};
    // The custom text starts with a comma. The expected order is not plain descending Kiv3, since
    // Dunn stands before Tomorrow.
    QTest::newRow("C3 every date, custom sort") << false << false << false << DateView::Equal << none << false
                                                << QStringLiteral(", tblKivCards.Kiv3 DESC")
                                                << QStringList{"Dunn", "Tomorrow", "February", "Carter", "Brown", "Earlier", "Acme"};
    // Re-analysed by Kiv4: no panel join, so Orphan shows; ordered by the value.
    QTest::newRow("A1 time banded") << true << true << true << DateView::Equal << none << false << none
                                    << QStringList{"Dunn", "Brown", "Carter", "Acme", "Orphan"};
    QTest::newRow("A1 time banded, ignore panel 1") << true << true << true << DateView::Equal << none << true << none
                                                    << QStringList{"Brown", "Carter", "Acme", "Orphan"};
    QTest::newRow("A2 date only") << true << false << true << DateView::Equal << none << false << none
                                  << QStringList{"Brown", "Dunn", "Acme", "Carter", "Orphan"};
    QTest::newRow("A3 week") << true << false << true << DateView::Equal << PeriodView::Week << false << none
                             << QStringList{"Brown", "Dunn", "Earlier", "Acme", "Carter", "Orphan"};
    QTest::newRow("A4 every date") << true << false << false << DateView::Equal << none << false << none
                                   << QStringList{"Brown", "Dunn", "Earlier", "Acme", "Carter", "Orphan", "February"};
}

void TestDayReports::reportQuerySelectsTheBoardsCards()
{
    QFETCH(bool, flip);
    QFETCH(bool, timeBanding);
    QFETCH(bool, useDate);
    QFETCH(QString, dateView);
    QFETCH(QString, period);
    QFETCH(bool, ignorePanel1);
    QFETCH(QString, customQry);
    QFETCH(QStringList, expected);

    DayFixture fixture;
    ProjectSettings &settings = fixture.session().settings;
    BoardDocument &document = fixture.document();
    if (flip)
        fixture.reanalyseByJob();
    settings.timeBanding = timeBanding;
    settings.useDate = useDate;
    document.setDateView(dateView);
    document.setPeriodView(period);
    document.options.ignorePanel1 = ignorePanel1;
    // useCustomQry is on only when the row has custom text, so every other row runs with it off.
    settings.useCustomQry = !customQry.isEmpty();
    settings.customQry = customQry;
    QCOMPARE(kiv3Of(dayRows(fixture)), expected);
}

void TestDayReports::reportColumnsInOrder()
{
    DayFixture fixture;
    fixture.session().settings.useDate = true;
    const ReportData data = dayRows(fixture);
    // The 10 named columns, Kiv8 to Kiv20 (13 of them) and the last three make 26. That total must
    // equal ReportQuery::ColumnCount.
    QCOMPARE(data.columns.size(), ReportQuery::ColumnCount);
    QStringList expected{"Kiv_Start", "Kiv_End", "Kiv3", "Kiv4", "Kiv5", "Kiv6", "Kiv7", "Start_Time", "End_Time",
                         "Display_name"};
    for (int n = 8; n <= 20; ++n)
        expected << QStringLiteral("Kiv%1").arg(n);
    expected << "Kiv_memo" << "Kiv_Ref" << "Owning_Panel";
    QCOMPARE(data.columns, expected);
    // With dates on and the default views, the order is Dunn, Brown, Carter, Acme, as in the "C1
    // date only" row, so Acme is the last row.
    const int acme = data.rows.size() - 1;
    QCOMPARE(data.value(acme, QStringLiteral("Display_name")), QStringLiteral("Jones"));
    QCOMPARE(data.value(acme, QStringLiteral("Kiv_Ref")), QString::number(fixture.acme));
}

void TestDayReports::reanalysedModeShowsTheValueAsPanel()
{
    DayFixture fixture;
    fixture.session().settings.useDate = true;
    fixture.reanalyseByJob();
    const ReportData data = dayRows(fixture);
    // Here the column at ReportQuery::PanelColumn is named flipfield and holds the re-analysed
    // value. Owning_Panel holds that value's rank.
    QCOMPARE(data.columns.at(ReportQuery::PanelColumn), QStringLiteral("flipfield"));
    // Rows follow the "A2 date only" order: Brown, Dunn, Acme, Carter, Orphan. So row 0 is Brown
    // with Alarm at rank 1, and row 2 is Acme with Boiler at rank 2.
    QCOMPARE(data.value(0, QStringLiteral("flipfield")), QStringLiteral("Alarm"));
    QCOMPARE(data.value(0, QStringLiteral("Owning_Panel")), QStringLiteral("1"));  // the rank
    QCOMPARE(data.value(2, QStringLiteral("flipfield")), QStringLiteral("Boiler"));
    QCOMPARE(data.value(2, QStringLiteral("Owning_Panel")), QStringLiteral("2"));

    // The listing shows the value in the panel column, headed as Owning_Panel.
    const auto report = DayReports(fixture.project.db(), fixture.session(), fixture.document()).listingForTheDay(DayFixture::Day, "Board");
    QVERIFY(report);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flip.pdf"));
    saveReportAsPdf(*report, path);
    const QStringList lines = Pdf::text(path).split(QLatin1Char('\n'));
    // Returns the first text line of the PDF that holds the word, with whitespace runs collapsed.
    // If no line holds it, the result is an empty string and the checks below fail.
    auto lineWith = [&](const QString &word) {
        for (const QString &line : lines)
            if (line.contains(word))
                return line.simplified();
        return QString();
    };
    QVERIFY(lineWith(QStringLiteral("Engineer")).startsWith(QStringLiteral("Engineer Client Job")));
    QCOMPARE(lineWith(QStringLiteral("Brown")), QStringLiteral("Alarm Brown Alarm York"));
    QCOMPARE(lineWith(QStringLiteral("Orphan")), QStringLiteral("Boiler Orphan Boiler"));
}

void TestDayReports::headingsFollowShowme()
{
    DayFixture fixture;
    // A set heading replaces the column name, as Start at 0 and Engineer at 4 show. Elsewhere the
    // plain name stands, as Kiv_End at 1 and Kiv20 at 24 show.
    const QStringList headings = ReportHeadings::load(fixture.project.db());
    QCOMPARE(headings.size(), 25);
    QCOMPARE(headings.at(0), QStringLiteral("Start"));
    QCOMPARE(headings.at(1), QStringLiteral("Kiv_End"));
    QCOMPARE(headings.at(4), QStringLiteral("Engineer"));
    QCOMPARE(headings.at(7), QStringLiteral("Client"));
    QCOMPARE(headings.at(9), QStringLiteral("Kiv5"));  // "Town" has Showme off
    QCOMPARE(headings.at(24), QStringLiteral("Kiv20"));
}

void TestDayReports::kivCardDetailControlsInBandOrder()
{
    // Placeholder names h0..h24 and c0..c25 make each slot visible in the design. There is one
    // column more than the card binds.
    QStringList headings, columns;
    for (int i = 0; i < 25; ++i)
        headings << QStringLiteral("h%1").arg(i);
    for (int i = 0; i < 26; ++i)
        columns << QStringLiteral("c%1").arg(i);
    const ReportDesign design = DayReports::bindKivCard(headings, columns, QStringLiteral("Title"));
    const QList<ReportItem> &items = design.detail.items;
    // 5 + 23 + 3 + 1 + 4 + 23 + 3 makes the 62 items.
    QCOMPARE(items.size(), 62);

    // Kinds in band order: 5 lines, 23 boxes, 3 lines, the memo, 4 shadows,
    // 23 heading labels, a line, "Notes:", the Kiv_Ref box.
    QString kinds;
    for (const ReportItem &item : items)
        kinds += QLatin1Char("LTlB"[int(item.kind)]);
    QCOMPARE(kinds, QString(5, 'l') + QString(23, 'T') + QString(3, 'l') + QStringLiteral("T") + QString(4, 'B')
                        + QString(23, 'L') + QStringLiteral("lLT"));

    // The n-th text box met shows the n-th report column.
    QStringList bound;
    for (const ReportItem &item : items)
        if (item.kind == ItemKind::TextBox)
            bound << item.dataField;
    // The 23 field boxes, the memo and the Kiv_Ref box make 25 text boxes, bound to c0..c24 in
    // turn. c25 stays unbound.
    QCOMPARE(bound, columns.mid(0, 25));

    // Positions 37..59 carry the headings in the card's order.
    QStringList captions;
    // The first 36 items are the lines, boxes, memo and shadows. So the 1-based positions 37 to 59
    // are the 23 labels, read through items.at(position - 1).
    for (int position = 37; position <= 59; ++position)
        captions << items.at(position - 1).caption;
    // The card puts h7 to h11 before h2 to h4 and leaves out h5 and h6, giving 2 + 5 + 3 + 13 = 23
    // captions.
    QStringList expected{"h0", "h1", "h7", "h8", "h9", "h10", "h11", "h2", "h3", "h4"};
    for (int i = 12; i <= 24; ++i)
        expected << QStringLiteral("h%1").arg(i);
    QCOMPARE(captions, expected);
    // Index 60 is the 61st item: the label between the last rule and the Kiv_Ref box.
    QCOMPARE(items.at(60).caption, QStringLiteral("Notes:"));
}

void TestDayReports::kivCardPutsFieldsInTheirPlaces()
{
    DayFixture fixture;
    const auto report = DayReports(fixture.project.db(), fixture.session(), fixture.document()).cardReport(qint32(fixture.acme), "Works Board");
    QVERIFY(report);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.pdf"));
    // Acme's card fits on one page.
    QCOMPARE(saveReportAsPdf(*report, path), 1);
    const QList<Pdf::Word> words = Pdf::words(path);

    // (word, left, top) in twips within the detail band, which starts below
    // the 528-twip page header.
    const struct {
        const char *text;
        int left;
        int top;
    } places[] = {
        {"Start", 288, 288},   {"Client", 288, 864},   {"Acme", 1584, 864},   {"Job", 288, 1152},
        {"Boiler", 1584, 1152}, {"Kiv5", 288, 1440},   {"Leeds", 1584, 1440}, {"Left5", 1584, 2016},
        {"From", 2736, 288},   {"09:00:00", 3744, 288}, {"To", 2736, 576},     {"10:00:00", 3744, 576},
        {"Engineer", 4608, 288}, {"Jones", 5904, 288},  {"Kiv8", 4608, 864},   {"Right1", 5904, 864},
        {"Right5", 5904, 2016}, {"Kiv13", 2448, 2448}, {"Stem1", 3744, 2448}, {"Kiv20", 2448, 4464},
        {"Stem8", 3744, 4464}, {"Bring", 2448, 4896},  {"Notes:", 144, 8784},
    };
    for (const auto &place : places) {
        const auto word = Pdf::word(words, QString::fromUtf8(place.text));
        QVERIFY2(word, place.text);
        // The expected place is in points. Across, it is the twip place plus the renderer's text
        // padding. Down, it is 528 for the header, plus the place, plus 15 twips. Both go through
        // sheetPoints. A word may be 2 points off across and 4 points off down.
        const double left = sheetPoints(place.left + ReportRenderer::TextPadding);
        const double top = sheetPoints(528 + place.top + 15);
        QVERIFY2(qAbs(word->box.left() - left) < 2.0 && qAbs(word->box.top() - top) < 4.0,
                 qPrintable(QStringLiteral("%1 at %2,%3; expected %4,%5")
                                .arg(place.text).arg(word->box.left()).arg(word->box.top()).arg(left).arg(top)));
    }
    // Kiv_Ref under the panel, and the title with the card number.
    const bool refPlaced = std::any_of(words.begin(), words.end(), [&](const Pdf::Word &word) {
        return word.text == QString::number(fixture.acme)
               && qAbs(word.box.left() - sheetPoints(5904 + ReportRenderer::TextPadding)) < 2.0
               && qAbs(word.box.top() - sheetPoints(528 + 567 + 15)) < 4.0;
    });
    QVERIFY(refPlaced);
    // The title is the caption given, then " - #" and the card number. "1 of 1" is the page count.
    QVERIFY(Pdf::text(path).contains(QStringLiteral("Works Board - #%1").arg(fixture.acme)));
    QVERIFY(Pdf::text(path).contains(QStringLiteral("1 of 1")));
}

void TestDayReports::kivCardOutlineAndShadow()
{
    DayFixture fixture;
    auto report = DayReports(fixture.project.db(), fixture.session(), fixture.document()).cardReport(qint32(fixture.brown), "Board");
    QVERIFY(report);
    ReportRenderer renderer(*report);
    constexpr double Dpi = 144;
    // Renders page 0 straight to an image at 144 dpi, 10 twips a pixel, without writing a PDF.
    const QImage page = renderer.pageImage(0, Dpi);
    const int band = 528;
    // The top bar's edges, the stem's sides and foot, the notes rule.
    QVERIFY(inkAt(page, Dpi, 4000, band + 144));
    QVERIFY(inkAt(page, Dpi, 144, band + 1300));
    QVERIFY(inkAt(page, Dpi, 8784, band + 1300));
    QVERIFY(inkAt(page, Dpi, 1000, band + 2448));
    QVERIFY(inkAt(page, Dpi, 2304, band + 6000));
    QVERIFY(inkAt(page, Dpi, 6624, band + 6000));
    QVERIFY(inkAt(page, Dpi, 4000, band + 7920));
    QVERIFY(inkAt(page, Dpi, 4000, band + 8640));
    // Inside the stem, left of it below the bar, and between bar and stem: paper.
    QVERIFY(!inkAt(page, Dpi, 1000, band + 5000));
    QVERIFY(!inkAt(page, Dpi, 7500, band + 5000));
    // The shadow: grey, right of the bar and under the stem.
    auto grey = [&](int x, int y) {
        const QRgb pixel = page.pixel(int((x + 720) * Dpi / 1440), int((y + 720) * Dpi / 1440));
        return qAbs(qGray(pixel) - 0x80) < 12;
    };
    // Each shadow point lies 67 twips beyond an edge found inked above: the bar's right edge at
    // 8784, the stem's foot at 7920 and the stem's right side at 6624.
    QVERIFY(grey(8784 + 67, band + 1300));
    QVERIFY(grey(4000, band + 7920 + 67));
    QVERIFY(grey(6624 + 67, band + 5000));
}

void TestDayReports::cardsForTheDayOneCardPerPage()
{
    DayFixture fixture;
    fixture.session().settings.useDate = true;
    const auto report = DayReports(fixture.project.db(), fixture.session(), fixture.document()).cardsForTheDay(DayFixture::Day, "Works Board - 15/03/2008");
    QVERIFY(report);
    // Cards for the day use the same KivCard design as a single card, one card a page.
    QCOMPARE(report->design.name, ReportDesigns::KivCardName);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.pdf"));
    QCOMPARE(saveReportAsPdf(*report, path), 4);
    QCOMPARE(Pdf::pageCount(path), 4);
    // The four cards of the day come in the "C1 date only" order. Each page must show its own
    // card, its page count and the title given.
    const QStringList order{"Dunn", "Brown", "Carter", "Acme"};
    for (int page = 1; page <= 4; ++page) {
        const QString text = Pdf::text(path, page);
        QVERIFY(text.contains(order.at(page - 1)));
        QVERIFY(text.contains(QStringLiteral("%1 of 4").arg(page)));
        QVERIFY(text.contains(QStringLiteral("Works Board - 15/03/2008")));
    }
}

void TestDayReports::listingColumns_data()
{
    QTest::addColumn<bool>("timeBanding");
    QTest::addColumn<QString>("headingLine");
    QTest::addColumn<QString>("acmeLine");
    // With time banding off, Kiv5 and Kiv6 follow Job. With it on, From and To follow Engineer,
    // filled with the start and end times.
    QTest::newRow("time banding off") << false << QStringLiteral("Engineer Client Job Kiv5 Kiv6")
                                      << QStringLiteral("Jones Acme Boiler Leeds Urgent");
    QTest::newRow("time banding on") << true << QStringLiteral("Engineer From To Client Job")
                                     << QStringLiteral("Jones 09:00:00 10:00:00 Acme Boiler");
}

void TestDayReports::listingColumns()
{
    QFETCH(bool, timeBanding);
    QFETCH(QString, headingLine);
    QFETCH(QString, acmeLine);
    DayFixture fixture;
    fixture.session().settings.useDate = true;
    fixture.session().settings.timeBanding = timeBanding;
    const auto report = DayReports(fixture.project.db(), fixture.session(), fixture.document()).listingForTheDay(DayFixture::Day, "Works Board");
    QVERIFY(report);
    QCOMPARE(report->design.caption, QStringLiteral("Report All Records for the Day"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listing.pdf"));
    QCOMPARE(saveReportAsPdf(*report, path), 1);
    // Blank lines are dropped and whitespace is collapsed, so lines compare as single-spaced word
    // lists.
    QStringList lines;
    for (const QString &line : Pdf::text(path).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    QVERIFY2(lines.contains(headingLine), qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY2(lines.contains(acmeLine), qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(lines.contains(QStringLiteral("Standard Report 1 of 1")));
    // The columns stand at the heading's places.
    const QList<Pdf::Word> words = Pdf::words(path);
    // These are the left edges, in twips, of the first five columns, and they are the same in both
    // rows. Time banding changes which fields fill the columns, not where the columns stand. The
    // i-th Acme value must start at the i-th edge plus padding, within 2 points.
    const int lefts[] = {144, 1584, 3312, 5184, 6912};
    const QStringList acme = acmeLine.split(QLatin1Char(' '));
    for (int column = 0; column < 5; ++column) {
        const auto word = Pdf::word(words, acme.at(column));
        QVERIFY(word);
        QVERIFY(qAbs(word->box.left() - sheetPoints(lefts[column] + ReportRenderer::TextPadding)) < 2.0);
    }
}

void TestDayReports::cardReportTitleAndMissingPanel()
{
    DayFixture fixture;
    DayReports reports(fixture.project.db(), fixture.session(), fixture.document());
    // Any card by number, removed or not, of any date.
    const auto gone = reports.cardReport(qint32(fixture.gone), "Works Board");
    QVERIFY(gone);
    // Control 2 of the page header holds the title: the caption, " - #" and the card number.
    QCOMPARE(gone->design.pageHeader.control(2)->caption, QStringLiteral("Works Board - #%1").arg(fixture.gone));
    // The inner join with tblPanel drops a card whose panel has no row.
    QVERIFY(!reports.cardReport(qint32(fixture.orphan), "Works Board"));
    // An unknown card number also gives no report.
    QVERIFY(!reports.cardReport(999999, "Works Board"));
}

void TestDayReports::serverCopyPrintsAlike_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("timeBanding");
    QTest::addColumn<bool>("reanalysed");
    QTest::newRow("KivCards for the Day") << "cards" << false << false;
    QTest::newRow("Listing for the Day") << "listing" << false << false;
    QTest::newRow("Listing for the Day, time banded") << "listing" << true << false;
    QTest::newRow("Listing for the Day, re-analysed by job") << "listing" << false << true;
    QTest::newRow("one card") << "card" << false << false;
}

// The project file and its copy on the server print the same pages: the
// same words in the same places.
void TestDayReports::serverCopyPrintsAlike()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    QFETCH(QString, report);
    QFETCH(bool, timeBanding);
    QFETCH(bool, reanalysed);
    DayFixture fixture;
    fixture.session().settings.useDate = true;
    fixture.session().settings.timeBanding = timeBanding;
    if (reanalysed)
        fixture.reanalyseByJob();
    // The project file is copied to the test server and opened through its URI as a second
    // database.
    const ServerCopy copy(fixture.project.path());
    ProjectDatabase server(copy.uri());

    QTemporaryDir dir;
    // Prints the chosen report from the given database into the temporary folder and returns the
    // path. If no report comes back, nothing is written, and the QFile::exists check below fails.
    const auto print = [&](ProjectDatabase &db, const QString &name) {
        DayReports reports(db, fixture.session(), fixture.document());
        // "cards" and "listing" pick the day reports. Anything else prints Acme's card alone.
        const std::optional<Report> printed =
            report == QLatin1String("cards")     ? reports.cardsForTheDay(DayFixture::Day, "Works Board")
            : report == QLatin1String("listing") ? reports.listingForTheDay(DayFixture::Day, "Works Board")
                                                 : reports.cardReport(fixture.acme, "Works Board");
        const QString path = dir.filePath(name);
        if (printed)
            saveReportAsPdf(*printed, path);
        return path;
    };
    // Lists each word with its page and top-left point, rounded to a tenth of a point, so the two
    // prints compare word by word and place by place.
    const auto wordsOf = [](const QString &path) {
        QStringList placed;
        for (const Pdf::Word &word : Pdf::words(path))
            placed << QStringLiteral("%1 p%2 %3,%4")
                          .arg(word.text)
                          .arg(word.page)
                          .arg(word.box.left(), 0, 'f', 1)
                          .arg(word.box.top(), 0, 'f', 1);
        return placed;
    };
    const QString fromFile = print(fixture.project.db(), QStringLiteral("file.pdf"));
    const QString fromServer = print(server, QStringLiteral("server.pdf"));
    QVERIFY(QFile::exists(fromFile));
    QVERIFY(QFile::exists(fromServer));
    QVERIFY(Pdf::pageCount(fromFile) >= 1);
    QCOMPARE(Pdf::pageCount(fromServer), Pdf::pageCount(fromFile));
    QCOMPARE(Pdf::text(fromServer), Pdf::text(fromFile));
    const QStringList fileWords = wordsOf(fromFile);
    // Requiring more than ten words stops two nearly empty files from passing just by agreeing.
    QVERIFY(fileWords.size() > 10);
    QCOMPARE(wordsOf(fromServer), fileWords);
}

void TestDayReports::noCardsGivesNothing()
{
    DayFixture fixture;
    fixture.session().settings.useDate = true;
    DayReports reports(fixture.project.db(), fixture.session(), fixture.document());
    // No card falls on this date, so both reports come back empty rather than as blank pages.
    QVERIFY(!reports.cardsForTheDay(QDate(2009, 1, 1), "Works Board"));
    QVERIFY(!reports.listingForTheDay(QDate(2009, 1, 1), "Works Board"));
    // The message keeps its leading space.
    QCOMPARE(DayReports::NoCardsText, QStringLiteral(" No KivCards found. Try again"));
}

void TestDayReports::previewOverAModalWindowTakesInput()
{
    DayFixture fixture;
    DayReports reports(fixture.project.db(), fixture.session(), fixture.document());
    const auto card = reports.cardReport(qint32(fixture.gone), "Works Board");
    QVERIFY(card);

    // The card editor is modal over the main window when it prints its card.
    QMainWindow frame;
    frame.show();
    QDialog editor(&frame);
    editor.setWindowModality(Qt::ApplicationModal);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    // The preview gets a shared copy of the card and the main window as parent, yet it must then
    // be found as a child of the modal editor under the name rptPreview.
    QtPrintDialogs(fixture.project.dialogs, &frame).preview(std::make_shared<Report>(*card));
    // The QPointer turns null once the preview is deleted. After Escape, QTRY_VERIFY waits for
    // that.
    QPointer<QDialog> preview = editor.findChild<QDialog *>(QStringLiteral("rptPreview"));
    QVERIFY(preview);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    // The preview must be the active modal widget, or the editor's modality would keep input from
    // it.
    QCOMPARE(QApplication::activeModalWidget(), preview.data());

    // Escape closes it; the editor stays, and takes input again.
    QTest::keyClick(preview, Qt::Key_Escape);
    QTRY_VERIFY(preview.isNull());
    QVERIFY(editor.isVisible());
    QCOMPARE(QApplication::activeModalWidget(), &editor);
}

KIVCARDS_TEST_MAIN(TestDayReports)
#include "tst_dayreports.moc"
