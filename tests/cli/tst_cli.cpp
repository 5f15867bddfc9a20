// The command-line companion, run as the real kivcards-cli program on real
// project files: new, generate and board, and how it answers bad arguments.
#include "support/testmain.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "store/settingsstore.h"
#include "store/userview.h"
#include "support/clirunner.h"
#include "support/testproject.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An unreadable or missing file gives an empty array, so such files compare equal to empty ones.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// SHA-256 over every column of every card in Kiv_Ref order, each value as UTF-8 text followed by
// 0x1f, so values cannot run together ("ab","c" and "a","bc" hash differently); null and empty
// text hash the same.
QByteArray cardDigest(const QString &path)
{
    ProjectDatabase db(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QSqlQuery query = db.exec(QStringLiteral("SELECT * FROM tblKivCards ORDER BY Kiv_Ref"));
    while (query.next()) {
        for (int i = 0; i < query.record().count(); ++i)
            hash.addData(query.value(i).toString().toUtf8() + '\x1f');
    }
    return hash.result();
}

int cardCount(const QString &path)
{
    return ProjectDatabase(path).scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt();
}

// Button numbers as text in the JSON's order, so a comparison checks both which cards are shown
// and their order.
QStringList buttonsOf(const QJsonObject &board)
{
    QStringList buttons;
    for (const QJsonValue &card : board.value(QStringLiteral("cards")).toArray())
        buttons << QString::number(card.toObject().value(QStringLiteral("button")).toInt());
    return buttons;
}

// An empty object when no card has the button, so later comparisons fail on default values instead
// of crashing.
QJsonObject cardWithButton(const QJsonObject &board, int button)
{
    for (const QJsonValue &card : board.value(QStringLiteral("cards")).toArray())
        if (card.toObject().value(QStringLiteral("button")).toInt() == button)
            return card.toObject();
    return {};
}

// A project with a handful of known cards on Saturday 15 March 2008 and one
// the day after; the board selects by date.
class KnownBoard {
public:
    // Use_Date is switched on so the board selects by date; buttons come out as panel × 100 plus
    // position, e.g. Stray and One on panel 1 give 101 and 102, Tomorrow on panel 3 gives 301.
    KnownBoard()
    {
        project.db().exec(QStringLiteral("UPDATE tblOrg SET Use_Date = 1"));
        alpha = add(2, "2008-03-15", "Alpha", "Boiler", "12 Mill Lane", "01632 960001", 0x80FFFF);
        obrien = add(2, "2008-03-15", "O'Brien 50%", "", "Zürich", "", 0xC0FFC0);
        stray = add(0, "2008-03-15", "Stray", "Lost", "", "", 0x80FFFF);
        completed = add(1, "2008-03-15", "One", "", "", "", 0xFFC0C0, {{"Completed", 1}});
        add(3, "2008-03-15", "Gone", "", "", "", 0xFFC0C0, {{"Removed", 1}});
        tomorrow = add(3, "2008-03-16", "Tomorrow", "", "", "", 0xC0C0FF);
    }

    // Every card runs 09:00–10:00 on one day; the colour is stored as a 64-bit integer.
    qint64 add(int panel, const char *date, const char *kiv3, const char *kiv4, const char *kiv5, const char *kiv6,
               quint32 colour, const QVariantMap &more = {})
    {
        QVariantMap columns{{"Owning_Panel", panel},
                            {"Kiv_Start", QString::fromLatin1(date)},
                            {"Kiv_End", QString::fromLatin1(date)},
                            {"Start_Time", "09:00:00"},
                            {"End_Time", "10:00:00"},
                            {"Kiv3", QString::fromUtf8(kiv3)},
                            {"Kiv4", QString::fromUtf8(kiv4)},
                            {"Kiv5", QString::fromUtf8(kiv5)},
                            {"Kiv6", QString::fromUtf8(kiv6)},
                            {"Colour", qint64(colour)}};
        // Keys in more replace the defaults of the same name, as QVariantMap::insert does for a
        // whole map.
        columns.insert(more);
        return project.addCard(columns);
    }

    // Lets go of the test's own connection before the program runs.
    QString path()
    {
        project.db().close();
        return project.path();
    }

    TestProject project;
    // Zero until the constructor adds the cards; the removed card's reference is not kept.
    qint64 alpha = 0, obrien = 0, stray = 0, completed = 0, tomorrow = 0;
};

}  // namespace

// Each test runs the real kivcards-cli process through m_cli and checks its exit code, stderr and
// JSON output.
class CliTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void newCreatesAProjectAndRefusesAnExistingFile();
    void generateMakesTheCardsAskedForAndRepeatsForASeed();
    void generateRefusesAnExistingFile();
    void badArgumentsGiveUsageAndExitCode2_data();
    void badArgumentsGiveUsageAndExitCode2();

    void boardPlacesTheDaysCards();
    void boardSelectsByTheViewAskedFor_data();
    void boardSelectsByTheViewAskedFor();
    void boardUsesTheUsersStoredViewAndOptions();
    void boardListsTheMessagesOfTheRefresh();
    void boardOfAFileThatIsNoProjectFails_data();
    void boardOfAFileThatIsNoProjectFails();
    void boardShowsTodayWithoutADate();
    void pathsAreFileNamesNeverUris();
    void boardLeavesTheFileByteForByte_data();
    void boardLeavesTheFileByteForByte();
    void boardReanalysedByAField();
    void boardFlipRefusalsAndErrors_data();
    void boardFlipRefusalsAndErrors();
    void compactReportsBothSizes();
    void compactRefusedWhileInUse();

private:
    CliRunner m_cli;
    // "--user" and the full user that runs the commands that write.
    QStringList m_planner;
};

void CliTest::initTestCase()
{
    // When KIVCARDS_BIN_DIR is unset, QDir of the empty string is the current directory, so the
    // program is looked for there.
    const QString program = QDir(qEnvironmentVariable("KIVCARDS_BIN_DIR")).filePath(QStringLiteral("kivcards-cli"));
    QVERIFY2(QFile::exists(program), qPrintable(program + " is missing; set KIVCARDS_BIN_DIR"));
    // Made once for all tests and appended to commands that write, such as --flip and compact.
    m_planner = m_cli.addUser(QStringLiteral("planner"), QStringLiteral("planner-pass"));
}

void CliTest::newCreatesAProjectAndRefusesAnExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Works.mdb"));
    const CliRun made = m_cli.run({QStringLiteral("new"), path});
    QCOMPARE(made.exitCode, 0);
    ProjectDatabase db(path);
    for (const QString &table : Schema::requiredTables())
        QVERIFY2(db.tableExists(table), qPrintable(table));
    // A new project has eight panels.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblPanel")).toInt(), 8);
    // Closed so the second run meets the file as a finished project.
    db.close();

    // The second "new" must leave the file exactly as it was, byte for byte.
    const QByteArray before = fileBytes(path);
    const CliRun again = m_cli.run({QStringLiteral("new"), path});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains("already exists"), again.err.constData());
    QCOMPARE(fileBytes(path), before);
}

void CliTest::generateMakesTheCardsAskedForAndRepeatsForASeed()
{
    QTemporaryDir dir;
    // Failures are only warned about here; the exit codes are checked after all three runs.
    auto generate = [&](const QString &name, const QString &seed) {
        const QString path = dir.filePath(name);
        const CliRun run = m_cli.run({QStringLiteral("generate"), path, QStringLiteral("--cards"), QStringLiteral("400"),
                                      QStringLiteral("--panels"), QStringLiteral("6"), QStringLiteral("--days"),
                                      QStringLiteral("30"), QStringLiteral("--seed"), seed});
        if (run.exitCode != 0)
            qWarning("%s", run.err.constData());
        return std::make_pair(run, path);
    };
    // Two files from seed 11 and one from seed 12.
    const auto [first, firstPath] = generate(QStringLiteral("a.mdb"), QStringLiteral("11"));
    const auto [second, secondPath] = generate(QStringLiteral("b.mdb"), QStringLiteral("11"));
    const auto [other, otherPath] = generate(QStringLiteral("c.mdb"), QStringLiteral("12"));
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(other.exitCode, 0);
    QVERIFY2(first.out.contains("Generated 400 cards on 6 panels"), first.out.constData());

    QCOMPARE(cardCount(firstPath), 400);
    // The same seed gives identical cards, a different seed different ones.
    QCOMPARE(cardDigest(firstPath), cardDigest(secondPath));
    QVERIFY(cardDigest(firstPath) != cardDigest(otherPath));

    // The cards end today and start no earlier than the days asked for.
    ProjectDatabase db(firstPath);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblPanel")).toInt(), 6);
    // ISO dates compare as text in date order; --days 30 spans today and the 29 days before, so
    // starts lie between today − 29 and today.
    QVERIFY(db.scalar(QStringLiteral("SELECT max(Kiv_Start) FROM tblKivCards")).toString()
            <= QDate::currentDate().toString(Qt::ISODate));
    QVERIFY(db.scalar(QStringLiteral("SELECT min(Kiv_Start) FROM tblKivCards")).toString()
            >= QDate::currentDate().addDays(-29).toString(Qt::ISODate));

    // --end fixes the last day.
    const QString ended = dir.filePath(QStringLiteral("ended.mdb"));
    // The --name=value form is accepted as well as separate values.
    QCOMPARE(m_cli.run({QStringLiteral("generate"), ended, QStringLiteral("--cards=50"), QStringLiteral("--days=10"),
                        QStringLiteral("--end=2008-03-15")})
                 .exitCode,
             0);
    // With --end the latest start is that date, not today.
    QCOMPARE(ProjectDatabase(ended).scalar(QStringLiteral("SELECT max(Kiv_Start) FROM tblKivCards")).toString(),
             QStringLiteral("2008-03-15"));
}

void CliTest::generateRefusesAnExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.mdb"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a project");
    }
    // The file exists but is no project; generate still refuses it and leaves its bytes as they
    // were.
    const CliRun run = m_cli.run({QStringLiteral("generate"), path, QStringLiteral("--cards"), QStringLiteral("10")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("already exists"), run.err.constData());
    QCOMPARE(fileBytes(path), QByteArray("not a project"));
}

void CliTest::badArgumentsGiveUsageAndExitCode2_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("problem");
    // Placeholder replaced in the test by a real project for board rows and by a path that does
    // not yet exist for the others.
    const QString target = QStringLiteral("@TARGET@");
    QTest::newRow("nothing") << QStringList{} << QByteArray("usage:");
    QTest::newRow("unknown command") << QStringList{"frobnicate", target} << QByteArray("unknown command");
    QTest::newRow("new without path") << QStringList{"new"} << QByteArray("PATH missing");
    QTest::newRow("new with two paths") << QStringList{"new", target, "other.mdb"} << QByteArray("one PATH");
    QTest::newRow("new with an option") << QStringList{"new", target, "--cards", "3"} << QByteArray("unknown option");
    QTest::newRow("generate without cards") << QStringList{"generate", target} << QByteArray("--cards is required");
    // A negative count and a non-number are both rejected, naming --cards.
    QTest::newRow("generate negative cards") << QStringList{"generate", target, "--cards", "-5"} << QByteArray("--cards");
    QTest::newRow("generate cards not a number") << QStringList{"generate", target, "--cards", "many"} << QByteArray("--cards");
    // 51 panels and 0 panels are both rejected, naming --panels.
    QTest::newRow("generate 51 panels") << QStringList{"generate", target, "--cards", "5", "--panels", "51"}
                                        << QByteArray("--panels");
    QTest::newRow("generate no panels") << QStringList{"generate", target, "--cards", "5", "--panels", "0"}
                                        << QByteArray("--panels");
    QTest::newRow("generate no days") << QStringList{"generate", target, "--cards", "5", "--days", "0"}
                                      << QByteArray("--days");
    QTest::newRow("generate unknown flag") << QStringList{"generate", target, "--cards", "5", "--colour", "red"}
                                           << QByteArray("unknown option --colour");
    // An impossible date is named in the error as given.
    QTest::newRow("generate impossible end") << QStringList{"generate", target, "--cards", "5", "--end", "2008-02-30"}
                                             << QByteArray("2008-02-30");
    QTest::newRow("generate value missing") << QStringList{"generate", target, "--cards"} << QByteArray("needs a value");
    QTest::newRow("board without path") << QStringList{"board"} << QByteArray("PATH missing");
    QTest::newRow("board impossible date") << QStringList{"board", target, "--date", "2008-02-30"}
                                           << QByteArray("2008-02-30");
    QTest::newRow("board date not ISO") << QStringList{"board", target, "--date", "15/03/2008"}
                                        << QByteArray("15/03/2008");
    QTest::newRow("board bad period") << QStringList{"board", target, "--period", "d"} << QByteArray("--period");
    QTest::newRow("board bad date view") << QStringList{"board", target, "--dateview", "=="} << QByteArray("--dateview");
    QTest::newRow("board unknown flag") << QStringList{"board", target, "--panels", "3"}
                                        << QByteArray("unknown option --panels");
    // Giving the same option twice is refused even when each value is valid.
    QTest::newRow("board option twice") << QStringList{"board", target, "--date", "2008-03-15", "--date", "2008-03-16"}
                                        << QByteArray("twice");
}

void CliTest::badArgumentsGiveUsageAndExitCode2()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, problem);
    // The board commands name a real project, so that only the arguments are at fault.
    KnownBoard board;
    const QString existing = board.path();
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("fresh.mdb"));
    // The empty-list row is checked first, before first() is called.
    const bool isBoard = !arguments.isEmpty() && arguments.first() == QStringLiteral("board");
    arguments.replaceInStrings(QStringLiteral("@TARGET@"), isBoard ? existing : fresh);

    const CliRun run = m_cli.run(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(problem), run.err.constData());
    QVERIFY2(run.err.contains("usage: kivcards-cli"), run.err.constData());
    // A refusal writes only to stderr.
    QVERIFY(run.out.isEmpty());
    // The path given to new and generate rows must still not exist afterwards.
    QVERIFY2(!QFile::exists(fresh), "a refused command must not make a file");
}

void CliTest::boardPlacesTheDaysCards()
{
    KnownBoard known;
    const CliRun run = m_cli.run({QStringLiteral("board"), known.path(), QStringLiteral("--date"), QStringLiteral("2008-03-15")});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject board = run.json();
    QCOMPARE(board.value(QStringLiteral("date")).toString(), QStringLiteral("2008-03-15"));

    // Eight default panels, headed by their names, captioned by their numbers.
    const QJsonArray panels = board.value(QStringLiteral("panels")).toArray();
    QCOMPARE(panels.size(), 8);
    for (int i = 0; i < panels.size(); ++i) {
        const QJsonObject panel = panels.at(i).toObject();
        QCOMPARE(panel.value(QStringLiteral("panel")).toInt(), i + 1);
        QCOMPARE(panel.value(QStringLiteral("heading")).toString(), QStringLiteral("Panel %1").arg(i + 1));
        QCOMPARE(panel.value(QStringLiteral("caption")).toString(), QString::number(i + 1));
    }

    // Panel 0's card joins panel 1 in black; the removed card and the card of
    // the next day are not shown.
    QCOMPARE(buttonsOf(board), (QStringList{"101", "102", "201", "202"}));
    struct Expected {
        int button;
        qint64 ref;
        int panel;
        int top;
        const char *caption;
        qint64 colour;
        bool black;
        const char *tooltip;
    };
    // Tops 660 and 1010 place the second card 350 below the first, each 300 high; the completed
    // card shows 0xDFDFDF, not its own colour; tooltips join the non-empty Kiv3–Kiv6 with ", ", so
    // O'Brien's empty Kiv4 and Kiv6 are skipped.
    const Expected expected[] = {
        {101, known.stray, 1, 660, "Stray", 0, true, "Stray, Lost"},
        {102, known.completed, 1, 1010, "One", 0xDFDFDF, false, "One"},
        {201, known.alpha, 2, 660, "Alpha", 0x80FFFF, false, "Alpha, Boiler, 12 Mill Lane, 01632 960001"},
        {202, known.obrien, 2, 1010, "O'Brien 50%", 0xC0FFC0, false, "O'Brien 50%, Zürich"},
    };
    for (const Expected &e : expected) {
        const QJsonObject card = cardWithButton(board, e.button);
        QCOMPARE(card.value(QStringLiteral("ref")).toInteger(), e.ref);
        QCOMPARE(card.value(QStringLiteral("panel")).toInt(), e.panel);
        QCOMPARE(card.value(QStringLiteral("top")).toInt(), e.top);
        QCOMPARE(card.value(QStringLiteral("height")).toInt(), 300);
        QCOMPARE(card.value(QStringLiteral("caption")).toString(), QString::fromUtf8(e.caption));
        QCOMPARE(card.value(QStringLiteral("colour")).toInteger(), e.colour);
        QCOMPARE(card.value(QStringLiteral("black")).toBool(), e.black);
        QCOMPARE(card.value(QStringLiteral("due")).toBool(), false);
        QCOMPARE(card.value(QStringLiteral("tooltip")).toString(), QString::fromUtf8(e.tooltip));
    }
    // A normal day of cards raises no messages.
    QCOMPARE(board.value(QStringLiteral("messages")).toArray().size(), 0);
}

void CliTest::boardSelectsByTheViewAskedFor_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("buttons");
    // Only the 16 March card, 301, is on that day.
    QTest::newRow("date only") << QStringList{"--date", "2008-03-16"} << QStringList{"301"};
    QTest::newRow("date and prior") << QStringList{"--date", "2008-03-15", "--dateview", "<="}
                                    << QStringList{"101", "102", "201", "202"};
    QTest::newRow("future only") << QStringList{"--date", "2008-03-15", "--dateview", ">"} << QStringList{"301"};
    QTest::newRow("prior only") << QStringList{"--date", "2008-03-15", "--dateview", "<"} << QStringList{};
    // Sunday 16 March 2008 lies in the week that began on Monday 10 March.
    QTest::newRow("week") << QStringList{"--date", "2008-03-16", "--period", "w"}
                          << QStringList{"101", "102", "201", "202", "301"};
    // Every card falls in March 2008; 2009 has none.
    QTest::newRow("month") << QStringList{"--date", "2008-03-01", "--period", "m"}
                           << QStringList{"101", "102", "201", "202", "301"};
    QTest::newRow("another year") << QStringList{"--date", "2009-03-15", "--period", "y"} << QStringList{};
    // "none" as period gives the single day.
    QTest::newRow("period none") << QStringList{"--date", "2008-03-16", "--period", "none"} << QStringList{"301"};
}

void CliTest::boardSelectsByTheViewAskedFor()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, buttons);
    KnownBoard known;
    const CliRun run = m_cli.run(QStringList{QStringLiteral("board"), known.path()} + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(buttonsOf(run.json()), buttons);
}

void CliTest::boardUsesTheUsersStoredViewAndOptions()
{
    KnownBoard known;
    // Jo's stored view shows the day and later days.
    BoardDocument view;
    view.setDateView(DateView::AndFuture);
    UserView::saveUserView(known.project.db(), QStringLiteral("jo"), view);
    SettingsStore userSettings(m_cli.userSettingsFile());
    userSettings.setUserSwitch(QStringLiteral("jo"), QStringLiteral("showcount"), true);
    // Written out so the separate program reads the switch from the file.
    userSettings.sync();
    // Taken after the view is saved, since path() closes the test's connection.
    const QString path = known.path();
    const QStringList onTheDay{QStringLiteral("board"), path, QStringLiteral("--date"), QStringLiteral("2008-03-15")};

    // Jo's view shows the day and the future, and counts the cards.
    const QJsonObject jo = m_cli.run(onTheDay + QStringList{"--user", "jo"}).json();
    QCOMPARE(buttonsOf(jo), (QStringList{"101", "102", "201", "202", "301"}));
    const QJsonArray panels = jo.value(QStringLiteral("panels")).toArray();
    // Panel 2 holds two cards, and with showcount its caption carries that count in brackets.
    QCOMPARE(panels.at(1).toObject().value(QStringLiteral("caption")).toString(), QStringLiteral("2  - [2] "));

    // A flag overrides the stored view; without a user there is no stored view.
    QCOMPARE(buttonsOf(m_cli.run(onTheDay + QStringList{"--user", "jo", "--dateview", "="}).json()),
             (QStringList{"101", "102", "201", "202"}));
    // Without --user there is no stored view, so only the day's cards show and captions are plain
    // numbers.
    const QJsonObject nobody = m_cli.run(onTheDay).json();
    QCOMPARE(buttonsOf(nobody), (QStringList{"101", "102", "201", "202"}));
    QCOMPARE(nobody.value(QStringLiteral("panels")).toArray().at(1).toObject().value(QStringLiteral("caption")).toString(),
             QStringLiteral("2"));
}

void CliTest::boardListsTheMessagesOfTheRefresh()
{
    KnownBoard known;
    ProjectDatabase &db = known.project.db();
    // Turns on the message for a date without cards.
    db.exec(QStringLiteral("UPDATE tblOrg SET Warn_NoCards = 1"));
    // One slot: a panel shows two cards, so a third in panel 2 overflows it.
    db.exec(QStringLiteral("UPDATE tblPanel SET Slots_Number = 1"));
    known.add(2, "2008-03-15", "Gamma", "", "", "", 0x80FFFF);
    const QString path = known.path();

    // A date with no cards gives one message with an empty title and that text.
    const QJsonObject empty = m_cli.run({QStringLiteral("board"), path, QStringLiteral("--date"), QStringLiteral("2001-01-01")}).json();
    const QJsonArray none = empty.value(QStringLiteral("messages")).toArray();
    QCOMPARE(none.size(), 1);
    QCOMPARE(none.at(0).toObject().value(QStringLiteral("title")).toString(), QString());
    QCOMPARE(none.at(0).toObject().value(QStringLiteral("text")).toString(),
             QStringLiteral("There are No KivCards for this date"));
    QCOMPARE(empty.value(QStringLiteral("cards")).toArray().size(), 0);

    // Gamma does not fit panel 2 and is not shown; the buttons stay the four of the day.
    const CliRun full = m_cli.run({QStringLiteral("board"), path, QStringLiteral("--date"), QStringLiteral("2008-03-15"),
                                   QStringLiteral("--user"), QStringLiteral("jo")});
    QCOMPARE(full.exitCode, 0);
    const QJsonObject board = full.json();
    QCOMPARE(buttonsOf(board), (QStringList{"101", "102", "201", "202"}));
    const QJsonArray messages = board.value(QStringLiteral("messages")).toArray();
    // At least two messages: the first gives the text about slots, the second carries the title.
    QVERIFY(messages.size() >= 2);
    QCOMPARE(messages.at(0).toObject().value(QStringLiteral("text")).toString(),
             QStringLiteral("You need to increase the number of slots or panels"));
    QCOMPARE(messages.at(1).toObject().value(QStringLiteral("title")).toString(),
             QStringLiteral("More Panels or Slots Required"));
    // The reload the slot calculation asks for stays out of the user's own settings.
    QCOMPARE(SettingsStore(m_cli.userSettingsFile()).user(QStringLiteral("jo"), QStringLiteral("Reload")), QString());
}

// Three cases: no file, a text file, and an SQLite file without the project's tables.
void CliTest::boardOfAFileThatIsNoProjectFails_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("sqlite");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("missing") << QByteArray() << false << QByteArray("no such project file");
    QTest::newRow("text file") << QByteArray("Dear diary") << false << QByteArray("cannot show the board");
    QTest::newRow("empty database") << QByteArray() << true << QByteArray("tblKivCards");
}

void CliTest::boardOfAFileThatIsNoProjectFails()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, sqlite);
    QFETCH(QByteArray, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Other.mdb"));
    // The missing case writes nothing, so no file exists before the run.
    if (sqlite) {
        Schema::createColoursDatabase(path);  // an SQLite file without the project's tables
    } else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QByteArray before = fileBytes(path);

    const CliRun run = m_cli.run({QStringLiteral("board"), path, QStringLiteral("--date"), QStringLiteral("2008-03-15")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(problem), run.err.constData());
    QVERIFY(run.out.isEmpty());
    // The file's bytes are unchanged; a missing file reads empty both before and after.
    QCOMPARE(fileBytes(path), before);
}

void CliTest::boardShowsTodayWithoutADate()
{
    // KnownBoard's cards are all in 2008, so only the card added here for today can show.
    KnownBoard known;
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The temporary QByteArray lives to the end of the call, so the pointer stays valid while add
    // runs.
    known.add(4, today.toLatin1().constData(), "Today", "", "", "", 0x80FFFF);
    const QJsonObject board = m_cli.run({QStringLiteral("board"), known.path()}).json();
    QCOMPARE(board.value(QStringLiteral("date")).toString(), today);
    QCOMPARE(buttonsOf(board), QStringList{"401"});
}

// A relative name that starts with "file:" is a file of that name in the
// current folder; it never reaches another file the way an SQLite URI would.
void CliTest::pathsAreFileNamesNeverUris()
{
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("victim.mdb"));
    // The real victim.mdb is made directly, without the program.
    Schema::createProject(victim, QStringLiteral("tester"));
    const QByteArray before = fileBytes(victim);

    // Run in the temporary folder, so "file:victim.mdb" is a relative name there.
    const CliRun made = m_cli.run({QStringLiteral("new"), QStringLiteral("file:victim.mdb")}, dir.path());
    QCOMPARE(made.exitCode, 0);
    // The query part is kept as part of the file name, not read as options.
    const CliRun generated = m_cli.run({QStringLiteral("generate"), QStringLiteral("file:uri.mdb?mode=rwc"),
                                        QStringLiteral("--cards=5")},
                                       dir.path());
    QCOMPARE(generated.exitCode, 0);
    QCOMPARE(fileBytes(victim), before);
    // Exactly these three files: the program's two under their literal names, and the victim, with
    // no side file left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("file:uri.mdb?mode=rwc"), QStringLiteral("file:victim.mdb"),
                          QStringLiteral("victim.mdb")}));
    QCOMPARE(cardCount(dir.filePath(QStringLiteral("file:uri.mdb?mode=rwc"))), 5);

    // The board reads the project that "new" made under the literal name, with its eight default
    // panels.
    const CliRun board = m_cli.run({QStringLiteral("board"), QStringLiteral("file:victim.mdb")}, dir.path());
    QCOMPARE(board.exitCode, 0);
    QCOMPARE(board.json().value(QStringLiteral("panels")).toArray().size(), 8);
    // The literal name now exists, so "new" refuses it and the victim's bytes stay the same.
    const CliRun again = m_cli.run({QStringLiteral("new"), QStringLiteral("file:victim.mdb")}, dir.path());
    QCOMPARE(again.exitCode, 1);
    QCOMPARE(fileBytes(victim), before);
}

void CliTest::boardLeavesTheFileByteForByte_data()
{
    QTest::addColumn<QString>("journalMode");
    QTest::addColumn<QString>("command");
    // Both commands run against a file in each journal mode.
    for (const char *command : {"board", "report"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, rollback journal").arg(QLatin1String(command))))
            << QStringLiteral("delete") << QString::fromLatin1(command);
        QTest::newRow(qPrintable(QStringLiteral("%1, WAL left so by another tool").arg(QLatin1String(command))))
            << QStringLiteral("wal") << QString::fromLatin1(command);
    }
}

// Showing the board or printing it only reads: not even the journal mode of
// the file changes, and no side file (-wal, -shm, -journal) is left beside it.
void CliTest::boardLeavesTheFileByteForByte()
{
    QFETCH(QString, journalMode);
    QFETCH(QString, command);
    KnownBoard known;
    // The journal mode is written into the file's header, so it survives closing.
    known.project.db().exec(QStringLiteral("PRAGMA journal_mode=") + journalMode);
    known.project.db().close();
    const QString path = known.path();
    const QByteArray before = fileBytes(path);
    const QDir folder = QFileInfo(path).absoluteDir();
    // Hidden and system files are listed too, so any -wal, -shm or -journal file would show.
    const QStringList filesBefore = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Bytes 18 and 19 of the header: 1 for a rollback journal, 2 for WAL.
    QCOMPARE(int(before.at(18)), journalMode == QStringLiteral("wal") ? 2 : 1);

    QStringList arguments{command, path, QStringLiteral("--date"), QStringLiteral("2008-03-15")};
    // The report is written as a PDF to a file the runner names.
    if (command == QLatin1String("report"))
        arguments << QStringLiteral("--kind") << QStringLiteral("listing") << QStringLiteral("--pdf")
                  << m_cli.file(QStringLiteral("listing.pdf"));
    const CliRun run = m_cli.run(arguments);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    if (command == QLatin1String("board"))
        QCOMPARE(buttonsOf(run.json()), (QStringList{"101", "102", "201", "202"}));
    // Neither bytes nor the folder's file list may change.
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden | QDir::System), filesBefore);
}

void CliTest::boardReanalysedByAField()
{
    KnownBoard known;
    // Every blank Kiv5 becomes "Depot", giving Kiv5 values "12 Mill Lane", "Depot" and "Zürich".
    known.project.db().exec(QStringLiteral("UPDATE tblKivCards SET Kiv5 = 'Depot' WHERE Kiv5 = ''"));
    const QString path = known.path();
    const QByteArray cards = cardDigest(path);
    // --flip Kiv5 makes panels from Kiv5's values instead of the stored panels; the planner user
    // is passed.
    const CliRun run = m_cli.run(QStringList{QStringLiteral("board"), path, QStringLiteral("--date"), QStringLiteral("2008-03-15"),
                                  QStringLiteral("--flip"), QStringLiteral("Kiv5")} + m_planner);
    QCOMPARE(run.exitCode, 0);
    const QJsonObject board = run.json();
    // Three values among the cards not removed: three panels headed by them.
    const QJsonArray panels = board.value(QStringLiteral("panels")).toArray();
    // Three values give three panels headed in this order; the fourth panel keeps its default
    // heading.
    QCOMPARE(panels.at(0).toObject().value(QStringLiteral("heading")).toString(), QStringLiteral("12 Mill Lane"));
    QCOMPARE(panels.at(1).toObject().value(QStringLiteral("heading")).toString(), QStringLiteral("Depot"));
    QCOMPARE(panels.at(2).toObject().value(QStringLiteral("heading")).toString(), QStringLiteral("Zürich"));
    QCOMPARE(panels.at(3).toObject().value(QStringLiteral("heading")).toString(), QStringLiteral("Panel 4"));
    QMap<qint64, int> panelOf;
    for (const QJsonValue &card : board.value(QStringLiteral("cards")).toArray())
        panelOf.insert(card.toObject().value(QStringLiteral("ref")).toInteger(), card.toObject().value(QStringLiteral("panel")).toInt());
    // Stray and One share "Depot" and go to panel 2; the 16 March card is not shown.
    QCOMPARE(panelOf, (QMap<qint64, int>{{known.alpha, 1}, {known.stray, 2}, {known.completed, 2}, {known.obrien, 3}}));
    QCOMPARE(board.value(QStringLiteral("messages")).toArray().size(), 0);
    // The analysis changes no stored card.
    QCOMPARE(cardDigest(path), cards);
}

void CliTest::boardFlipRefusalsAndErrors_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("distinctValues");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textStart");
    // Kiv9 is never set by add(), so every card's value is null.
    QTest::newRow("a field with Nulls") << QStringLiteral("Kiv9") << 0 << QStringLiteral("Re Analyse error use of a null")
                                        << QStringLiteral("An error occurred because you tried to ");
    QTest::newRow("a field with empty texts") << QStringLiteral("Kiv5") << 0 << QStringLiteral("Re Analyse error use of a null")
                                              << QStringLiteral("An error occurred because you tried to ");
    // 'same' plus 20 other values is 21, one more than the 20 panels the message allows.
    QTest::newRow("more values than panelsMax") << QStringLiteral("Kiv8") << 21 << QStringLiteral("Re analyse data - Flip max")
                                                << QStringLiteral("Sorry the field you are trying to analyse on\r\nwill result in 21 Panels. The maximum allowed is 20\r\nYou could try analysing by another field.");
    // A name that is not a card column gets the unexpected-error title.
    QTest::newRow("not a card field") << QStringLiteral("Kiv5 FROM tblUsers --") << 0 << QStringLiteral("Re Analyse error ")
                                      << QStringLiteral("An unexpected error has occurred whilst you ");
}

void CliTest::boardFlipRefusalsAndErrors()
{
    QFETCH(QString, field);
    QFETCH(int, distinctValues);
    QFETCH(QString, title);
    QFETCH(QString, textStart);
    KnownBoard known;
    // Every card's Kiv8 is set to one shared value before the others are added, so they keep their
    // own.
    known.project.db().exec(QStringLiteral("UPDATE tblKivCards SET Kiv8 = 'same'"));
    // The added cards are dated 2001, off the shown day, yet their values still count towards the
    // panels; for 0 or 1 the loop adds none.
    for (int i = 1; i < distinctValues; ++i)
        known.add(4, "2001-01-01", "Other", "", "", "", 0, {{"Kiv8", QStringLiteral("value %1").arg(i)}});
    const QString path = known.path();
    const QByteArray cards = cardDigest(path);
    const CliRun run = m_cli.run(QStringList{QStringLiteral("board"), path, QStringLiteral("--date"), QStringLiteral("2008-03-15"),
                                  QStringLiteral("--flip"), field} + m_planner);
    // Exit code 1, yet stdout still carries the JSON with the message and the board.
    QCOMPARE(run.exitCode, 1);
    const QJsonArray messages = run.json().value(QStringLiteral("messages")).toArray();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().toObject().value(QStringLiteral("title")).toString(), title);
    QVERIFY2(messages.first().toObject().value(QStringLiteral("text")).toString().startsWith(textStart), run.out.constData());
    // The normal board, and the cards as they were.
    QCOMPARE(buttonsOf(run.json()), (QStringList{"101", "102", "201", "202"}));
    QCOMPARE(cardDigest(path), cards);
}

void CliTest::compactReportsBothSizes()
{
    TestProject project;
    {
        // Space to give back: pages a dropped table left free (deleted cards
        // would not do, their history keeps their text).
        Transaction transaction(project.db());
        project.addCard({{"Owning_Panel", 9}, {"Kiv_memo", QStringLiteral("kept")}});
        // A recursive CTE makes 1000 rows of 500 zero bytes, about 500 KB; dropping the table
        // leaves those pages free.
        project.db().exec(QStringLiteral("CREATE TABLE tmpFiller AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL"
                                         " SELECT i + 1 FROM n WHERE i < 1000) SELECT i, zeroblob(500) AS b FROM n"));
        project.db().exec(QStringLiteral("DROP TABLE tmpFiller"));
        transaction.commit();
    }
    // Closed so the size is measured on the file at rest and the program runs alone.
    project.db().close();
    const qint64 before = QFileInfo(project.path()).size();
    const CliRun run = m_cli.run(QStringList{QStringLiteral("compact"), project.path()} + m_planner);
    QCOMPARE(run.exitCode, 0);
    const qint64 after = QFileInfo(project.path()).size();
    QVERIFY(after < before);
    // Each size is printed on its own line in bytes, and matches the file.
    QVERIFY2(run.out.contains("size before: " + QByteArray::number(before) + " bytes\n"), run.out.constData());
    QVERIFY2(run.out.contains("size after: " + QByteArray::number(after) + " bytes\n"), run.out.constData());
    // Compacting keeps the card.
    QCOMPARE(cardCount(project.path()), 1);

    // A file that is not a project is left alone.
    const QString text = project.filePath(QStringLiteral("notes.mdb"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a project\n");
    file.close();
    // A text file is refused with exit code 1, its bytes unchanged.
    const CliRun refused = m_cli.run(QStringList{QStringLiteral("compact"), text} + m_planner);
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(fileBytes(text), QByteArray("not a project\n"));
}

void CliTest::compactRefusedWhileInUse()
{
    TestProject project;
    project.addCard({{"Owning_Panel", 2}});
    const QByteArray before = fileBytes(project.path());
    // Another user is reading the project.
    project.db().exec(QStringLiteral("BEGIN"));
    project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards"));
    const CliRun run = m_cli.run(QStringList{QStringLiteral("compact"), project.path()} + m_planner);
    // The read ends only after the program has finished, so the lock covers the whole run.
    project.db().exec(QStringLiteral("COMMIT"));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("in use by another user"), run.err.constData());
    // A refused compact leaves the file byte for byte.
    QCOMPARE(fileBytes(project.path()), before);
}

KIVCARDS_TEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
