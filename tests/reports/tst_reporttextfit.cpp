// Report texts come out whole where the page has room: the T card's date,
// its headings and a long panel name, the day listing's panel names and
// addresses, read back from real PDF files. Where there is no room a text is
// cut short with an ellipsis, never in the middle of a letter.
#include "support/testmain.h"
#include "board/periods.h"
#include "reports/dayreports.h"
#include "reports/reporttextfit.h"
#include "store/orgsettings.h"

#include "reports/reportsupport.h"
#include "support/testproject.h"

#include <QtTest>

namespace {

const QDate Day(2030, 12, 13);
const QString LongPanel = QStringLiteral("Hannah - Plumbing Repair");  // 24 characters, the most a name holds
const QString Address = QStringLiteral("14 Long Meadow Road, Harrogate");  // 30 characters, a full field

struct Fixture {
    Fixture()
    {
        OrgSettingsStore::loadInto(project.db(), project.session().settings);
        project.session().settings.useDate = true;
        project.session().settings.systemName = QStringLiteral("Works Board");
        project.db().exec(QStringLiteral("UPDATE tblPanel SET Display_name = ? WHERE Panel = 2"), {LongPanel});
    }

    qint64 add(const QString &kiv3, const QString &kiv4, const QString &kiv5, const QString &kiv6)
    {
        return project.addCard({{"Owning_Panel", 2}, {"Kiv_Start", Day.toString(Qt::ISODate)},
                                {"Kiv_End", Day.toString(Qt::ISODate)}, {"Start_Time", "09:00:00"},
                                {"End_Time", "10:00:00"}, {"Kiv3", kiv3}, {"Kiv4", kiv4}, {"Kiv5", kiv5},
                                {"Kiv6", kiv6}});
    }

    // The report as a PDF file, its text one simplified line per row.
    QStringList lines(const Report &report)
    {
        const QString path = dir.filePath(QStringLiteral("report%1.pdf").arg(++printed));
        lastPdf = path;
        if (saveReportAsPdf(report, path) < 1)
            qFatal("no pages printed");
        QStringList found;
        for (const QString &line : Pdf::text(path).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                found << line.simplified();
        words = Pdf::words(path);
        return found;
    }

    DayReports reports() { return DayReports(project.db(), project.session(), project.document()); }

    TestProject project;
    QTemporaryDir dir;
    QList<Pdf::Word> words;
    QString lastPdf;
    int printed = 0;
};

bool anyLineHas(const QStringList &lines, const QString &text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.contains(text); });
}

// Whether the page shows ink at the end of the word: the last two points of
// its box, as poppler draws the page. A word cut off by its box's clipping
// still has its whole box in the text layer, but no ink there.
bool inkAtTheEnd(const QImage &page, const Pdf::Word &word)
{
    constexpr double PixelsPerPoint = 144 / 72.0;
    const QRect tail(QPoint(int((word.box.right() - 2) * PixelsPerPoint), int(word.box.top() * PixelsPerPoint)),
                     QPoint(int(word.box.right() * PixelsPerPoint), int(word.box.bottom() * PixelsPerPoint)));
    for (int y = tail.top(); y <= tail.bottom(); ++y)
        for (int x = tail.left(); x <= tail.right(); ++x)
            if (page.valid(x, y) && qGray(page.pixel(x, y)) < 128)
                return true;
    return false;
}

}  // namespace

class TestReportTextFit : public QObject {
    Q_OBJECT
private slots:
    void kivCardShowsItsTextsWhole_data();
    void kivCardShowsItsTextsWhole();
    void listingGivesItsColumnsThePagesRoom();
    void listingWithoutRoomCutsShortWithAnEllipsis();
    void widenedTakesTheFreeRoomOnItsSide_data();
    void widenedTakesTheFreeRoomOnItsSide();
};

void TestReportTextFit::kivCardShowsItsTextsWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("the start date") << Periods::shortDateText(Day);
    QTest::newRow("the start time's heading") << QStringLiteral("Start_Time");
    QTest::newRow("the panel's heading") << QStringLiteral("Owning_Panel");
    QTest::newRow("a long panel name") << LongPanel;
    QTest::newRow("a full field") << Address;
}

void TestReportTextFit::kivCardShowsItsTextsWhole()
{
    QFETCH(QString, text);
    Fixture f;
    const qint64 ref = f.add(Address, QStringLiteral("Boiler"), QStringLiteral("Leeds"), QString());
    const auto report = f.reports().cardReport(qint32(ref), QStringLiteral("Works Board"));
    QVERIFY(report);
    const QStringList lines = f.lines(*report);
    QVERIFY2(anyLineHas(lines, text), qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(!anyLineHas(lines, QStringLiteral("…")));
    // Drawn to its last letter, not cut off at the edge of its box.
    const auto last = Pdf::word(f.words, text.split(QLatin1Char(' ')).last());
    QVERIFY(last);
    QVERIFY2(inkAtTheEnd(Pdf::pageImage(f.lastPdf, 1, 144), *last), qPrintable(text));
}

void TestReportTextFit::listingGivesItsColumnsThePagesRoom()
{
    Fixture f;
    f.add(Address, QStringLiteral("Boiler service"), QStringLiteral("Leeds"), QStringLiteral("Urgent"));
    f.add(QStringLiteral("Acme"), QStringLiteral("Alarm"), QStringLiteral("York"), QString());
    const auto report = f.reports().listingForTheDay(Day, QStringLiteral("Works Board"));
    QVERIFY(report);
    const QStringList lines = f.lines(*report);
    QVERIFY2(lines.contains(LongPanel + QLatin1Char(' ') + Address + QStringLiteral(" Boiler service Leeds Urgent")),
             qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(lines.contains(LongPanel + QStringLiteral(" Acme Alarm York")));
    const QImage page = Pdf::pageImage(f.lastPdf, 1, 144);
    for (const QString &last : {QStringLiteral("Repair"), QStringLiteral("Harrogate")})
        QVERIFY2(inkAtTheEnd(page, *Pdf::word(f.words, last)), qPrintable(last));
    // The headings stand over their columns, and the rule under them reaches
    // no further than the page's printable width.
    const auto heading = Pdf::word(f.words, QStringLiteral("Kiv4"));
    const auto value = Pdf::word(f.words, QStringLiteral("Boiler"));
    QVERIFY(heading && value);
    QVERIFY(qAbs(heading->box.left() - value->box.left()) < 1.0);
    for (const Pdf::Word &word : std::as_const(f.words))
        QVERIFY2(word.box.right() <= sheetPoints(11906 - 2 * 720), qPrintable(word.text));
}

void TestReportTextFit::listingWithoutRoomCutsShortWithAnEllipsis()
{
    Fixture f;
    const QString full = QStringLiteral("Quarterly service, boiler room");
    f.add(full, full, full, full);
    const auto report = f.reports().listingForTheDay(Day, QStringLiteral("Works Board"));
    QVERIFY(report);
    const QStringList lines = f.lines(*report);
    const QString row = lines.value(lines.indexOf(QRegularExpression(QStringLiteral("^Hannah .*"))));
    QVERIFY2(!row.isEmpty(), qPrintable(lines.join(QLatin1Char('|'))));
    // The five columns share the page evenly: each value is cut short, at a
    // whole letter, and says so with an ellipsis.
    QCOMPARE(row.count(QStringLiteral("…")), 5);
    const QStringList parts = row.split(QStringLiteral("…"), Qt::SkipEmptyParts);
    QCOMPARE(parts.size(), 5);
    QVERIFY2(LongPanel.startsWith(parts.at(0).trimmed()), qPrintable(parts.at(0)));
    for (int column = 1; column < 5; ++column) {
        QVERIFY2(full.startsWith(parts.at(column).trimmed()), qPrintable(parts.at(column)));
        QVERIFY(parts.at(column).trimmed().size() >= 15);
    }
    // No value runs into the next column: the words of a row never overlap.
    QList<Pdf::Word> rowWords;
    for (const Pdf::Word &word : std::as_const(f.words))
        if (word.page == 1 && qAbs(word.box.top() - Pdf::word(f.words, QStringLiteral("Hannah"))->box.top()) < 1.0)
            rowWords << word;
    std::sort(rowWords.begin(), rowWords.end(),
              [](const Pdf::Word &a, const Pdf::Word &b) { return a.box.left() < b.box.left(); });
    for (int i = 1; i < rowWords.size(); ++i)
        QVERIFY2(rowWords.at(i - 1).box.right() <= rowWords.at(i).box.left(), qPrintable(rowWords.at(i).text));
}

void TestReportTextFit::widenedTakesTheFreeRoomOnItsSide_data()
{
    // A box at 1000..2000 on the row 0..255 of a 9000-wide band, with a
    // neighbour on the left ending at 500 and one on the right from 3000.
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("needed");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("fits: unchanged") << int(Qt::AlignLeft) << 900 << 1000 << 2000;
    QTest::newRow("left: grows right") << int(Qt::AlignLeft) << 1500 << 1000 << 2500;
    QTest::newRow("left: up to the neighbour") << int(Qt::AlignLeft) << 5000 << 1000 << 3000;
    QTest::newRow("right: grows left") << int(Qt::AlignRight) << 1200 << 800 << 2000;
    QTest::newRow("right: up to the neighbour") << int(Qt::AlignRight) << 5000 << 500 << 2000;
    QTest::newRow("centred: both sides") << int(Qt::AlignHCenter) << 1400 << 800 << 2200;
    QTest::newRow("centred: as far as the nearer neighbour") << int(Qt::AlignHCenter) << 5000 << 500 << 2500;
}

void TestReportTextFit::widenedTakesTheFreeRoomOnItsSide()
{
    QFETCH(int, alignment);
    QFETCH(int, needed);
    QFETCH(int, left);
    QFETCH(int, right);
    // The neighbours; the one below (another row) is no neighbour.
    const QList<QRect> others{QRect(0, 0, 500, 255), QRect(3000, 0, 1000, 255), QRect(1000, 300, 8000, 255)};
    const QRect grown = ReportTextFit::widened(QRect(1000, 0, 1000, 255), needed, Qt::Alignment(alignment), others, 9000);
    QCOMPARE(grown.left(), left);
    QCOMPARE(grown.left() + grown.width(), right);
    QCOMPARE(grown.top(), 0);
    QCOMPARE(grown.height(), 255);
}

KIVCARDS_TEST_MAIN(TestReportTextFit)
#include "tst_reporttextfit.moc"
