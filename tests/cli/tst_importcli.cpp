// kivcards-cli import, run as the real program on real project files: an
// export imports back into a new project as the same cards, a file's odd
// cells are stored as text, every refused line is named and nothing is then
// written, a dry run leaves the file as it was, and another user's lock
// stops the import whole.
#include "support/testmain.h"
#include "store/projectdatabase.h"
#include "store/projectlocation.h"
#include "store/schema.h"
#include "support/clirunner.h"
#include "support/testproject.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

namespace {

// The UTF-8 byte-order mark. The export writes it at the head of its CSV, as the expected bytes in
// displayNamesAndPanelNamesImportBack show. The import takes files both with it and without it.
const QByteArray Bom("\xEF\xBB\xBF");

// Returns the SHA-256 of the whole file, or an empty array if the file cannot be opened. Tests
// take it before and after an import, so equal hashes prove that not one byte of the project file
// was written.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Every column of every card but its number (and change marker), in the
// order the cards were numbered; Null marked apart from an empty text.
QList<QStringList> storedCards(ProjectDatabase &db)
{
    QStringList columns = Schema::cardColumns();
    // Kiv_Ref is left out of the compared columns because each project numbers its own cards, so
    // the same cards can get other numbers elsewhere. It is still used below to order them.
    columns.removeAll(QStringLiteral("Kiv_Ref"));
    // Cards are ordered by panel first, then by number. In anExportImportsBackAsTheSameCards the
    // first and fourth cards (both on panel 1) come before the panel 2 and panel 8 cards on both
    // sides.
    QSqlQuery query = db.exec(QStringLiteral("SELECT %1 FROM tblKivCards ORDER BY Owning_Panel, Kiv_Ref")
                                  .arg(columns.join(QStringLiteral(", "))));
    QList<QStringList> cards;
    while (query.next()) {
        QStringList card;
        for (int i = 0; i < columns.size(); ++i)
            card << (query.isNull(i) ? QStringLiteral("<null>")
                                     : columns.at(i) + QLatin1Char('=') + query.value(i).toString());
        cards << card;
    }
    return cards;
}

// Holds one test project, a runner for the command-line program, and the login arguments of a user
// called planner, which every import through this fixture passes.
class Fixture {
public:
    // The file backend is the default; anExportImportsBackAsTheSameCards passes Server to build
    // the project in a server database instead.
    explicit Fixture(TestProject::Backend backend = TestProject::Backend::File) : project(backend)
    {
        // The argument list addUser returns is appended to each import below, so every import runs
        // signed in as planner.
        planner = cli.addUser(QStringLiteral("planner"), QStringLiteral("planner-pass"));
    }

    // Writes the bytes exactly as given into the project's folder and returns the path. A failed
    // open or a short write ends the run through qFatal, so no test ever imports a partial file.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = project.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Builds "import PROJECT --csv CSV", then the planner's login, then any extra options. An
    // empty into means the fixture's own project; otherwise into is another project's path or
    // server URI.
    CliRun import(const QString &csv, const QStringList &more = {}, const QString &into = {}) const
    {
        return cli.run(QStringList{QStringLiteral("import"), into.isEmpty() ? project.path() : into,
                                   QStringLiteral("--csv"), csv}
                       + planner + more);
    }

    // Counts every row of tblKivCards straight from the database, so it sees exactly what an
    // import committed.
    int cardCount() { return project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(); }

    // Returns one column of the card-th card in Kiv_Ref order, counting from 0, with the column
    // name passed through Schema::cardColumn. A Null comes back as an empty string from toString,
    // so a test that must tell Null apart queries IS NULL itself.
    QString text(const QString &column, int card)
    {
        return project.db()
            .scalar(QStringLiteral("SELECT %1 FROM tblKivCards ORDER BY Kiv_Ref LIMIT 1 OFFSET ?")
                        .arg(Schema::cardColumn(column)),
                    {card})
            .toString();
    }

    CliRunner cli;
    QStringList planner;
    TestProject project;
};

}  // namespace

class TestImportCli : public QObject {
    Q_OBJECT

private slots:
    void anExportImportsBackAsTheSameCards_data();
    void anExportImportsBackAsTheSameCards();
    void displayNamesAndPanelNamesImportBack();
    void everyRefusedLineIsNamedAndNothingIsWritten();
    void refusedFiles_data();
    void refusedFiles();
    void theRetroOptionRefusesPastCards();
    void semicolonsWithoutByteOrderMark();
    void quotesSeparatorsAndLineBreaksInsideCells();
    void formulaLikeCellsAreStoredAsText();
    void dryRunChecksAndLeavesTheFileAsItWas();
    void anotherUsersLockStopsTheWholeImport();
    void loginsAndArguments();
};

// Each row names the kind of database the cards are exported from and the kind they are imported
// into.
void TestImportCli::anExportImportsBackAsTheSameCards_data()
{
    QTest::addColumn<TestProject::Backend>("from");
    QTest::addColumn<TestProject::Backend>("to");
    QTest::newRow("file to file") << TestProject::Backend::File << TestProject::Backend::File;
    QTest::newRow("server to file") << TestProject::Backend::Server << TestProject::Backend::File;
    QTest::newRow("file to server") << TestProject::Backend::File << TestProject::Backend::Server;
}

// The export of all fields, removed cards included, imports into another
// project as the same cards, whichever database either is in.
void TestImportCli::anExportImportsBackAsTheSameCards()
{
    KIVCARDS_FETCH_BACKEND(from);
    KIVCARDS_FETCH_BACKEND(to);
    Fixture f(from);
    // Thirty characters. refusedFiles refuses 31 in a base field and more than 30 in a top field,
    // so this value sits at the limit and must still go through.
    const QString thirty(30, QLatin1Char('w'));
    // The cells are chosen to trip a CSV writer or reader: a comma with quotes, leading =, +, -, @
    // and tab, texts already starting with an apostrophe, non-ASCII letters, and a memo holding
    // CRLF, a lone LF, a comma and quotes. All of them must come back exactly as stored.
    f.project.addCard({{"Owning_Panel", 1},        {"Kiv_Start", "2024-03-10"},   {"Kiv_End", "2024-03-11"},
                       {"Start_Time", "09:30:00"}, {"End_Time", "11:00:00"},      {"Kiv3", "O'Brien, \"Jim\""},
                       {"Kiv4", "=SUM(A1:A9)"},    {"Kiv5", "+44 20 7946 0000"}, {"Kiv6", "-5 degrees"},
                       {"Kiv7", "@home"},          {"Kiv8", "Zürich – Ελλάδα 東京"}, {"Kiv9", "\ttabbed"},
                       {"Kiv10", "'quoted already"}, {"Kiv11", "'=kept as typed"}, {"Kiv12", "100% done"},
                       {"Kiv20", thirty},          {"Kiv_memo", "line one\r\nline two, \"quoted\"\nline three"},
                       {"Colour", 255},            {"Completed", 1},              {"Completed_Date", "2024-03-11"},
                       {"Card_Date", "2024-03-01"}, {"User_Id", "bob"},           {"X_Coord", 7},
                       {"Y_Coord", 1200.5},        {"Created_date", "2024-01-01"}, {"Removed_Reason", "kept"}});
    // A removed card with its removal date, user and reason. It is exported only because of
    // --removed below, and must come back still marked removed.
    f.project.addCard({{"Owning_Panel", 2}, {"Kiv_Start", "2024-03-15"}, {"Kiv_End", "2024-03-15"},
                       {"Start_Time", "12:00:00"}, {"End_Time", "12:00:00"}, {"Kiv3", "removed"}, {"Colour", 0},
                       {"Removed", 1}, {"Removed_Date", "2024-03-16"}, {"Removed_by", "bob"},
                       {"Removed_Reason", "Never captured"}, {"Y_Coord", 950}});
    // The earliest and latest dates, the first and last second of the day, and colour 16777215,
    // the top of the range refusedFiles enforces.
    f.project.addCard({{"Owning_Panel", 8}, {"Kiv_Start", "1950-01-01"}, {"Kiv_End", "9999-12-31"},
                       {"Start_Time", "00:00:00"}, {"End_Time", "23:59:59"}, {"Colour", 16777215}});
    // A second card on panel 1, added last. storedCards orders by panel, so it comes second on
    // both sides even though it was numbered fourth.
    f.project.addCard({{"Owning_Panel", 1}, {"Kiv_Start", "2024-03-09"}, {"Kiv_End", "2024-03-09"},
                       {"Start_Time", "08:00:00"}, {"End_Time", "08:15:00"}, {"Kiv3", "second on panel 1"},
                       {"Colour", 65280}});
    const QString csv = f.project.filePath(QStringLiteral("cards.csv"));
    // --fields all with --removed writes every card column for all four cards, including the
    // removed one.
    const CliRun exported = f.cli.run({"export", f.project.path(), "--fields", "all", "--removed", "--csv", csv});
    QCOMPARE(exported.exitCode, 0);

    // A server target gets its own fresh database, kept alive in the optional until the test ends.
    // A file target is a new .mdb beside the source project.
    std::optional<TestServer::FreshDatabase> serverTarget;
    if (to == TestProject::Backend::Server)
        serverTarget.emplace();
    const QString target = serverTarget ? serverTarget->uri() : f.project.filePath(QStringLiteral("Target.mdb"));
    // The target is created as an empty project before the import, because import adds cards to an
    // existing project.
    Schema::createProject(target, QStringLiteral("other"));
    const CliRun run = f.import(csv, {}, target);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // One line of output: the CSV path, the count 4, and the target as ProjectLocation::display
    // shows it, ending in a newline.
    QCOMPARE(run.out, (csv + QStringLiteral(": 4 cards added to ") + ProjectLocation::display(target) + QLatin1Char('\n'))
                          .toUtf8());

    ProjectDatabase imported(target);
    // The expected rows are read from the source project by the same function, so the comparison
    // covers every column except Kiv_Ref, in the same order.
    const QList<QStringList> expected = storedCards(f.project.db());
    QCOMPARE(expected.size(), 4);
    QCOMPARE(storedCards(imported), expected);
}

void TestImportCli::displayNamesAndPanelNamesImportBack()
{
    // A project whose fields and panels have names of their own exports
    // them; another with the same names reads them back.
    const auto name = [](ProjectDatabase &db) {
        // Display_name in tblTCA is what the export writes as a field's heading. Here lblKiv3
        // becomes Client, lblOwning_Panel Bay, and lblKiv_Start Job Date, as the expected CSV
        // below shows.
        db.exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Client' WHERE Kiv_Cardname = 'lblKiv3'"));
        db.exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Bay' WHERE Kiv_Cardname = 'lblOwning_Panel'"));
        db.exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Job Date' WHERE Kiv_Cardname = 'lblKiv_Start'"));
        // Panel 3 is named, so the Bay column holds Workshop rather than 3, and the import must
        // turn Workshop back into 3.
        db.exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'Workshop' WHERE Panel = 3"));
    };
    Fixture f;
    name(f.project.db());
    f.project.addCard({{"Owning_Panel", 3}, {"Kiv_Start", "2031-02-03"}, {"Kiv_End", "2031-02-03"},
                       {"Start_Time", "10:00:00"}, {"End_Time", "11:00:00"}, {"Kiv3", "Acme"}, {"Colour", 255},
                       {"Kiv_memo", "ring first"}});
    const QString csv = f.project.filePath(QStringLiteral("named.csv"));
    // The list picks fields by their display names, mixing the renamed ones with headings left as
    // they are. The CSV's columns follow this order, not the table's.
    const CliRun exported = f.cli.run({"export", f.project.path(), "--fields",
                                       "Job Date,Bay,Client,Color,Col-Desc,Memo field,As Entered", "--csv", csv});
    QVERIFY2(exported.exitCode == 0, exported.err.constData());
    QFile written(csv);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // BOM first, CRLF line ends, panel 3 written as Workshop, and colour 255 written both as its
    // number and, under Col-Desc, as the name Red.
    QCOMPARE(written.readAll(),
             Bom + "Job Date,Bay,Client,Color,Col-Desc,Memo field,As Entered\r\n"
                   "2031-02-03,Workshop,Acme,255,Red,ring first,1\r\n");

    const QString target = f.project.filePath(QStringLiteral("Target.mdb"));
    Schema::createProject(target, QStringLiteral("other"));
    {
        ProjectDatabase db(target);
        // The target gets the same names inside its own scope, so this handle is closed before the
        // import opens the file.
        name(db);
    }
    const CliRun run = f.import(csv, {}, target);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    ProjectDatabase imported(target);
    // The result is one concatenated line. It proves Workshop came back as panel 3 and that
    // Client, Job Date and Memo field found their columns.
    QCOMPARE(imported
                 .scalar(QStringLiteral("SELECT Owning_Panel || '|' || Kiv_Start || '|' || Kiv3 || '|' || Colour || '|' "
                                        "|| Kiv_memo FROM tblKivCards"))
                 .toString(),
             QStringLiteral("3|2031-02-03|Acme|255|ring first"));
}

void TestImportCli::everyRefusedLineIsNamedAndNothingIsWritten()
{
    Fixture f;
    // Line 3's memo runs over two lines, so the file's lines are not its
    // records: the bad dates are on lines 7 and 9.
    const QString csv = f.writeFile(QStringLiteral("bad.csv"), Bom + "Owning_Panel,Kiv_Start,Kiv3,Kiv_memo\r\n"
                                                                     "1,2030-01-02,one,\r\n"
                                                                     "1,2030-01-02,two,\"first\r\nsecond\"\r\n"
                                                                     "2,2030-01-03,three,\r\n"
                                                                     "2,2030-01-03,four,\r\n"
                                                                     "3,2030-02-30,five,\r\n"
                                                                     "3,2030-01-04,six,\r\n"
                                                                     "3,31/01/2030,seven,\r\n"
                                                                     "3,2030-01-05,eight,\r\n");
    // The project file's hash before the import. Comparing it afterwards shows the refusal wrote
    // nothing at all, not just that no cards were added.
    const QByteArray before = fileHash(f.project.path());
    const CliRun run = f.import(csv);
    QCOMPARE(run.exitCode, 1);
    const QString lead = QStringLiteral("kivcards-cli: ") + csv + QStringLiteral(": ");
    const QString notADate = QStringLiteral("Kiv_Start: Date Error: The Start Date \"%1\" is not a date: dates are "
                                            "written YYYY-MM-DD, from 0001-01-01 to 9999-12-31.");
    QCOMPARE(QString::fromUtf8(run.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{lead + QStringLiteral("Line 7: ") + notADate.arg(QStringLiteral("2030-02-30")),
                          lead + QStringLiteral("Line 9: ") + notADate.arg(QStringLiteral("31/01/2030")),
                          lead + QStringLiteral("nothing was imported")}));
    QCOMPARE(run.out, QByteArray());
    // Eight records in the file were valid, yet none is stored: one refused record stops them all.
    QCOMPARE(f.cardCount(), 0);
    QCOMPARE(fileHash(f.project.path()), before);
}

void TestImportCli::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");

    // The heading shared by most rows. Kiv5 is the field that the first row's message calls a top
    // field.
    const QByteArray heading = "Owning_Panel,Kiv_Start,Kiv5\r\n";
    // 10,000 characters draw the same over-30 message as 31 would; the cell's full length is not
    // echoed back.
    QTest::newRow("10,000 characters in a top field")
        << heading + "1,2030-01-01," + QByteArray(10000, 'x') + "\r\n"
        << "Line 2: Kiv5: KivCard Top: The data you have entered in this field is greater than 30 characters. "
           "Try inserting or pasting less data";
    // Only the start of this message is given. refusedFiles checks with contains, so a prefix is
    // enough.
    QTest::newRow("31 characters in a base field")
        << QByteArray("Owning_Panel,Kiv_Start,Kiv13\r\n1,2030-01-01,") + QByteArray(31, 'y') + "\r\n"
        << "Line 2: Kiv13: KivCard Base: The data you have entered";
    // The length 18 makes the QByteArray keep the embedded NUL. Without it the literal would end
    // after "a".
    QTest::newRow("a NUL byte") << heading + QByteArray("1,2030-01-01,a\0b\r\n", 18)
                                << "Line 2: this is not a CSV text file: it holds a NUL byte (binary data)";
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20)
                               << "Line 3: this is not a CSV text file: it holds a NUL byte (binary data)";
    QTest::newRow("UTF-16 text") << QByteArray(reinterpret_cast<const char *>(u"Owning_Panel,Kiv_Start"), 44)
                                 << "Line 1: this is not a CSV text file";
    // A lone 0xFC byte followed by r is not valid UTF-8. The file is therefore refused, not read
    // as some other encoding.
    QTest::newRow("Latin-1 text") << heading + "1,2030-01-01,Z\xfcrich\r\n"
                                  << "Line 2: this is not UTF-8 text; save the file as CSV in UTF-8 and try again";
    QTest::newRow("an unknown heading")
        << QByteArray("Owning_Panel,Kiv_Start,Customer\r\n1,2030-01-01,x\r\n")
        << "Line 1: heading \"Customer\" (column 3) is not a card field";
    // A heading made of SQL is refused as an unknown field like any other, and the message quotes
    // it whole.
    QTest::newRow("a heading that is SQL")
        << QByteArray("Owning_Panel,Kiv_Start,\"Kiv3); DROP TABLE tblKivCards; --\"\r\n1,2030-01-01,x\r\n")
        << "Line 1: heading \"Kiv3); DROP TABLE tblKivCards; --\" (column 3) is not a card field";
    // Headings match fields without regard to case, so kiv3 also fills Kiv3. The second claim to
    // the same field is refused, and the message names both headings.
    QTest::newRow("one field twice") << QByteArray("Owning_Panel,Kiv_Start,Kiv3,kiv3\r\n1,2030-01-01,x,y\r\n")
                                     << "Line 1: heading \"kiv3\" (column 4) fills Kiv3, which heading \"Kiv3\" fills "
                                        "already";
    QTest::newRow("no panel column") << QByteArray("Kiv_Start,Kiv3\r\n2030-01-01,x\r\n")
                                     << "Line 1: no column gives the Owning_Panel of the cards: every KivCard needs one";
    // This board's panels run 1 to 8, so 9 is refused. A panel can also be given by name, as the
    // next row and the "Panel 4" cell in semicolonsWithoutByteOrderMark show.
    QTest::newRow("a panel off the board") << heading + "9,2030-01-01,x\r\n"
                                           << "Line 2: Owning_Panel: there is no panel 9 on the board: its panels are "
                                              "1 to 8";
    QTest::newRow("a panel nobody is called") << heading + "Loading bay,2030-01-01,x\r\n"
                                              << "Line 2: Owning_Panel: no panel of the board is called \"Loading bay\"";
    QTest::newRow("no start date") << heading + "1,,x\r\n"
                                   << "Line 2: Kiv_Start: every KivCard needs a start date";
    // A five-digit year is read as a date but is outside the range, so it draws the out-of-range
    // message rather than the not-a-date one.
    QTest::newRow("a year the project cannot hold")
        << heading + "1,10000-01-01,x\r\n"
        << "Line 2: Kiv_Start: Date Out of Range: The Start Date 10000-01-01 is outside the dates KivCards can hold "
           "(0001-01-01 to 9999-12-31).";
    QTest::newRow("the end before the start")
        << QByteArray("Owning_Panel,Kiv_Start,Kiv_End\r\n1,2030-01-02,2030-01-01\r\n")
        << "Line 2: Kiv_End: End Date Error: Your End Date is before Your Start Date";
    QTest::newRow("the end time before the start time")
        << QByteArray("Owning_Panel,Kiv_Start,Start_Time,End_Time\r\n1,2030-01-02,09:00:00,08:00:00\r\n")
        << "Line 2: End_Time: End Time Error: Your End Time is before Your Start Time";
    QTest::newRow("not a time") << QByteArray("Owning_Panel,Kiv_Start,Start_Time\r\n1,2030-01-02,25:00\r\n")
                                << "Line 2: Start_Time: \"25:00\" is not a time: times are written hh:mm:ss";
    // 16777216 is one past 16777215, the highest colour the message allows.
    QTest::newRow("a colour past white") << QByteArray("Owning_Panel,Kiv_Start,Colour\r\n1,2030-01-02,16777216\r\n")
                                         << "Line 2: Colour: \"16777216\" is not a colour: colours are whole numbers "
                                            "from 0 to 16777215 (0x00BBGGRR)";
    QTest::newRow("a colour nobody names") << QByteArray("Owning_Panel,Kiv_Start,Col-Desc\r\n1,2030-01-02,Mauvish\r\n")
                                           << "Line 2: Col-Desc: no colour is called \"Mauvish\"";
    QTest::newRow("not yes or no") << QByteArray("Owning_Panel,Kiv_Start,Removed\r\n1,2030-01-02,maybe\r\n")
                                   << "Line 2: Removed: \"maybe\" is not True or False";
    QTest::newRow("a quote never closed") << heading + "1,2030-01-01,x\r\n1,2030-01-01,\"open\r\nstill open\r\n"
                                          << "Line 3: a cell opened with a double quote is never closed";
    QTest::newRow("text after a closing quote") << heading + "1,2030-01-01,\"closed\"then\r\n"
                                                << "Line 2: text follows the closing double quote of a cell";
    // A record with fewer cells than the heading is refused, and the message gives both counts.
    QTest::newRow("a cell short") << heading + "1,2030-01-01\r\n" << "Line 2: 2 cells where the heading line has 3";
    // With no record at all there is no line to name, so this message and the empty file's carry
    // no "Line" prefix.
    QTest::newRow("headings alone") << heading << "the file holds no KivCards, only its headings";
    QTest::newRow("an empty file") << QByteArray() << "the file is empty";
}

void TestImportCli::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    Fixture f;
    // The project already holds one card, so a count of 1 afterwards shows the refused file
    // neither added nor removed anything.
    f.project.addCard({{"Owning_Panel", 1}, {"Kiv_Start", "2030-01-01"}, {"Kiv3", "already there"}});
    const QString csv = f.writeFile(QStringLiteral("in.csv"), bytes);
    const QByteArray before = fileHash(f.project.path());
    const CliRun run = f.import(csv);
    QCOMPARE(run.exitCode, 1);
    const QString err = QString::fromUtf8(run.err);
    // contains rather than equality, because a row may give only the start of its message.
    QVERIFY2(err.contains(QStringLiteral("kivcards-cli: ") + csv + QStringLiteral(": ") + said), run.err.constData());
    // Whatever the error, standard error ends with the line saying nothing was imported.
    QVERIFY2(err.endsWith(csv + QStringLiteral(": nothing was imported\n")), run.err.constData());
    QCOMPARE(fileHash(f.project.path()), before);
    QCOMPARE(f.cardCount(), 1);
}

void TestImportCli::theRetroOptionRefusesPastCards()
{
    Fixture f;
    // Allow_Retro = 0 sets the project's option that refuses cards dated before today.
    f.project.db().exec(QStringLiteral("UPDATE tblOrg SET Allow_Retro = 0"));
    const QDate today = QDate::currentDate();
    const QString csv = f.writeFile(QStringLiteral("past.csv"),
                                    "Owning_Panel,Kiv_Start\r\n1," + today.toString(Qt::ISODate).toLatin1() + "\r\n1,"
                                        + today.addDays(-1).toString(Qt::ISODate).toLatin1() + "\r\n");
    const CliRun run = f.import(csv);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(
                 QStringLiteral("Line 3: Kiv_Start: OOOOOpppps: You are trying to add a job prior to todays date You "
                                "have set your options not to allow this, entry for ")),
             run.err.constData());
    QVERIFY(!run.err.contains("Line 2"));
    QCOMPARE(f.cardCount(), 0);
}

void TestImportCli::semicolonsWithoutByteOrderMark()
{
    Fixture f;
    // A spreadsheet of a country that writes decimal commas: semicolons
    // between cells, LF line ends, no byte-order mark.
    const QString csv = f.writeFile(QStringLiteral("semi.csv"), "Owning_Panel;Kiv_Start;Kiv3;Kiv4;Y_Coord\n"
                                                                "2;2030-05-01;Smith, J;\"a;b\";1200\n"
                                                                "Panel 4;2030-05-02;Jones;;\n");
    const CliRun run = f.import(csv);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(f.cardCount(), 2);
    // With semicolons between cells, a comma is plain text. A cell quoted with semicolons inside
    // keeps them, as Kiv4 "a;b" shows.
    QCOMPARE(f.text("Kiv3", 0), QStringLiteral("Smith, J"));
    QCOMPARE(f.text("Kiv4", 0), QStringLiteral("a;b"));
    // The second record gave its panel as "Panel 4", and it is stored as panel 4.
    QCOMPARE(f.text("Owning_Panel", 1), QStringLiteral("4"));
    // What the file leaves out is what the editor gives a new card.
    const auto card = f.project.db().first(QStringLiteral("SELECT Kiv_End, Start_Time, End_Time, Colour, User_Id, "
                                                          "Created_date, Y_Coord FROM tblKivCards ORDER BY Kiv_Ref"));
    QVERIFY(card);
    // The first record gave no end date or times, so Kiv_End takes the start date, and the times
    // are 12:00:00 and 12:30:00.
    QCOMPARE(card->value(0).toString(), QStringLiteral("2030-05-01"));
    QCOMPARE(card->value(1).toString(), QStringLiteral("12:00:00"));
    QCOMPARE(card->value(2).toString(), QStringLiteral("12:30:00"));
    // The colour the file omitted is compared as a whole number.
    QCOMPARE(card->value(3).toLongLong(), 0xFF80FF);
    // User_Id is the login the import ran as, and Created_date is the day the import ran.
    QCOMPARE(card->value(4).toString(), QStringLiteral("planner"));
    QCOMPARE(card->value(5).toString(), QDate::currentDate().toString(Qt::ISODate));
    // The cell 1200 is stored as the number 1200.0.
    QCOMPARE(card->value(6).toDouble(), 1200.0);
}

void TestImportCli::quotesSeparatorsAndLineBreaksInsideCells()
{
    Fixture f;
    // In record one, doubled quotes become one quote, commas inside quotes stay text, and the
    // memo's CRLF, lone LF and lone CR are kept as written. Record two has an empty quoted cell, a
    // cell of one quote written as four quotes, and x.
    const QString csv = f.writeFile(QStringLiteral("quotes.csv"),
                                    Bom + "Owning_Panel,Kiv_Start,Kiv3,Kiv4,Kiv_memo\r\n"
                                          "1,2030-01-01,\"He said \"\"hi\"\"\",\"a, b, c\",\"one\r\ntwo\nthree\r\"\r\n"
                                          "1,2030-01-01,\"\",\"\"\"\",\"x\"\r\n");
    const CliRun run = f.import(csv);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(f.text("Kiv3", 0), QStringLiteral("He said \"hi\""));
    QCOMPARE(f.text("Kiv4", 0), QStringLiteral("a, b, c"));
    QCOMPARE(f.text("Kiv_memo", 0), QStringLiteral("one\r\ntwo\nthree\r"));
    // The empty quoted Kiv3 is stored as Null, not as an empty text. That is why this asks IS
    // NULL: text() would give an empty string either way.
    QVERIFY(f.project.db().scalar(QStringLiteral("SELECT Kiv3 IS NULL FROM tblKivCards ORDER BY Kiv_Ref LIMIT 1 OFFSET 1")).toBool());
    QCOMPARE(f.text("Kiv4", 1), QStringLiteral("\""));
}

void TestImportCli::formulaLikeCellsAreStoredAsText()
{
    // As the file writes a cell, and as it is stored: the export's guard
    // (a quoted cell with "'" before a formula) comes off; nothing is run.
    const QList<QPair<QByteArray, QString>> cells{
        {"=SUM(A1:A3)", "=SUM(A1:A3)"},         {"\"'=SUM(A1:A3)\"", "=SUM(A1:A3)"},
        {"+44 20", "+44 20"},                   {"\"'+44 20\"", "+44 20"},
        {"-5", "-5"},                           {"\"'-5\"", "-5"},
        {"@home", "@home"},                     {"\"'@home\"", "@home"},
        {"\"'\t=tab\"", "\t=tab"},              {"'=typed so", "'=typed so"},
        {"\"'plain\"", "'plain"},               {"100% of it", "100% of it"},
        {"'); DROP TABLE tblKivCards; --", "'); DROP TABLE tblKivCards; --"},
        {"\"=HYPERLINK(\"\"http://x\"\")\"", "=HYPERLINK(\"http://x\")"},
    };
    Fixture f;
    // The apostrophe comes off only in a quoted cell and only before =, +, -, @ or a tab. An
    // unquoted '=typed so and a quoted 'plain both keep it.
    QByteArray bytes = Bom + "Owning_Panel,Kiv_Start,Kiv3\r\n";
    for (const auto &[written, stored] : cells)
        bytes += "1,2030-01-01," + written + "\r\n";
    const CliRun run = f.import(f.writeFile(QStringLiteral("formulas.csv"), bytes));
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(f.cardCount(), int(cells.size()));
    for (int i = 0; i < cells.size(); ++i)
        QCOMPARE(f.text("Kiv3", i), cells.at(i).second);
}

void TestImportCli::dryRunChecksAndLeavesTheFileAsItWas()
{
    Fixture f;
    f.project.addCard({{"Owning_Panel", 1}, {"Kiv_Start", "2030-01-01"}});
    const QString good = f.writeFile(QStringLiteral("good.csv"), "Owning_Panel,Kiv_Start\r\n1,2030-01-02\r\n2,2030-01-03\r\n");
    const QString bad = f.writeFile(QStringLiteral("bad.csv"), "Owning_Panel,Kiv_Start\r\n1,2030-01-02\r\n99,2030-01-03\r\n");
    // The test's own handle is closed first, so the hash below is of the file as it lies on disk.
    f.project.db().close();
    const QByteArray before = fileHash(f.project.path());

    CliRun run = f.import(good, {QStringLiteral("--dry-run")});
    QCOMPARE(run.exitCode, 0);
    // A dry run exits 0 and reports how many cards it would add, naming the project by the path it
    // was given.
    QCOMPARE(run.out, (good + QStringLiteral(": 2 cards would be added to ") + f.project.path()
                       + QStringLiteral(" (a dry run: nothing was written)\n")).toUtf8());
    QCOMPARE(fileHash(f.project.path()), before);

    run = f.import(bad, {QStringLiteral("--dry-run")});
    QCOMPARE(run.exitCode, 1);
    // The bad file's second record names panel 99. A dry run still checks every record and fails
    // with exit 1.
    QVERIFY(run.err.contains("Line 3: Owning_Panel: there is no panel 99 on the board"));
    QCOMPARE(fileHash(f.project.path()), before);
    // The project's own file is no CSV file.
    run = f.import(f.project.path(), {QStringLiteral("--dry-run")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.err.contains("this is not a CSV text file"));
    QCOMPARE(fileHash(f.project.path()), before);
    // Only the card added before the dry runs is there.
    QCOMPARE(f.cardCount(), 1);
}

void TestImportCli::anotherUsersLockStopsTheWholeImport()
{
    Fixture f;
    const QString csv = f.writeFile(QStringLiteral("cards.csv"), "Owning_Panel,Kiv_Start\r\n1,2030-01-02\r\n2,2030-01-03\r\n");
    {
        // A second connection opens a transaction on the same file and holds it until the end of
        // this block.
        ProjectDatabase other(f.project.path());
        Transaction held(other);  // another user is writing
        const CliRun run = f.import(csv);
        QCOMPARE(run.exitCode, 1);
        // The import fails as a whole: exit 1, a single line naming the project and
        // ProjectLockedText, and nothing on standard output.
        QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("kivcards-cli: cannot import into %1: %2\n")
                                                 .arg(f.project.path(), ProjectLockedText));
        QCOMPARE(run.out, QByteArray());
    }
    // The held transaction ended with the block, and none of the file's cards is in the project.
    QCOMPARE(f.cardCount(), 0);
    // Once the other user is done, the same file goes in whole.
    const CliRun run = f.import(csv);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(f.cardCount(), 2);
}

void TestImportCli::loginsAndArguments()
{
    Fixture f;
    const QString csv = f.writeFile(QStringLiteral("cards.csv"), "Owning_Panel,Kiv_Start\r\n1,2030-01-02\r\n");
    const QStringList viewer = f.cli.addUser(QStringLiteral("viewer"), QStringLiteral("viewer-pass"),
                                             QStringLiteral("read-only"));
    // A read-only user is refused with exit 1, the same code as a refused file.
    CliRun run = f.cli.run(QStringList{"import", f.project.path(), "--csv", csv} + viewer);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.err.contains("viewer is a read-only user and may not import cards"));

    // Missing or wrong arguments exit 2: no --user, no --csv, or a CSV path that does not exist.
    run = f.cli.run({"import", f.project.path(), "--csv", csv});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains("--user LOGIN is needed to import cards"));
    run = f.cli.run(QStringList{"import", f.project.path()} + f.planner);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains("--csv IN.csv missing"));
    run = f.import(f.project.filePath(QStringLiteral("missing.csv")));
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains("missing.csv: no such file"));
    // None of the four runs stored a card.
    QCOMPARE(f.cardCount(), 0);
}

KIVCARDS_TEST_MAIN(TestImportCli)
#include "tst_importcli.moc"
