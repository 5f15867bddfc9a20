// The generator of large projects: what it writes, that a seed repeats, and
// that the file it leaves is an ordinary project with its indexes.
#include "support/testmain.h"
#include "common/kiverror.h"
#include "common/errornumbers.h"
#include "store/projectdatabase.h"
#include "store/projectgenerator.h"
#include "store/schema.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fixes lastDay at 2024-06-28 so every expected date below is a constant. The defaults are 12
// panels, 90 days and seed 7, and the first day follows from them: lastDay minus 89 days is
// 2024-03-31.
GeneratorOptions options(int cards, int panels = 12, int days = 90, quint64 seed = 7)
{
    GeneratorOptions o;
    o.cards = cards;
    o.panels = panels;
    o.days = days;
    o.seed = seed;
    o.lastDay = QDate(2024, 6, 28);
    return o;
}

// A digest of every card row in Kiv_Ref order.
QByteArray cardDigest(const QString &path)
{
    // Opens its own connection, so it can digest a file that any generator run has already
    // finished writing.
    ProjectDatabase db(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Ordering by Kiv_Ref makes the digest independent of the order rows are stored in, so two
    // files compare by content alone.
    QSqlQuery query = db.exec(QStringLiteral("SELECT * FROM tblKivCards ORDER BY Kiv_Ref"));
    while (query.next()) {
        // Each value is hashed as text followed by a 0x1f separator, and each row ends in a
        // newline. Without the separators, the values "ab","c" and "a","bc" would hash the same.
        for (int i = 0; i < query.record().count(); ++i)
            hash.addData(query.value(i).toString().toUtf8() + '\x1f');
        hash.addData("\n");
    }
    return hash.result();
}

// Lists the CREATE INDEX statements of a file so that two projects can be compared index by index.
QStringList indexDefinitions(const QString &path)
{
    ProjectDatabase db(path);
    QStringList definitions;
    // `sql IS NOT NULL` drops the automatic indexes SQLite makes for UNIQUE and PRIMARY KEY
    // constraints, which have no SQL text. Sorting by name makes the list comparison independent
    // of creation order.
    QSqlQuery query = db.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"
                                             " ORDER BY name"));
    while (query.next())
        definitions << query.value(0).toString();
    return definitions;
}

}  // namespace

// Each slot writes its projects into its own QTemporaryDir, so no run sees another's files.
class ProjectGeneratorTest : public QObject {
    Q_OBJECT

private slots:
    void writesTheCardsPanelsAndSettingsAskedFor();
    void panelSizeOptionFitsThePanels_data();
    void panelSizeOptionFitsThePanels();
    void sameSeedGivesTheSameProjectAndAnotherSeedDoesNot();
    void cardsLookLikeRealWork();
    void busiestDayIsReportedAndFitsTheSlots();
    void keepsTheProjectsIndexes();
    void refusesAnExistingFileAndBadOptions();
};

void ProjectGeneratorTest::writesTheCardsPanelsAndSettingsAskedFor()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mdb"));
    // 3000 cards on 12 panels over 90 days, ending on the fixed last day.
    const GeneratedProject result = ProjectGenerator(options(3000, 12, 90)).generate(path);

    QCOMPARE(result.cards, 3000);
    QCOMPARE(result.panels, 12);
    // The range is inclusive: 90 days start 89 days before the last day.
    QCOMPARE(result.firstDay, QDate(2024, 6, 28).addDays(-89));
    QCOMPARE(result.lastDay, QDate(2024, 6, 28));

    ProjectDatabase db(path);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 3000);
    // In this sample, cards reach both ends of the range: the first day and the last day.
    QCOMPARE(db.scalar(QStringLiteral("SELECT min(Kiv_Start) FROM tblKivCards")).toString(), QStringLiteral("2024-03-31"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT max(Kiv_Start) FROM tblKivCards")).toString(), QStringLiteral("2024-06-28"));
    // No card belongs to a panel outside 1..12.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards WHERE Owning_Panel NOT BETWEEN 1 AND 12")).toInt(), 0);

    // Panels 1..12, every one named and given the same slots.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblPanel")).toInt(), 12);
    QCOMPARE(db.scalar(QStringLiteral("SELECT max(Panel) FROM tblPanel")).toInt(), 12);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblPanel WHERE coalesce(Display_name, '') = ''")).toInt(), 0);
    // A single distinct slot count means every panel got the same size, and the next check ties
    // that size to the reported slotsPerPanel.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(DISTINCT Slots_Number) FROM tblPanel")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Slots_Number FROM tblPanel LIMIT 1")).toInt(), result.slotsPerPanel);

    // The project row selects by date and fits the panels; the aliases name
    // the fields the cards fill.
    const auto row = db.first(QStringLiteral("SELECT Panels_Num, Use_Date FROM tblOrg ORDER BY Org_Id LIMIT 1"));
    QVERIFY(row);
    // 12 panels give a Panels_Num of 20, the smallest size step, as the data table of
    // panelSizeOptionFitsThePanels shows.
    QCOMPARE(row->value(0).toInt(), 20);
    QCOMPARE(row->value(1).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Display_name FROM tblTCA WHERE Kiv_Cardname = 'lblKiv3'")).toString(),
             QStringLiteral("Customer"));
    // The tblTCA table holds 25 alias rows.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblTCA")).toInt(), 25);
}

void ProjectGeneratorTest::panelSizeOptionFitsThePanels_data()
{
    // Each pair is a panel count and the Panels_Num size step expected for it. The rows test both
    // edges of each step (20, 32, 40, 50) and the first count past each edge.
    QTest::addColumn<int>("panels");
    QTest::addColumn<int>("panelsNum");
    QTest::newRow("1") << 1 << 20;
    QTest::newRow("20") << 20 << 20;
    QTest::newRow("21") << 21 << 32;
    QTest::newRow("32") << 32 << 32;
    QTest::newRow("33") << 33 << 40;
    QTest::newRow("40") << 40 << 40;
    QTest::newRow("41") << 41 << 50;
    QTest::newRow("50") << 50 << 50;
}

void ProjectGeneratorTest::panelSizeOptionFitsThePanels()
{
    QFETCH(int, panels);
    QFETCH(int, panelsNum);
    // The static mapping is checked on its own before a file is written.
    QCOMPARE(ProjectGenerator::panelsNumFor(panels), panelsNum);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.mdb"));
    // A small file (50 cards over 5 days) is enough. The reported panelsNum must match the tblOrg
    // row, while tblPanel holds exactly the panels asked for, not panelsNum rows.
    QCOMPARE(ProjectGenerator(options(50, panels, 5)).generate(path).panelsNum, panelsNum);
    ProjectDatabase db(path);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Panels_Num FROM tblOrg ORDER BY Org_Id LIMIT 1")).toInt(), panelsNum);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblPanel")).toInt(), panels);
}

void ProjectGeneratorTest::sameSeedGivesTheSameProjectAndAnotherSeedDoesNot()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.mdb"));
    const QString second = dir.filePath(QStringLiteral("b.mdb"));
    const QString other = dir.filePath(QStringLiteral("c.mdb"));
    // The first two runs share every option, including seed 42; the third differs only in its
    // seed.
    ProjectGenerator(options(800, 10, 30, 42)).generate(first);
    ProjectGenerator(options(800, 10, 30, 42)).generate(second);
    ProjectGenerator(options(800, 10, 30, 43)).generate(other);

    // The digest covers every column of every card, so equality means the same seed reproduces
    // each card in full.
    QCOMPARE(cardDigest(first), cardDigest(second));
    QVERIFY(cardDigest(first) != cardDigest(other));
}

void ProjectGeneratorTest::cardsLookLikeRealWork()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("real.mdb"));
    // A full year of cards, so the weekday and age trends below have enough data to show.
    ProjectGenerator(options(5000, 20, 365)).generate(path);
    ProjectDatabase db(path);
    auto count = [&](const QString &where) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards WHERE ") + where).toInt();
    };

    // Every card has a customer, a job and an address; texts the program
    // must carry unharmed are among them.
    QCOMPARE(count(QStringLiteral("coalesce(Kiv3,'') = '' OR coalesce(Kiv4,'') = '' OR coalesce(Kiv5,'') = ''")), 0);
    // In SQL, the doubled quote inside the pattern matches a single apostrophe.
    QVERIFY(count(QStringLiteral("Kiv3 LIKE '%''%'")) > 0);
    QVERIFY(count(QStringLiteral("Kiv3 LIKE '%\"%' OR Kiv4 LIKE '%\"%'")) > 0);
    QVERIFY(count(QStringLiteral("instr(Kiv4, '%') > 0")) > 0);
    // Casting to BLOB counts bytes, while length() counts characters. More bytes than characters
    // means a multi-byte UTF-8 letter.
    QVERIFY(count(QStringLiteral("length(CAST(Kiv3 AS BLOB)) > length(Kiv3)")) > 0);  // accented letters
    // Kiv6 may be NULL. coalesce keeps max() from returning NULL and hiding an over-long field.
    QCOMPARE(count(QStringLiteral("max(length(Kiv3), length(Kiv4), length(Kiv5), length(coalesce(Kiv6,''))) > 30")), 0);

    // Times on quarter hours, ending after they start; ends on or after starts.
    QCOMPARE(count(QStringLiteral("substr(Start_Time, 4, 2) NOT IN ('00','15','30','45')"
                                  " OR substr(End_Time, 4, 2) NOT IN ('00','15','30','45')")),
             0);
    QCOMPARE(count(QStringLiteral("End_Time <= Start_Time OR Kiv_End < Kiv_Start")), 0);

    // Colours vary; a few cards are completed (never in the future) or removed.
    QVERIFY(db.scalar(QStringLiteral("SELECT count(DISTINCT Colour) FROM tblKivCards")).toInt() > 5);
    const int completed = count(QStringLiteral("Completed = 1"));
    const int removed = count(QStringLiteral("Removed = 1"));
    // Completed cards must number between 1 and 1249 out of 5000, and removed cards between 1 and
    // 249.
    QVERIFY2(completed > 0 && completed < 5000 / 4, qPrintable(QString::number(completed)));
    QVERIFY2(removed > 0 && removed < 5000 / 20, qPrintable(QString::number(removed)));
    // A completed card must start before the fixed last day.
    QCOMPARE(count(QStringLiteral("Completed = 1 AND (Completed_Date IS NULL OR Kiv_Start >= '2024-06-28')")), 0);
    QCOMPARE(count(QStringLiteral("Removed = 1 AND (Removed_Date IS NULL OR Removed_by IS NULL OR Removed_Reason IS NULL)")), 0);
    QCOMPARE(count(QStringLiteral("Created_date > Kiv_Start OR Card_Date < Created_date")), 0);

    // Sticky positions lie on a slot's bottom edge or are unset.
    QCOMPARE(count(QStringLiteral("Y_Coord < 950")), 0);
    QVERIFY(count(QStringLiteral("Y_Coord IS NULL")) > 0);
    QVERIFY(count(QStringLiteral("Y_Coord > 950")) > 0);

    // Working days are busier than Sundays, and recent days than old ones.
    const int weekdays = count(QStringLiteral("strftime('%w', Kiv_Start) BETWEEN '1' AND '5'"));
    const int sundays = count(QStringLiteral("strftime('%w', Kiv_Start) = '0'"));
    // Integer division gives the average count for one weekday, which must exceed three times the
    // Sunday total.
    QVERIFY(weekdays / 5 > 3 * sundays);
    // The year runs from 2023-06-30, so the older window (2023-06-30 to 2023-09-30, 93 days) is
    // longer than the recent one (2024-04-01 to 2024-06-28, 89 days). It must still hold fewer
    // cards.
    QVERIFY(count(QStringLiteral("Kiv_Start > '2024-03-31'")) > count(QStringLiteral("Kiv_Start <= '2023-09-30'")));
}

void ProjectGeneratorTest::busiestDayIsReportedAndFitsTheSlots()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("busy.mdb"));
    // 20000 cards over 60 days and 10 panels average about 33 cards per panel per day, which
    // crowds the panels.
    const GeneratedProject result = ProjectGenerator(options(20000, 10, 60)).generate(path);
    ProjectDatabase db(path);

    // Removed cards are left out. ORDER BY 2 sorts by the count column. A tie could pick any date,
    // so the count is compared first, then the reported date is checked to have that count.
    const auto busiest = db.first(QStringLiteral("SELECT Kiv_Start, count(*) FROM tblKivCards WHERE Removed = 0"
                                                 " GROUP BY Kiv_Start ORDER BY 2 DESC LIMIT 1"));
    QVERIFY(busiest);
    QCOMPARE(result.busiestDayCards, busiest->value(1).toInt());
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards WHERE Removed = 0 AND Kiv_Start = ?"),
                       {result.busiestDay.toString(Qt::ISODate)})
                 .toInt(),
             result.busiestDayCards);

    // A panel of s slots shows s + 1 cards: no day overflows a panel.
    const int mostInAPanel = db.scalar(QStringLiteral("SELECT max(n) FROM (SELECT count(*) AS n FROM tblKivCards"
                                                      " WHERE Removed = 0 GROUP BY Kiv_Start, Owning_Panel)"))
                                 .toInt();
    // Guards the sample itself: if no panel-day needed more than MinSlots, the next checks would
    // prove nothing about slot growth.
    QVERIFY2(mostInAPanel > ProjectGenerator::MinSlots, "the sample is meant to need more than the minimum");
    // The chosen slot count covers the fullest panel-day and stays within Limit::MaxSlots.
    QVERIFY(result.slotsPerPanel >= mostInAPanel);
    QVERIFY(result.slotsPerPanel <= Limit::MaxSlots);
}

void ProjectGeneratorTest::keepsTheProjectsIndexes()
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.mdb"));
    const QString generated = dir.filePath(QStringLiteral("generated.mdb"));
    // A project made by Schema::createProject is the reference that the generated file's indexes
    // must equal.
    Schema::createProject(plain, QStringLiteral("jo"));
    ProjectGenerator(options(500)).generate(generated);

    QCOMPARE(indexDefinitions(generated), indexDefinitions(plain));
    ProjectDatabase db(generated);
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QString plan;
    QSqlQuery query = db.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM tblKivCards WHERE Kiv_Start = ?"),
                              {QStringLiteral("2024-06-28")});
    while (query.next())
        plan += query.value(3).toString();
    QVERIFY2(plan.contains(QStringLiteral("idxKivCardsStart")), qPrintable(plan));
}

void ProjectGeneratorTest::refusesAnExistingFileAndBadOptions()
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("mine.mdb"));
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file must exist with content that the generator could overwrite.
        file.write("my notes");
    }
    // The refusal must throw and leave the existing bytes untouched, as the read-back below shows.
    QVERIFY_THROWS_EXCEPTION(KivError, ProjectGenerator(options(10)).generate(existing));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("my notes"));

    const QString tooWide = dir.filePath(QStringLiteral("wide.mdb"));
    // One panel past MaxPanels is refused before any file is created.
    QVERIFY_THROWS_EXCEPTION(KivError, ProjectGenerator(options(10, ProjectGenerator::MaxPanels + 1)).generate(tooWide));
    QVERIFY(!QFile::exists(tooWide));
    const QString noDays = dir.filePath(QStringLiteral("nodays.mdb"));
    // Zero days is refused the same way, and again no file appears.
    QVERIFY_THROWS_EXCEPTION(KivError, ProjectGenerator(options(10, 5, 0)).generate(noDays));
    QVERIFY(!QFile::exists(noDays));
}

KIVCARDS_TEST_GUILESS_MAIN(ProjectGeneratorTest)
#include "tst_projectgenerator.moc"
