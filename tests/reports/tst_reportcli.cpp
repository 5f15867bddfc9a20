// kivcards-cli report and export, run as the real program on a real project
// file: the PDF and CSV files they write, and their exit codes.
#include "support/testmain.h"
#include "dayfixture.h"
#include "reportsupport.h"
#include "support/clirunner.h"

#include <QtTest>

namespace {

// kivcards-cli's answer, its streams as text.
struct CliText {
    // Stays -1 unless a run fills it, so an answer that was never filled cannot pass a check for
    // exit code 0, 1 or 2.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs kivcards-cli through one CliRunner shared by every test in the process. Both captured
// streams are turned from UTF-8 bytes into text, so checks can search them with contains.
CliText runCli(const QStringList &arguments, const QString &workingDirectory = {})
{
    static const CliRunner runner;
    const CliRun run = runner.run(arguments, workingDirectory);
    return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

// Reads the whole file. A file that cannot be opened gives an empty array rather than failing the
// test, and the byte comparisons below then compare against that.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestReportCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void reportsIntoPdf_data();
    void reportsIntoPdf();
    void boardIntoPdf();
    void noCardsExitsOne();
    void badArgumentsExitTwo_data();
    void badArgumentsExitTwo();
    void exportWritesTheBuildersCsv();
    void outputOntoAProjectIsRefused_data();
    void outputOntoAProjectIsRefused();

private:
    // Supplies the project file that every run reads. Its own connection is closed in
    // initTestCase.
    DayFixture m_fixture;
    // Folder for every PDF and CSV the runs write. It is removed together with the test object.
    QTemporaryDir m_out;
    QString m_path;
};

void TestReportCli::initTestCase()
{
    // Turns on Use_Date and names the system Works Board, the title the week listing and the board
    // are checked for. The connection is then closed, so the separate kivcards-cli process works
    // on the file alone.
    m_fixture.project.db().exec(QStringLiteral("UPDATE tblOrg SET Use_Date = 1, System_name = 'Works Board'"));
    m_fixture.project.db().close();
    m_path = m_fixture.project.path();
}

// Every row runs with --date 2008-03-15, a Saturday in ISO week 11, so the week listing's title
// ends in Week 11. The pages column is the count that both the PDF and the program's output must
// show.
void TestReportCli::reportsIntoPdf_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("cards") << QStringList{"--kind", "cards"} << 4 << QStringList{"Dunn", "Acme", "4 of 4"};
    QTest::newRow("listing") << QStringList{"--kind", "listing"} << 1
                             << QStringList{"Engineer", "Client", "Jones", "Acme", "Standard Report"};
    QTest::newRow("listing of the week") << QStringList{"--kind", "listing", "--period", "w"} << 1
                                         << QStringList{"Earlier", "Tomorrow", "Works Board - Week 11"};
    QTest::newRow("card") << QStringList{"--kind", "card", "--ref", "1"} << 1 << QStringList{"- #1", "Bring ladder"};
}

void TestReportCli::reportsIntoPdf()
{
    QFETCH(QStringList, options);
    QFETCH(int, pages);
    QFETCH(QStringList, texts);
    // Names the PDF after the row, e.g. listing of the week.pdf, so rows never overwrite each
    // other's files in m_out.
    const QString pdf = m_out.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    const CliText run = runCli(QStringList{"report", m_path, "--date", "2008-03-15", "--pdf", pdf} + options);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(Pdf::pageCount(pdf), pages);
    const QString text = Pdf::text(pdf);
    for (const QString &wanted : texts)
        QVERIFY2(text.contains(wanted), qPrintable(wanted + QStringLiteral(" not in:\n") + text));
    // The program reports the count on stdout, e.g. 4 pages for cards. Here contains matches the
    // singular 1 page as well as the plural.
    QVERIFY(run.out.contains(QStringLiteral("%1 page").arg(pages)));
}

void TestReportCli::boardIntoPdf()
{
    const QString pdf = m_out.filePath(QStringLiteral("board.pdf"));
    const CliText run = runCli({"report", m_path, "--kind", "board", "--date", "2008-03-15", "--pdf", pdf});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(Pdf::pageCount(pdf), 1);
    const QSizeF sheet = Pdf::pageSize(pdf);
    QVERIFY(sheet.width() > sheet.height());  // the board window is wider than tall
    const QString text = Pdf::text(pdf);
    QVERIFY(text.contains(QStringLiteral("Works Board")));
    QVERIFY(text.contains(QStringLiteral("Smith")));
}

// Exit code 1 means a valid request that found nothing to print or export, and no output file may
// be left behind. The fixture has no cards on 2010-01-01.
void TestReportCli::noCardsExitsOne()
{
    const QString pdf = m_out.filePath(QStringLiteral("none.pdf"));
    const CliText run = runCli({"report", m_path, "--kind", "cards", "--date", "2010-01-01", "--pdf", pdf});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.err.contains(QStringLiteral(" No KivCards found. Try again")));
    QVERIFY(!QFile::exists(pdf));
    const CliText card = runCli({"report", m_path, "--kind", "card", "--ref", "5", "--pdf", pdf});  // panel 8: no row
    QCOMPARE(card.exitCode, 1);
    const QString csv = m_out.filePath(QStringLiteral("none.csv"));
    const CliText exported = runCli({"export", m_path, "--fields", "Kiv3", "--date", "2010-01-01", "--csv", csv});
    QCOMPARE(exported.exitCode, 1);
    QVERIFY(!QFile::exists(csv));
    // A period alone is the period around today: this year has no cards.
    const CliText thisYear = runCli({"export", m_path, "--fields", "Kiv3", "--period", "y", "--csv", csv});
    QCOMPARE(thisYear.exitCode, 1);
    QVERIFY(!QFile::exists(csv));
}

void TestReportCli::badArgumentsExitTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no kind") << QStringList{"report", "P", "--pdf", "x.pdf"};
    QTest::newRow("unknown kind") << QStringList{"report", "P", "--kind", "poster", "--pdf", "x.pdf"};
    QTest::newRow("card without ref") << QStringList{"report", "P", "--kind", "card", "--pdf", "x.pdf"};
    QTest::newRow("impossible date") << QStringList{"report", "P", "--kind", "cards", "--date", "2008-02-30", "--pdf", "x.pdf"};
    QTest::newRow("no pdf") << QStringList{"report", "P", "--kind", "cards"};
    QTest::newRow("export unknown field") << QStringList{"export", "P", "--fields", "Kiv3,Nothing", "--csv", "x.csv"};
    QTest::newRow("export no csv") << QStringList{"export", "P", "--fields", "Kiv3"};
    QTest::newRow("export bad period") << QStringList{"export", "P", "--fields", "Kiv3", "--period", "d", "--csv", "x.csv"};
}

// Rows hold P for the project and x.* for outputs. The loop swaps in the real project path and a
// path inside m_out, so a run that wrongly succeeded would write only into the test's own folder.
void TestReportCli::badArgumentsExitTwo()
{
    QFETCH(QStringList, arguments);
    for (QString &argument : arguments) {
        if (argument == QLatin1String("P"))
            argument = m_path;
        else if (argument.startsWith(QLatin1String("x.")))
            argument = m_out.filePath(argument);
    }
    const CliText run = runCli(arguments);
    QCOMPARE(run.exitCode, 2);
    // Exit code 2 comes with the usage text on stderr in every row, whatever the bad argument.
    QVERIFY(run.err.contains(QStringLiteral("usage: kivcards-cli ")));
}

void TestReportCli::exportWritesTheBuildersCsv()
{
    const QString csv = m_out.filePath(QStringLiteral("day.csv"));
    // Fields are given by their column names, while the CSV headings are their labels, so Kiv3 is
    // headed Client. The --removed option brings in the card named Gone.
    const CliText run = runCli({"export", m_path, "--fields", "Kiv3,Kiv_Start,Start_Time,Engineer", "--date",
                               "2008-03-15", "--removed", "--csv", csv});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file opens with the three-byte UTF-8 byte order mark. mid(3) drops it before the text is
    // split into CRLF-ended lines.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Ordered by the chosen columns; the removed card included.
    QCOMPARE(lines, (QStringList{"Client,Start,From,Engineer", "Acme,2008-03-15,09:00:00,Jones",
                                 "Brown,2008-03-15,11:00:00,Smith", "Carter,2008-03-15,08:00:00,Smith",
                                 "Dunn,2008-03-15,09:00:00,Dunn Crew", "Gone,2008-03-15,09:00:00,Smith"}));
    // Five data rows sit under the heading line, and stdout counts them as 5 cards.
    QVERIFY(run.out.contains(QStringLiteral("5 cards")));
}

// Three commands times five output names make fifteen rows, named like export through sub/.., and
// every output name leads onto a project file.
void TestReportCli::outputOntoAProjectIsRefused_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("output");  // relative to the project's folder; "q.mdb" is the project
    QTest::addColumn<QString>("project");  // how the project is named: "absolute" or "relative"
    const QStringList exportCsv{"export", "--fields", "Kiv3,Kiv4", "--csv"};
    const QStringList listing{"report", "--kind", "listing", "--date", "2008-03-15", "--pdf"};
    const QStringList board{"report", "--kind", "board", "--date", "2008-03-15", "--pdf"};
    // Pairs a row-name prefix with arguments whose last option, --csv or --pdf, takes the output
    // name the test appends.
    const struct {
        const char *name;
        QStringList command;
    } commands[] = {{"export", exportCsv}, {"listing", listing}, {"board", board}};
    for (const auto &command : commands) {
        const QString name = QString::fromLatin1(command.name);
        QTest::newRow(qPrintable(name + QStringLiteral(" onto itself"))) << command.command << "q.mdb" << "absolute";
        // ./q.mdb is tried with the project named relative, so both names resolve against the
        // working directory the run is given.
        QTest::newRow(qPrintable(name + QStringLiteral(" through ./"))) << command.command << "./q.mdb" << "relative";
        // sub/.. leads back into the same folder, so this name reaches q.mdb only once the path is
        // normalised.
        QTest::newRow(qPrintable(name + QStringLiteral(" through sub/.."))) << command.command << "sub/../q.mdb" << "absolute";
        // link.mdb reaches q.mdb only through the symbolic link the test creates.
        QTest::newRow(qPrintable(name + QStringLiteral(" through a link"))) << command.command << "link.mdb" << "absolute";
        // other.mdb is a separate copy of the same project, so the refusal is checked for a
        // project other than the one being read.
        QTest::newRow(qPrintable(name + QStringLiteral(" onto another project"))) << command.command << "other.mdb" << "absolute";
    }
}

// Each run works on its own copy of the project, beside another project, a
// folder "sub" and a symbolic link to the copy; every output that is a
// project leaves all files byte for byte as they were and exits 2.
void TestReportCli::outputOntoAProjectIsRefused()
{
    QFETCH(QStringList, command);
    QFETCH(QString, output);
    QFETCH(QString, project);
    // A fresh folder per row, so a file written by one row cannot change another row's file
    // listing.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("q.mdb"));
    const QString other = dir.filePath(QStringLiteral("other.mdb"));
    QVERIFY(QFile::copy(m_path, copy));
    QVERIFY(QFile::copy(m_path, other));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(copy, dir.filePath(QStringLiteral("link.mdb"))));
    const QByteArray before = fileBytes(copy);

    // The project follows the subcommand. The bare q.mdb of the relative rows resolves only
    // because runCli starts the program in dir.
    QStringList arguments{command.first(), project == QLatin1String("relative") ? QStringLiteral("q.mdb") : copy};
    arguments += command.mid(1);
    arguments << output;
    const CliText run = runCli(arguments, dir.path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("choose another file name (nothing has been written)")), qPrintable(run.err));
    // Both projects must be byte for byte unchanged. The single before array serves for other.mdb
    // too, since both were copied from m_path.
    QCOMPARE(fileBytes(copy), before);
    QCOMPARE(fileBytes(other), before);
    // The link must still be a link, not replaced by a written file.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("link.mdb"))).isSymLink());
    // Exactly the three files set up, sorted by name, with no output file created beside them.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System),
             (QStringList{QStringLiteral("link.mdb"), QStringLiteral("other.mdb"), QStringLiteral("q.mdb")}));
}

KIVCARDS_TEST_MAIN(TestReportCli)
#include "tst_reportcli.moc"
