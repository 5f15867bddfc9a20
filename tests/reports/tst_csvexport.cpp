// The report builder's CSV file, byte for byte: a small project whose cards
// hold every awkward value a column can carry (quotes, commas, line breaks,
// non-ASCII, text a spreadsheet would take for a formula, dates and times
// written by other programs, blobs, numbers in text columns, text in number
// columns, bytes that are not UTF-8) exported three ways, each compared with
// the file the exporter wrote for it when these expected files were made.
#include "support/testmain.h"
#include "reports/csvwriter.h"
#include "reports/reportbuilder.h"
#include "store/orgsettings.h"
#include "store/projectdatabase.h"
#include "support/testproject.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QDate Displayed(2008, 3, 15);

// Every column of every card is set here, so the file depends on nothing else.
// Without foreign values the last card, which holds what only another
// program can leave in a file, is left out.
class OddCards {
public:
    enum class Values { WithForeign, OwnOnly };

    explicit OddCards(Values values = Values::WithForeign)
    {
        ProjectDatabase &db = project.db();
        alias("lblOwning_Panel", "Engineer");
        alias("lblKiv3", "Client, \"firm\"");
        alias("lblKiv4", "-Job");
        alias("lblKiv_Start", "Start");
        alias("lblStart_Time", "From");
        alias("lblEnd_Time", "To");
        db.exec(QStringLiteral("UPDATE tblPanel SET Display_name = ? WHERE Panel = 1"), {QStringLiteral("Dunn, \"Crew\"")});
        db.exec(QStringLiteral("UPDATE tblPanel SET Display_name = ? WHERE Panel = 2"), {QStringLiteral("Smith\nJones")});
        db.exec(QStringLiteral("UPDATE tblPanel SET Display_name = ? WHERE Panel = 3"), {QStringLiteral("+Three")});
        db.exec(QStringLiteral("DELETE FROM tblPanel WHERE Panel = 8"));
        ColourTable::ensure(db, QString());

        // Text of every kind, on a plain card.
        add({{"Owning_Panel", 2}, {"Kiv_Start", "2008-03-15"}, {"Kiv_End", "2008-03-15"},
             {"Start_Time", "09:00:00"}, {"End_Time", "10:30:00"}, {"Kiv3", "Acme"},
             {"Kiv4", "Say \"hi\""}, {"Kiv5", "a,b"}, {"Kiv6", "line1\nline2"}, {"Kiv7", "crlf\r\nend"},
             {"Kiv8", "cr\ronly"}, {"Kiv9", QStringLiteral("\u0141\u00f3d\u017a \u2013 caf\u00e9")},
             {"Kiv10", QStringLiteral("\U0001F69A van")}, {"Kiv11", "=SUM(A1:A3)"}, {"Kiv12", "+44 113 496 0000"},
             {"Kiv13", "-5"}, {"Kiv14", "@home"}, {"Kiv15", "\tTabbed"}, {"Kiv16", "\rCR first"},
             {"Kiv17", "=\"x\",y"}, {"Kiv18", " =spaced"}, {"Kiv19", QStringLiteral("")}, {"Kiv20", QVariant()},
             {"Kiv_memo", "Long memo, with \"quotes\"\r\nand lines\nand = signs"}, {"Colour", 8454143},
             {"Completed", 0}, {"Removed", 0}, {"X_Coord", 120}, {"Y_Coord", 1234.0}, {"Created_date", "2008-03-01"},
             {"Card_Date", "2008-03-02"}, {"User_Id", "anne"}, {"Completed_Date", QVariant()},
             {"Removed_Date", QVariant()}, {"Removed_by", QVariant()}, {"Removed_Reason", QVariant()}});
        // Dates and times as other programs write them.
        add({{"Owning_Panel", 1}, {"Kiv_Start", "2008-03-15 10:30:00"}, {"Kiv_End", "2008-13-45"},
             {"Start_Time", "9:05"}, {"End_Time", " 09:05:00 "}, {"Kiv3", QStringLiteral("\u00c6r\u00f8, \"\u00d8\"")},
             {"Kiv4", "Boiler"}, {"Colour", 255}, {"Completed", 1}, {"Removed", 0}, {"X_Coord", -40},
             {"Y_Coord", 0.1}, {"Created_date", "0000-01-01"}, {"Card_Date", "15/03/2008"},
             {"Completed_Date", "2008-3-5"}, {"Removed_Date", " 2008-03-15"}, {"User_Id", "@admin"},
             {"Kiv_memo", QStringLiteral("")}});
        // A removed card.
        add({{"Owning_Panel", 3}, {"Kiv_Start", "2008-02-29"}, {"Kiv_End", "2009-02-29"}, {"Start_Time", "25:00:00"},
             {"End_Time", "noon"}, {"Kiv3", "Gone"}, {"Completed", 2}, {"Removed", 1}, {"Removed_Date", "2008-03-16"},
             {"Removed_by", "bob"}, {"Removed_Reason", "Cancelled, \"no show\""}, {"Y_Coord", 1e20},
             {"Created_date", "2008-03-15T08:00:00"}, {"Completed_Date", "2008-02-30T10:00"}});
        // Numbers where text is kept, and the other way round.
        add({{"Owning_Panel", 2}, {"Kiv_Start", "2008-03-16"}, {"Kiv_End", 20080316}, {"Start_Time", "9:05:07"},
             {"End_Time", "24:00:00"}, {"Kiv3", 42}, {"Kiv4", 2.5}, {"Colour", QVariant()}, {"Completed", -1},
             {"Removed", 0}, {"Y_Coord", 3.141592653589793}, {"X_Coord", 0}});
        // The first and the last day a project holds.
        add({{"Owning_Panel", 2}, {"Kiv_Start", "9999-12-31"}, {"Kiv_End", "0001-01-01"}, {"Start_Time", "23:59:59"},
             {"End_Time", "00:00:00"}, {"Kiv3", "Edges"}, {"Removed", 0}, {"Y_Coord", -0.0}});
        // A card in a panel without a panel row, and one without a date:
        // neither is in any of the files.
        add({{"Owning_Panel", 8}, {"Kiv_Start", "2008-03-15"}, {"Kiv3", "Orphan"}, {"Removed", 0}});
        add({{"Owning_Panel", 1}, {"Kiv_Start", QVariant()}, {"Kiv3", "Undated"}, {"Removed", 0}});
        if (values == Values::OwnOnly)
            return;
        // Values only another program can leave: blobs, bytes that are not
        // UTF-8, text in yes/no and number columns, a real in an integer one.
        const qint64 odd = add({{"Owning_Panel", 1}, {"Start_Time", "09:00:00"}, {"Removed", 0}});
        db.exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = CAST(X'41C3' AS TEXT), Kiv4 = X'E282AC',"
                               " Kiv5 = X'FF00', Kiv6 = CAST(X'E282' AS TEXT), Kiv_Start = X'323030382D30332D3135',"
                               " Kiv_End = X'3039', Completed = 'yes', Y_Coord = '12abc', X_Coord = 2.5,"
                               " End_Time = CAST(X'3039C33A3030' AS TEXT) WHERE Kiv_Ref = ?"),
                {odd});
    }

    void alias(const char *cardName, const char *display)
    {
        project.db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = ?, Showme = 1 WHERE Kiv_Cardname = ?"),
                          {QString::fromUtf8(display), QString::fromLatin1(cardName)});
    }

    qint64 add(const QVariantMap &columns) { return project.addCard(columns); }

    BuilderField field(const QString &text)
    {
        const QList<BuilderField> fields =
            BuilderFields::list(OrgSettingsStore::load(project.db()).aliases, QStringLiteral("Colour"));
        for (const BuilderField &entry : fields)
            if (entry.text == text)
                return entry;
        qFatal("no field %s", qPrintable(text));
    }

    QByteArray exported(const QStringList &fields, const BuilderOptions &options)
    {
        return exportedFrom(project.db(), fields, options);
    }
    // The same export from another project (this one's server copy, say).
    QByteArray exportedFrom(ProjectDatabase &db, const QStringList &fields, const BuilderOptions &options)
    {
        ReportChoice choice;
        for (const QString &text : fields)
            choice.choose(field(text));
        const BuilderQuery query = ReportBuilder::build(db.dialect(), choice, options, Displayed, false);
        const QString path = dir.filePath(QStringLiteral("export.csv"));
        if (CsvExport::write(db, query.query, query.csvHeader, path) == 0)
            return {};
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestProject project;
    QTemporaryDir dir;
};

QByteArray expectedFile(const QString &name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("reports/data/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two files compared line by line: the first line that differs says more
// than two long byte strings.
void compareByLine(const QByteArray &actual, const QByteArray &expected)
{
    if (actual == expected)
        return;
    const QList<QByteArray> got = actual.split('\n');
    const QList<QByteArray> want = expected.split('\n');
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
        QCOMPARE(got.at(i), want.at(i));
    QCOMPARE(got.size(), want.size());
}

}  // namespace

class TestCsvExport : public QObject {
    Q_OBJECT
private slots:
    void fileIsAsBefore_data();
    void fileIsAsBefore();
    void serverCopyExportsAlike_data();
    void serverCopyExportsAlike();
    void anotherUsersLockLeavesNoFile();
    void queryPlans_data();
    void queryPlans();
};

void TestCsvExport::fileIsAsBefore_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("useDate");
    QTest::addColumn<int>("criterion");
    QTest::addColumn<bool>("includeRemoved");
    QTest::addColumn<QString>("expected");
    // By panel and card number, as "All fields" and the memo ask.
    QTest::newRow("all fields, every card") << QStringList{BuilderFields::AllFields} << false << 0 << true
                                            << QStringLiteral("csv-all-fields.csv");
    QTest::newRow("named fields and the memo, week of the date")
        << QStringList{"Engineer", "Client, \"firm\"", "Start", "From", "Colour", "Col-Desc", "Memo field"} << true << 1
        << false << QStringLiteral("csv-week-with-memo.csv");
    // Eight fields: by the fields' values in turn.
    QTest::newRow("eight fields, every date")
        << QStringList{"-Job", "Client, \"firm\"", "Start", "To", "Kiv5", "Kiv6", "Kiv7", "Engineer"} << false << 0
        << false << QStringLiteral("csv-eight-fields.csv");
}

void TestCsvExport::fileIsAsBefore()
{
    QFETCH(QStringList, fields);
    QFETCH(bool, useDate);
    QFETCH(int, criterion);
    QFETCH(bool, includeRemoved);
    QFETCH(QString, expected);

    OddCards cards;
    BuilderOptions options;
    options.useDate = useDate;
    options.criterion = criterion;
    options.includeRemoved = includeRemoved;
    const QByteArray bytes = cards.exported(fields, options);
    const QByteArray wanted = expectedFile(expected);
    QVERIFY2(!wanted.isEmpty(), qPrintable(expected));
    compareByLine(bytes, wanted);
}

void TestCsvExport::serverCopyExportsAlike_data() { fileIsAsBefore_data(); }

// The project's copy on the server exports the same file, byte for byte.
void TestCsvExport::serverCopyExportsAlike()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    QFETCH(QStringList, fields);
    QFETCH(bool, useDate);
    QFETCH(int, criterion);
    QFETCH(bool, includeRemoved);

    OddCards cards(OddCards::Values::OwnOnly);
    const ServerCopy copy(cards.project.path());
    ProjectDatabase server(copy.uri());
    BuilderOptions options;
    options.useDate = useDate;
    options.criterion = criterion;
    options.includeRemoved = includeRemoved;
    const QByteArray fromFile = cards.exported(fields, options);
    QVERIFY(fromFile.count('\n') > 2);
    const QByteArray fromServer = cards.exportedFrom(server, fields, options);
    compareByLine(fromServer, fromFile);
}

// Another program holding the file exclusively (in the middle of its
// commit) past the busy timeout: the export says the project is locked,
// and no file, not even a part of one, is left.
void TestCsvExport::anotherUsersLockLeavesNoFile()
{
    OddCards cards;
    ProjectDatabase other(cards.project.path());
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    try {
        cards.exported({BuilderFields::AllFields}, BuilderOptions{});
        QFAIL("the export read through another user's exclusive lock");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::RecordLocked);
        QCOMPARE(error.description(), ProjectLockedText);
    }
    other.exec(QStringLiteral("ROLLBACK"));
    QCOMPARE(QDir(cards.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Once it is let go, the same export goes through.
    QVERIFY(cards.exported({BuilderFields::AllFields}, BuilderOptions{}).startsWith("\xEF\xBB\xBF"));
}

// How SQLite reads the cards: a whole project in file order, then sorted
// (never the panel or date index with a lookup of the row per card); a date's
// cards through the date index; the look for any card without a sort.
void TestCsvExport::queryPlans_data()
{
    QTest::addColumn<bool>("useDate");
    QTest::addColumn<QString>("readsBy");
    QTest::newRow("every card") << false << QStringLiteral("SCAN tblKivCards");
    QTest::newRow("a week") << true << QStringLiteral("SEARCH tblKivCards USING INDEX idxKivCardsStart");
}

void TestCsvExport::queryPlans()
{
    QFETCH(bool, useDate);
    QFETCH(QString, readsBy);
    OddCards cards;
    ReportChoice choice;
    choice.choose(cards.field(BuilderFields::AllFields));
    BuilderOptions options;
    options.useDate = useDate;
    options.criterion = 1;
    const BuilderQuery query = ReportBuilder::build(cards.project.db().dialect(), choice, options, Displayed, false);
    const auto plan = [&](const BoundSql &sql) {
        QStringList steps;
        QSqlQuery rows = cards.project.db().exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql.sql, sql.values);
        while (rows.next())
            steps << rows.value(3).toString();
        return steps;
    };
    const QStringList rows = plan(query.query);
    QVERIFY2(rows.first().startsWith(readsBy), qPrintable(rows.join(QStringLiteral("; "))));
    QVERIFY2(!rows.join(QLatin1Char(' ')).contains(QStringLiteral("idxKivCardsPanel")),
             qPrintable(rows.join(QStringLiteral("; "))));
    const QStringList anyRow = plan(query.anyRow);
    QVERIFY2(!anyRow.join(QLatin1Char(' ')).contains(QStringLiteral("B-TREE")), qPrintable(anyRow.join(QStringLiteral("; "))));
}

KIVCARDS_TEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
