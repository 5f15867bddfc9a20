/*
 * Runs the card transfer tools against real projects and checks which cards reach a destination
 * project, what each copied row carries, and that the source is never changed. A TransferFixture
 * builds a five-card source and a destination that already holds one card, each either a project
 * file or a fresh test-server database. Lower-level tests call CardTransfer directly; dialog tests
 * drive TransferDialog through ScriptedDialogs, which supplies file choices and message answers in
 * order. Data functions add rows over the source and destination backends, so each case runs for
 * the direction pairs it lists.
 */
#include "support/testmain.h"
#include "tools/transferdialog.h"
#include "tools/transferrules.h"

#include "location/serverprojectdialog.h"
#include "support/recordingboard.h"
#include "store/projectlocation.h"
#include "store/schema.h"
#include "support/dialogdriving.h"
#include "support/testproject.h"
#include "tools/cardrangeform.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// The date range that every request() uses; with it a selection takes "first" (start 10 March) and
// "second panel" (12 March), and leaves out "after" (21 March).
const QDate From(2024, 3, 10);
const QDate To(2024, 3, 20);

// Returns the SHA-256 of the whole file, or an empty array when the file cannot be opened, so a
// missing file and a file that cannot be read compare equal to each other.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

using Backend = TestProject::Backend;

// Where a destination project is made: a file beside the source project, or
// a fresh database of the test server (dropped at the end).
class DestinationPlace {
public:
    // For the server backend this aborts the run with qFatal when no fresh database can be had,
    // rather than letting each test fail later on an empty path.
    DestinationPlace(Backend backend, const QString &folder)
    {
        if (backend == Backend::Server) {
            m_database = std::make_unique<TestServer::FreshDatabase>();
            if (!m_database->isValid())
                qFatal("No test server database: %s", qPrintable(TestServer::lastError()));
            m_path = m_database->uri();
        } else {
            m_path = folder + QStringLiteral("/Destination.mdb");
        }
    }
    const QString &path() const { return m_path; }

private:
    // Owning the fresh database keeps it alive for as long as this object lives; it stays null for
    // the file backend.
    std::unique_ptr<TestServer::FreshDatabase> m_database;
    QString m_path;
};

// A source project with five cards, named by Kiv3, and an empty destination
// project beside it that already holds one card of its own; either may be a
// file or a project on the test server.
struct TransferFixture {
    // Declared before place and destinationPath on purpose: members are built in declaration
    // order, place reads source.folder() and destinationPath reads place.path(), so reordering
    // them would read members that are not built yet.
    TestProject source;
    DestinationPlace place;
    const QString destinationPath;

    explicit TransferFixture(Backend from = Backend::File, Backend to = Backend::File)
        : source(from), place(to, source.folder()), destinationPath(place.path())
    {
        // The first card fills every column the stamp test compares, with a quote, a percent sign
        // and a line break in its texts, and values such as X_Coord 7 and Completed_Date that the
        // copy is expected not to carry.
        add({{"Kiv3", "first"},          {"Owning_Panel", 1},          {"Kiv_Start", "2024-03-10"},
             {"Kiv_End", "2024-03-11"},  {"Start_Time", "09:30:00"},   {"End_Time", "11:00:00"},
             {"Kiv4", "O'Brien 100%"},   {"Kiv20", "last field"},      {"Kiv_memo", "notes\nover lines"},
             {"Colour", 255},            {"Completed", 1},             {"Completed_Date", "2020-01-02"},
             {"Card_Date", "2020-01-01"}, {"User_Id", "bob"},          {"X_Coord", 7},
             {"Y_Coord", 1200.5},        {"Created_date", "2019-01-01"}, {"Removed_Reason", "kept"}});
        // Cards are added in this order and keep it as their Kiv_Ref, which is the order
        // destinationNames() reports after a copy: first, removed, panel 99, after, second panel.
        add({{"Kiv3", "removed"}, {"Owning_Panel", 2}, {"Kiv_Start", "2024-03-15"}, {"Removed", 1},
             {"Removed_Date", "2024-03-16"}, {"Removed_by", "bob"}, {"Removed_Reason", "Never captured"}});
        add({{"Kiv3", "panel 99"}, {"Owning_Panel", 99}, {"Kiv_Start", "2024-03-15"}});
        add({{"Kiv3", "after"}, {"Owning_Panel", 2}, {"Kiv_Start", "2024-03-21"}});
        add({{"Kiv3", "second panel"}, {"Owning_Panel", 2}, {"Kiv_Start", "2024-03-12"}});

        // The destination gets its own card before any copy, so copied cards are numbered from 2
        // and every expected name list starts with "already there".
        Schema::createProject(destinationPath, QStringLiteral("other"));
        ProjectDatabase destination(destinationPath);
        destination.exec(QStringLiteral("INSERT INTO tblKivCards (Kiv3, Owning_Panel) VALUES ('already there', 1)"));
    }

    void add(const QVariantMap &columns) { source.addCard(columns); }

    // Opens a new connection each time, so the result shows only what has been committed to the
    // destination, listed by Kiv_Ref, which is insertion order.
    QStringList destinationNames()
    {
        ProjectDatabase destination(destinationPath);
        QStringList names;
        QSqlQuery query = destination.exec(QStringLiteral("SELECT Kiv3 FROM tblKivCards ORDER BY Kiv_Ref"));
        while (query.next())
            names << query.value(0).toString();
        return names;
    }

    // Copies with a fixed user and date, so tests can expect User_Id "tester" and Created_date
    // 2025-01-31 on each copied card; the last argument is the count of the same request taken
    // from the source.
    int copy(const CardTransfer::Request &request)
    {
        return CardTransfer::copy(source.db(), destinationPath, request,
                                  {QStringLiteral("tester"), QDate(2025, 1, 31)},
                                  CardTransfer::count(source.db(), request));
    }
};

// A panelIndex of -1 is the value the rows call "panel left at All"; in the stamp test index 0 is
// expected to select only the panel-1 card "first".
CardTransfer::Request request(bool selectedOnly, int panelIndex = -1, bool includeRemoved = false)
{
    CardTransfer::Request request;
    request.range = {selectedOnly, panelIndex, From, To};
    request.includeRemoved = includeRemoved;
    return request;
}

// The date the board the tools work on displays.
const QDate Displayed(2024, 3, 15);

// Rows over where the cards come from and where they go.
void addDirectionColumns()
{
    // Columns shared by every direction-driven test; the test body fetches them by these names.
    QTest::addColumn<Backend>("from");
    QTest::addColumn<Backend>("to");
}

void addDirectionRow(const char *name, Backend from, Backend to) { QTest::newRow(name) << from << to; }

// Adds all four pairings of file and server for the source and for the destination.
void addEveryDirection()
{
    addDirectionColumns();
    addDirectionRow("file to file", Backend::File, Backend::File);
    addDirectionRow("file to server", Backend::File, Backend::Server);
    addDirectionRow("server to file", Backend::Server, Backend::File);
    addDirectionRow("server to server", Backend::Server, Backend::Server);
}

// The source of a file project, which a transfer only reads: its bytes; a
// server project's cards and their versions.
QByteArray sourceState(TestProject &source)
{
    // Row_Version is read next to each Kiv_Ref, so an update to any card changes the string even
    // when no card is added or removed; for example, two cards at version 1 give "1:1 2:1 ".
    if (source.db().isServer()) {
        QByteArray state;
        QSqlQuery rows = source.db().exec(QStringLiteral("SELECT Kiv_Ref, Row_Version FROM tblKivCards ORDER BY Kiv_Ref"));
        while (rows.next())
            state += rows.value(0).toByteArray() + ':' + rows.value(1).toByteArray() + ' ';
        return state;
    }
    // The connection is closed before the file is hashed, so the hash is taken with this test's
    // connection gone; later calls to source.db() are expected to reopen it.
    source.db().close();
    return fileHash(source.path());
}

// Whether another user could start writing to the project now: its write
// lock is free (a Transaction waits for it and then gives error 541).
bool writeLockFree(const QString &location)
{
    // A separate connection is used, so the probe meets locks held by any other connection,
    // including one inside the dialog under test.
    ProjectDatabase probe(location);
    try {
        Transaction transaction(probe);
        // The Transaction is never committed; leaving this scope only ends it, so probing writes
        // nothing to the project.
        return true;
    } catch (const KivError &) {
        return false;
    }
}

// Answers the next Open Server Project box the way a user types an address:
// the server's socket folder, port, the database and the login, then Open.
// What the box showed first (host and database) is kept in shownFirst.
void answerServerBox(const QString &uri, QStringList *shownFirst = nullptr)
{
    // The click that opens the box is made after this call, so the answer is queued on the event
    // loop ahead of it and runs once the box is up as the active modal widget.
    QTimer::singleShot(0, qApp, [uri, shownFirst] {
        auto *box = qobject_cast<ServerProjectDialog *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Open Server Project"));
        const auto server = ProjectLocation::parse(uri);
        QVERIFY(server);
        QLineEdit *host = box->findChild<QLineEdit *>(QStringLiteral("txtServerHost"));
        QLineEdit *database = box->findChild<QLineEdit *>(QStringLiteral("txtServerDatabase"));
        // This is read before any typing, so it shows the host and database the box started with.
        if (shownFirst)
            *shownFirst = {host->text(), database->text()};
        // The address is entered field by field from the parsed URI, the way a user would, rather
        // than set as a single string.
        typeInto(host, server->host);
        box->findChild<QSpinBox *>(QStringLiteral("txtServerPort"))->setValue(server->port);
        typeInto(database, server->database);
        typeInto(box->findChild<QLineEdit *>(QStringLiteral("txtServerLogin")), server->user);
        QTest::mouseClick(box->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
}

// Chooses the fixture's destination in the dialog as a user does: a file
// with Destination, a server project with Server Project....
void chooseDestinationIn(TransferDialog *dialog, TransferFixture &fixture)
{
    // The choice of button follows the form of the fixture's destination path, so callers need not
    // know which backend the destination is on.
    if (ProjectLocation::isServerUri(fixture.destinationPath)) {
        answerServerBox(fixture.destinationPath);
        QTest::mouseClick(button(dialog, "cmdDestServer"), Qt::LeftButton);
    } else {
        // The scripted file chooser returns this path to the next file request that the
        // Destination button makes.
        fixture.source.dialogs.files = {fixture.destinationPath};
        QTest::mouseClick(button(dialog, "cmdDest"), Qt::LeftButton);
    }
}

// Closes the next Open Server Project box with Cancel.
void cancelServerBox()
{
    QTimer::singleShot(0, qApp, [] {
        auto *box = qobject_cast<ServerProjectDialog *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Rejecting the box is treated the same as a user pressing Cancel, which the dialog is
        // expected to report as "not chosen".
        box->reject();
    });
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without the suffix.
class TestTransfer : public QObject {
    Q_OBJECT
private slots:
    void copiesTheChosenCards_data();
    void copiesTheChosenCards();
    void copyCarriesTheTransferStamp_data();
    void copyCarriesTheTransferStamp();
    void destinationKeepsItsOwnDefaults();
    void destinationChoice_data();
    void destinationChoice();
    void destinationMustBeAProject_data();
    void destinationMustBeAProject();
    void failurePartWayLeavesDestinationAsItWas();
    void destinationHeldByAnotherUser_data();
    void destinationHeldByAnotherUser();
    void dialogCopiesAfterTheQuestions_data();
    void dialogCopiesAfterTheQuestions();
    void dialogRefusesBadDestinations();
    void dialogRefusesBadServerDestinations();
    void dialogMeetsALockedDestination_data();
    void dialogMeetsALockedDestination();
    void readOnlyUserIsRefused();
    void destinationThatDoesNotFitIsSaidFirst_data();
    void destinationThatDoesNotFitIsSaidFirst();
    void unreadableDatesGoOverAsStored_data();
    void unreadableDatesGoOverAsStored();
};

void TestTransfer::copiesTheChosenCards_data()
{
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<int>("panelIndex");
    QTest::addColumn<bool>("includeRemoved");
    QTest::addColumn<QStringList>("copied");
    addDirectionColumns();
    const Backend file = Backend::File;
    const Backend server = Backend::Server;
    // Including removed cards with no selection takes all five cards in source order; without
    // removed cards only "removed" drops out.
    QTest::newRow("all, with removed") << false << -1 << true
                                       << QStringList{"first", "removed", "panel 99", "after", "second panel"} << file
                                       << file;
    QTest::newRow("all, without removed") << false << -1 << false
                                          << QStringList{"first", "panel 99", "after", "second panel"} << file << file;
    // A selection never takes removed cards, and "All" means the panels
    // below 99.
    QTest::newRow("selected, panel left at All") << true << -1 << true << QStringList{"first", "second panel"} << file
                                                 << file;
    // Panel index 1 together with the date range leaves only "second panel": "removed" is excluded
    // by the selection and "after" by its start date.
    QTest::newRow("selected, second panel") << true << 1 << false << QStringList{"second panel"} << file << file;
    // The same choices read from a server project and written to one.
    QTest::newRow("all, with removed, server to file")
        << false << -1 << true << QStringList{"first", "removed", "panel 99", "after", "second panel"} << server
        << file;
    QTest::newRow("selected, panel left at All, file to server")
        << true << -1 << true << QStringList{"first", "second panel"} << file << server;
    QTest::newRow("selected, second panel, server to server")
        << true << 1 << false << QStringList{"second panel"} << server << server;
}

void TestTransfer::copiesTheChosenCards()
{
    QFETCH(bool, selectedOnly);
    QFETCH(int, panelIndex);
    QFETCH(bool, includeRemoved);
    QFETCH(QStringList, copied);
    // These fetch the direction columns that addDirectionColumns() added.
    KIVCARDS_FETCH_BACKEND(from);
    KIVCARDS_FETCH_BACKEND(to);
    TransferFixture fixture(from, to);
    // The state is taken before anything runs, so the final comparison covers count() as well as
    // copy().
    const QByteArray sourceBefore = sourceState(fixture.source);

    const CardTransfer::Request chosen = request(selectedOnly, panelIndex, includeRemoved);
    // count() and copy() must agree with each other and with the expected list, since the count is
    // also what fixture.copy() passes in.
    QCOMPARE(CardTransfer::count(fixture.source.db(), chosen), copied.size());
    QCOMPARE(fixture.copy(chosen), copied.size());
    QCOMPARE(fixture.destinationNames(), QStringList{"already there"} + copied);
    // The source is only read.
    QCOMPARE(sourceState(fixture.source), sourceBefore);
}

void TestTransfer::copyCarriesTheTransferStamp_data() { addEveryDirection(); }

// The card arrives with the source's panel, place, flags, colour, dates,
// times and texts (quotes, a percent sign, a line break) and the transfer's
// stamp, whichever database each project is in.
void TestTransfer::copyCarriesTheTransferStamp()
{
    KIVCARDS_FETCH_BACKEND(from);
    KIVCARDS_FETCH_BACKEND(to);
    TransferFixture fixture(from, to);
    // Selecting panel index 0 within the date range leaves exactly one card, "first", so the
    // single row looked up below is the copy.
    QCOMPARE(fixture.copy(request(true, 0)), 1);

    ProjectDatabase destination(fixture.destinationPath);
    const auto row = destination.first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv3 = 'first'"));
    QVERIFY(row);
    const auto value = [&](const char *column) { return row->value(QLatin1String(column)); };
    // Numbered by the destination, after its own card.
    QCOMPARE(value("Kiv_Ref").toInt(), 2);
    // The values that differ from the source are X_Coord, set to 0 rather than 7; Created_date and
    // User_Id, taken from the transfer's stamp; Removed_Reason, replaced with the transfer text;
    // and Removed, given as 0.
    const QVariantMap expected{
        {"Owning_Panel", 1},         {"Kiv_Start", "2024-03-10"},   {"Kiv_End", "2024-03-11"},
        {"Start_Time", "09:30:00"},  {"End_Time", "11:00:00"},      {"Kiv4", "O'Brien 100%"},
        {"Kiv20", "last field"},     {"Kiv_memo", "notes\nover lines"}, {"Colour", 255},
        {"Completed", 1},            {"Card_Date", "2020-01-01"},   {"Removed", 0},
        {"Y_Coord", 1200.5},         {"Created_date", "2025-01-31"}, {"X_Coord", 0},
        {"User_Id", "tester"},       {"Removed_Reason", "Not Removed but Transferred"}};
    // Values are compared as strings, so a number stored as text on one backend and as a number on
    // the other still matches.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(row->value(it.key()).toString(), it.value().toString());
    // Columns outside the copy keep the destination's defaults.
    for (const char *column : {"Completed_Date", "Removed_Date", "Removed_by", "Kiv5"})
        QVERIFY2(value(column).isNull(), column);
}

void TestTransfer::destinationKeepsItsOwnDefaults()
{
    // A destination card table with just the copied columns and one more,
    // whose default the copy must leave in place.
    TransferFixture fixture;
    // The file made by the fixture is replaced by one whose only table is the hand-built card
    // table below.
    QFile::remove(fixture.destinationPath);
    {
        // An empty file is created first, so that the connection opens an existing file.
        QFile(fixture.destinationPath).open(QIODevice::WriteOnly);
        ProjectDatabase destination(fixture.destinationPath);
        // The table holds the columns that copiedColumns() returns plus Removed_by, whose default
        // 'nobody' can only survive if the copy's INSERT does not name that column.
        destination.exec(QStringLiteral("CREATE TABLE tblKivCards (Kiv_Ref INTEGER PRIMARY KEY, %1,"
                                        " Removed_by TEXT DEFAULT 'nobody')")
                             .arg(CardTransfer::copiedColumns().join(QStringLiteral(", "))));
    }
    // This shows that a table holding no more than the copied columns counts as a valid
    // destination.
    QVERIFY(!CardTransfer::destinationProblem(fixture.destinationPath));
    QCOMPARE(fixture.copy(request(true, 0)), 1);
    ProjectDatabase destination(fixture.destinationPath);
    const auto row = destination.first(QStringLiteral("SELECT Kiv3, Removed_by, Removed_Reason FROM tblKivCards"));
    QVERIFY(row);
    QCOMPARE(row->value(0).toString(), QStringLiteral("first"));
    QCOMPARE(row->value(1).toString(), QStringLiteral("nobody"));
    QCOMPARE(row->value(2).toString(), CardTransfer::TransferredReason);
}

void TestTransfer::destinationChoice_data()
{
    QTest::addColumn<Backend>("backend");  // of the open project
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString wrongFormat = QStringLiteral("You are trying to Open an incorrect file format");
    const QString origin =
        QStringLiteral("You have selected the origin file as the destination file\r\nThis is not permissible");
    const Backend file = Backend::File;
    const Backend server = Backend::Server;
    // The extension check is expected to be case-sensitive: "Other.MDB" is refused in the same way
    // as a text file.
    QTest::newRow("text file") << file << "Other.txt" << "Sorry No Can Do!" << wrongFormat;
    QTest::newRow("upper-case extension") << file << "Other.MDB" << "Sorry No Can Do!" << wrongFormat;
    QTest::newRow("the open project") << file << "{project}" << "Transfer KivCards" << origin;
    // The placeholders are replaced in the test body; this row names the open project's file
    // through a "." segment, and the check is still expected to see it as the origin.
    QTest::newRow("the open project by another path") << file << "{folder}/./Works.mdb" << "Transfer KivCards" << origin;
    QTest::newRow("no name") << file << "" << "Transfer KivCards" << "You must select a database for transfer to work";
    QTest::newRow("another project") << file << "{folder}/Other.mdb" << QString() << QString();
    // A server address is accepted as a destination even when the open project is a file.
    QTest::newRow("a server project") << file << "postgresql://planner@dbhost/kivcards" << QString() << QString();
    QTest::newRow("the open server project") << server << "{project}" << "Transfer KivCards" << origin;
    // The same server database under a different login is still the origin, so the login is
    // expected to play no part in the comparison.
    QTest::newRow("the open server project under another login")
        << server << "{project, login carol}" << "Transfer KivCards" << origin;
    QTest::newRow("another database of the server") << server << "{project, database other}" << QString() << QString();
    QTest::newRow("a file from a server project") << server << "{folder}/Other.mdb" << QString() << QString();
}

void TestTransfer::destinationChoice()
{
    KIVCARDS_FETCH_BACKEND(backend);
    QFETCH(QString, chosen);
    QFETCH(QString, title);
    QFETCH(QString, text);
    TestProject project(backend);
    // The server variants are built from the open project's own address by changing one field, and
    // the check that follows confirms that the resulting text really differs from project.path().
    if (chosen.startsWith(QStringLiteral("{project, "))) {
        auto server = ProjectLocation::parse(project.path());
        QVERIFY(server);
        if (chosen.contains(QStringLiteral("login")))
            server->user = QStringLiteral("carol");
        else
            server->database = QStringLiteral("other");
        chosen = ProjectLocation::uri(*server);
        QVERIFY(chosen != project.path());
    }
    // Runs after the server branch, so rows that used "{project, ...}" have already been replaced
    // by a full address and are not touched here.
    chosen.replace(QStringLiteral("{project}"), project.path()).replace(QStringLiteral("{folder}"), project.folder());
    const auto problem = CardTransfer::destinationChoiceProblem(chosen, project.path());
    QCOMPARE(problem.has_value(), !text.isEmpty());
    if (problem) {
        QCOMPARE(problem->title, title);
        QCOMPARE(problem->text, text);
    }
}

void TestTransfer::destinationMustBeAProject_data()
{
    QTest::addColumn<Backend>("backend");  // where the destination is
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    // The message is expected to name each required column the old card table lacks, in this
    // order; the old table has Kiv_Ref, Kiv3, Kiv_Start and KIV_END.
    const QString lacking = QStringLiteral(
        "lacks the columns Owning_Panel, Y_Coord, Completed, Card_Date, Removed, Colour, Start_Time, End_Time, Kiv4");
    const Backend file = Backend::File;
    const Backend server = Backend::Server;
    QTest::newRow("a text file") << file << "text" << "file is not a database";
    QTest::newRow("an empty file") << file << "empty" << "it has no table tblKivCards";
    QTest::newRow("a database without cards") << file << "no cards" << "it has no table tblKivCards";
    QTest::newRow("a card table lacking columns") << file << "old cards" << lacking;
    // For a file that does not exist the test also checks that the check does not create it.
    QTest::newRow("no such file") << file << "missing" << "The file does not exist.";
    QTest::newRow("a project") << file << "project" << QString();
    QTest::newRow("an empty server database") << server << "empty" << "it has no table tblKivCards";
    QTest::newRow("a server database without cards") << server << "no cards" << "it has no table tblKivCards";
    QTest::newRow("a server card table lacking columns") << server << "old cards" << lacking;
    QTest::newRow("no such server database") << server << "missing" << "does not exist";
    QTest::newRow("a server project") << server << "project" << QString();
}

namespace {

// The tables a server database holds, as a check that looking wrote nothing.
QStringList serverTables(const QString &uri)
{
    // A separate connection is used, so the list reflects what the server holds, independent of
    // any connection the check under test kept open.
    const TestServer::Connection connection(uri);
    QSqlQuery query(connection.database());
    query.exec(QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = 'public'::regnamespace ORDER BY 1"));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

}  // namespace

void TestTransfer::destinationMustBeAProject()
{
    KIVCARDS_FETCH_BACKEND(backend);
    QFETCH(QString, kind);
    QFETCH(QString, why);
    TestProject project;
    if (backend == Backend::Server) {
        // The fresh database lives only for this branch; for the "missing" row the address is
        // pointed at a name with "_gone" appended, which is not created.
        const TestServer::FreshDatabase database;
        QVERIFY2(database.isValid(), qPrintable(TestServer::lastError()));
        auto location = ProjectLocation::parse(database.uri());
        if (kind == QLatin1String("missing"))
            location->database += QStringLiteral("_gone");
        const QString uri = ProjectLocation::uri(*location);
        if (kind == QLatin1String("project")) {
            Schema::createProject(uri, QStringLiteral("other"));
        } else if (kind != QLatin1String("missing") && kind != QLatin1String("empty")) {
            ProjectDatabase db(uri);
            db.exec(kind == QLatin1String("no cards") ? QStringLiteral("CREATE TABLE tblPanel (Panel INTEGER)")
                                                      : QStringLiteral("CREATE TABLE tblKivCards (Kiv_Ref INTEGER,"
                                                                       " Kiv3 TEXT, Kiv_Start TEXT, KIV_END TEXT)"));
        }
        // A missing database cannot be listed, so no before and after table lists are compared for
        // it.
        const QStringList before = kind == QLatin1String("missing") ? QStringList() : serverTables(uri);
        const auto problem = CardTransfer::destinationProblem(uri);
        QCOMPARE(problem.has_value(), !why.isEmpty());
        if (problem) {
            // The server message starts with the address as ProjectLocation::display() shows it,
            // where a file message starts with the raw path.
            QVERIFY2(problem->text.startsWith(QStringLiteral("The destination can not take the KivCards:\r\n")
                                              + ProjectLocation::display(uri) + QStringLiteral("\r\n")),
                     qPrintable(problem->text));
            QVERIFY2(problem->text.contains(why), qPrintable(problem->text));
        }
        if (kind != QLatin1String("missing"))
            QCOMPARE(serverTables(uri), before);
        return;
    }
    const QString path = project.filePath(QStringLiteral("Destination.mdb"));
    if (kind == QLatin1String("text") || kind == QLatin1String("empty")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The text file holds plain bytes that are not a database; the hash comparison at the end
        // shows that the check left them unchanged.
        if (kind == QLatin1String("text"))
            file.write("Kiv_Ref,Kiv3\r\n1,'; DROP TABLE tblKivCards; --\r\n");
    } else if (kind == QLatin1String("project")) {
        Schema::createProject(path, QStringLiteral("other"));
    } else if (kind != QLatin1String("missing")) {
        QFile(path).open(QIODevice::WriteOnly);
        ProjectDatabase db(path);
        db.exec(kind == QLatin1String("no cards") ? QStringLiteral("CREATE TABLE tblPanel (Panel INTEGER)")
                                                  : QStringLiteral("CREATE TABLE tblKivCards (Kiv_Ref INTEGER, Kiv3 TEXT,"
                                                                   " Kiv_Start TEXT, KIV_END TEXT)"));
    }
    // For a missing file both hashes are empty, so the comparison still holds, and the exists
    // check below is what shows that no file was created.
    const QByteArray before = fileHash(path);

    const auto problem = CardTransfer::destinationProblem(path);
    QCOMPARE(problem.has_value(), !why.isEmpty());
    if (problem) {
        QCOMPARE(problem->title, QStringLiteral("Transfer KivCards"));
        QVERIFY2(problem->text.startsWith(QStringLiteral("The destination can not take the KivCards:\r\n") + path
                                          + QStringLiteral("\r\n")),
                 qPrintable(problem->text));
        QVERIFY2(problem->text.contains(why), qPrintable(problem->text));
        // Unlike the server branch, the file branch also checks the title and the closing
        // sentence.
        QVERIFY(problem->text.endsWith(QStringLiteral("\r\nNothing has been transferred.")));
    }
    // Looking is all the check does.
    QCOMPARE(fileHash(path), before);
    QCOMPARE(QFile::exists(path), kind != QLatin1String("missing"));
}

void TestTransfer::failurePartWayLeavesDestinationAsItWas()
{
    TransferFixture fixture;
    {
        ProjectDatabase destination(fixture.destinationPath);
        // The trigger refuses only the second card of the selection, so the copy fails after
        // "first" has gone in.
        destination.exec(QStringLiteral(
            "CREATE TRIGGER refuseSecond BEFORE INSERT ON tblKivCards WHEN NEW.Kiv3 = 'second panel'"
            " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    // "first" is copied before "second panel" fails.
    QVERIFY_THROWS_EXCEPTION(KivError, fixture.copy(request(true)));
    // Only the destination's own card remains, so the cards written before the failure did not
    // stay: the copy is expected to be all or nothing.
    QCOMPARE(fixture.destinationNames(), QStringList{"already there"});
}

void TestTransfer::destinationHeldByAnotherUser_data()
{
    addDirectionColumns();
    // The source stays a file in both rows; only the destination's kind changes.
    addDirectionRow("file", Backend::File, Backend::File);
    addDirectionRow("server", Backend::File, Backend::Server);
}

// Another user's write transaction on the destination (a file's write lock,
// the server's writers' lock): the copy waits, then gives up with error 541
// having written nothing.
void TestTransfer::destinationHeldByAnotherUser()
{
    KIVCARDS_FETCH_BACKEND(from);
    KIVCARDS_FETCH_BACKEND(to);
    TransferFixture fixture(from, to);
    ProjectDatabase otherUser(fixture.destinationPath);
    // The transaction is held open until commit() below, so the destination stays locked through
    // the whole failed copy.
    Transaction theirs(otherUser);
    otherUser.exec(QStringLiteral("INSERT INTO tblKivCards (Kiv3, Owning_Panel) VALUES ('theirs', 1)"));

    // The destination check only reads, so it passes; the copy meets the lock
    // before it writes anything.
    QVERIFY(!CardTransfer::destinationProblem(fixture.destinationPath));
    try {
        fixture.copy(request(true));
        QFAIL("the copy went through another user's lock");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::RecordLocked);
    }
    theirs.commit();
    // Their row is present but no copied card is, so the failed copy wrote nothing even after the
    // lock was released.
    QCOMPARE(fixture.destinationNames(), (QStringList{"already there", "theirs"}));
    // Tried again once they are done, the cards go in once.
    QCOMPARE(fixture.copy(request(true)), 2);
    QCOMPARE(fixture.destinationNames(), (QStringList{"already there", "theirs", "first", "second panel"}));
}

void TestTransfer::dialogCopiesAfterTheQuestions_data() { addEveryDirection(); }

// The whole dialog: the destination chosen with Destination (a file) or
// Server Project... (the address box), the questions, then the copy.
void TestTransfer::dialogCopiesAfterTheQuestions()
{
    KIVCARDS_FETCH_BACKEND(from);
    KIVCARDS_FETCH_BACKEND(to);
    TransferFixture fixture(from, to);
    RecordingBoard board = RecordingBoard::showing(Displayed);
    ScriptedDialogs &dialogs = fixture.source.dialogs;
    // Nothing is asked while the destination is being written.
    QStringList shownWhileLocked;
    // This runs while each message is on screen; any message shown while the destination's write
    // lock is taken is recorded, and the list must be empty at the end.
    dialogs.whileShown = [&](const RecordedMessage &message) {
        if (!writeLockFree(fixture.destinationPath))
            shownWhileLocked << message.text;
    };
    const QByteArray sourceBefore = sourceState(fixture.source);

    QPointer<TransferDialog> dialog =
        TransferDialog::open(fixture.source.context(), board, {QStringLiteral("Sales"), QStringLiteral("Stores")});
    QVERIFY(dialog);
    // Opening the dialog is expected to suspend the board's refresh, and closing it to lift the
    // suspension without asking for a refresh.
    QVERIFY(board.refreshSuspended());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Transfer KivCards"));
    QVERIFY(dialog->form().allCards->isChecked());
    QVERIFY(dialog->form().progress->isHidden());
    auto *destinationLabel = dialog->findChild<QLabel *>(QStringLiteral("lblTransferTo"));
    QVERIFY(destinationLabel->text().isEmpty());

    if (to == Backend::File) {
        dialogs.files = {fixture.destinationPath};
        QTest::mouseClick(button(dialog, "cmdDest"), Qt::LeftButton);
        QCOMPARE(dialogs.fileRequests.last().title, QStringLiteral("Open a Project"));
        QCOMPARE(dialogs.fileRequests.last().filter, QStringLiteral("mdb Files (*.mdb) |*.mdb"));
        // The file chooser starts in the source project's folder only when the source is a file;
        // from a server project no directory is given.
        QCOMPARE(dialogs.fileRequests.last().directory, from == Backend::File ? fixture.source.folder() : QString());
        QCOMPARE(dialog->destination(), fixture.destinationPath);
    } else {
        // The box starts at the open project's server, if it is on one.
        QStringList shownFirst;
        answerServerBox(fixture.destinationPath, &shownFirst);
        QTest::mouseClick(button(dialog, "cmdDestServer"), Qt::LeftButton);
        const auto source = ProjectLocation::parse(fixture.source.path());
        const QStringList startedAt =
            from == Backend::Server ? QStringList{source->host, source->database} : QStringList{QString(), QString()};
        QCOMPARE(shownFirst, startedAt);
        QVERIFY(dialogs.fileRequests.isEmpty());
        // The address the dialog keeps may be written differently from the fixture's, so the two
        // are compared as the same server database rather than as equal text.
        QVERIFY2(ProjectLocation::sameServerDatabase(dialog->destination(), fixture.destinationPath),
                 qPrintable(dialog->destination()));
    }
    const QString shownDestination = ProjectLocation::display(dialog->destination());
    QCOMPARE(destinationLabel->text(), shownDestination);
    QVERIFY(dialogs.messages.isEmpty());

    // All cards, without the removed ones; the destination has no panel 99;
    // then No to going on.
    dialogs.answers = {DialogAnswer::No, DialogAnswer::Yes, DialogAnswer::No};
    QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
    QCOMPARE(dialogs.messages.size(), 3);
    QCOMPARE(dialogs.messages.at(0).title, QStringLiteral("Transfer Removed?"));
    QCOMPARE(dialogs.messages.at(0).text, QStringLiteral("Do you want to include Removed Cards?"));
    QCOMPARE(dialogs.messages.at(0).buttons, MessageButtons::YesNo);
    QCOMPARE(dialogs.messages.at(1).title, QStringLiteral("Transfer KivCards"));
    QCOMPARE(dialogs.messages.at(1).text,
             QStringLiteral("The destination project has no Panel 99: 1 of these KivCards could not be seen there.\r\n"
                            "Do you want to transfer them anyway?"));
    QCOMPARE(dialogs.messages.at(1).buttons, MessageButtons::YesNo);
    QCOMPARE(dialogs.messages.at(2).title, QStringLiteral("Transfer KivCards"));
    QCOMPARE(dialogs.messages.at(2).text, QStringLiteral("You are about to transfer 4 KivCards, to the ")
                                              + shownDestination + QStringLiteral(" project. Continue?"));
    QCOMPARE(dialogs.messages.at(2).icon, MessageIcon::Question);
    QVERIFY(dialog->isVisible());
    QCOMPARE(fixture.destinationNames(), QStringList{"already there"});

    dialogs.answers = {DialogAnswer::No, DialogAnswer::Yes, DialogAnswer::Yes};
    QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
    // The second run adds three questions and one closing message to the earlier three, making
    // seven, and the four copied cards follow "already there" in source order.
    QCOMPARE(dialogs.messages.size(), 7);
    QCOMPARE(dialogs.last().text, QStringLiteral("4 KivCards have been transferred "));
    QCOMPARE(fixture.destinationNames(),
             (QStringList{"already there", "first", "panel 99", "after", "second panel"}));
    // The dialog is expected to close itself once the copy is done, which the QPointer shows by
    // becoming null.
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(!board.refreshSuspended());
    QCOMPARE(board.count(QStringLiteral("refresh")), 0);
    QVERIFY2(shownWhileLocked.isEmpty(), qPrintable(shownWhileLocked.join(QLatin1Char('|'))));
    QCOMPARE(sourceState(fixture.source), sourceBefore);
}

void TestTransfer::dialogRefusesBadDestinations()
{
    TransferFixture fixture;
    RecordingBoard board = RecordingBoard::showing(Displayed);
    ScriptedDialogs &dialogs = fixture.source.dialogs;
    QPointer<TransferDialog> dialog = TransferDialog::open(fixture.source.context(), board, {});
    QVERIFY(dialog);

    QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
    QCOMPARE(dialogs.last().title, QStringLiteral("Transfer KivCards"));
    QCOMPARE(dialogs.last().text, QStringLiteral("You must provide a destination project to Transfer to"));
    QCOMPARE(dialogs.last().icon, MessageIcon::Warning);

    // A nullopt entry makes the scripted chooser return no file, in the way a user cancelling it
    // would.
    dialogs.files = {std::nullopt};
    QTest::mouseClick(button(dialog, "cmdDest"), Qt::LeftButton);
    QCOMPARE(dialogs.last().title, QStringLiteral("Transfer Destination not chosen"));
    QCOMPARE(dialogs.last().text, QStringLiteral("A Destination has not been selected"));

    dialogs.files = {fixture.source.path()};
    QTest::mouseClick(button(dialog, "cmdDest"), Qt::LeftButton);
    QCOMPARE(dialogs.last().text,
             QStringLiteral("You have selected the origin file as the destination file\r\nThis is not permissible"));

    const QString notes = fixture.source.filePath(QStringLiteral("Notes.mdb"));
    {
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a project at all");
    }
    dialogs.files = {notes};
    QTest::mouseClick(button(dialog, "cmdDest"), Qt::LeftButton);
    // A refused choice is expected to leave the dialog with no destination, not with the refused
    // path.
    QVERIFY(dialogs.last().text.startsWith(QStringLiteral("The destination can not take the KivCards:\r\n") + notes));
    QVERIFY(dialog->destination().isEmpty());

    // A destination that stopped being a project after it was chosen is
    // caught at OK, before anything is asked or written.
    dialogs.files = {fixture.destinationPath};
    QTest::mouseClick(button(dialog, "cmdDest"), Qt::LeftButton);
    QCOMPARE(dialog->destination(), fixture.destinationPath);
    {
        ProjectDatabase destination(fixture.destinationPath);
        destination.exec(QStringLiteral("DROP TABLE tblKivCards"));
    }
    // Exactly one more message must appear, so OK stops at the check before any question about
    // removed cards is asked.
    const qsizetype shown = dialogs.messages.size();
    QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
    QCOMPARE(dialogs.messages.size(), shown + 1);
    QVERIFY(dialogs.last().text.contains(QStringLiteral("it has no table tblKivCards")));
    QVERIFY(dialog->isVisible());
}

// Server Project...: cancelled, the open project itself under another
// spelling, and a database that holds no project are refused with the file
// chooser's messages, and no destination is kept.
void TestTransfer::dialogRefusesBadServerDestinations()
{
    // This test exists only for a test server, so it is skipped where none is available.
    KIVCARDS_REQUIRE_TEST_SERVER();
    TransferFixture fixture(Backend::Server, Backend::Server);
    RecordingBoard board = RecordingBoard::showing(Displayed);
    ScriptedDialogs &dialogs = fixture.source.dialogs;
    QPointer<TransferDialog> dialog = TransferDialog::open(fixture.source.context(), board, {});
    QVERIFY(dialog);

    cancelServerBox();
    QTest::mouseClick(button(dialog, "cmdDestServer"), Qt::LeftButton);
    QCOMPARE(dialogs.last().title, QStringLiteral("Transfer Destination not chosen"));
    QCOMPARE(dialogs.last().text, QStringLiteral("A Destination has not been selected"));

    // The source's own address, typed into the box, must be refused as the origin.
    answerServerBox(fixture.source.path());
    QTest::mouseClick(button(dialog, "cmdDestServer"), Qt::LeftButton);
    QCOMPARE(dialogs.last().title, QStringLiteral("Transfer KivCards"));
    QCOMPARE(dialogs.last().text,
             QStringLiteral("You have selected the origin file as the destination file\r\nThis is not permissible"));

    const TestServer::FreshDatabase empty;
    answerServerBox(empty.uri());
    QTest::mouseClick(button(dialog, "cmdDestServer"), Qt::LeftButton);
    QVERIFY2(dialogs.last().text.startsWith(QStringLiteral("The destination can not take the KivCards:\r\n")),
             qPrintable(dialogs.last().text));
    QVERIFY(dialogs.last().text.contains(QStringLiteral("it has no table tblKivCards")));
    QVERIFY(dialog->destination().isEmpty());
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("lblTransferTo"))->text().isEmpty());
    // Three refusals mean three messages in all; the dialog is deleted directly because nothing
    // has closed it.
    QCOMPARE(dialogs.messages.size(), 3);
    delete dialog.data();
}

void TestTransfer::dialogMeetsALockedDestination_data()
{
    addDirectionColumns();
    addDirectionRow("file", Backend::File, Backend::File);
    addDirectionRow("server", Backend::Server, Backend::Server);
}

void TestTransfer::dialogMeetsALockedDestination()
{
    KIVCARDS_FETCH_BACKEND(from);
    KIVCARDS_FETCH_BACKEND(to);
    TransferFixture fixture(from, to);
    RecordingBoard board = RecordingBoard::showing(Displayed);
    ScriptedDialogs &dialogs = fixture.source.dialogs;
    QPointer<TransferDialog> dialog = TransferDialog::open(fixture.source.context(), board, {});
    // The destination is chosen before the other user's transaction starts, so the lock is first
    // met at OK.
    chooseDestinationIn(dialog, fixture);
    QVERIFY(!dialog->destination().isEmpty());
    // The selection and the date range match request(true), so the copy would take "first" and
    // "second panel" if it could write.
    dialog->form().selected->click();
    dialog->form().from->setDate(From);
    dialog->form().to->setDate(To);

    ProjectDatabase otherUser(fixture.destinationPath);
    Transaction theirs(otherUser);
    otherUser.exec(QStringLiteral("INSERT INTO tblKivCards (Kiv3, Owning_Panel) VALUES ('theirs', 1)"));
    QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
    QCOMPARE(dialogs.last().title, QStringLiteral("Transfer KivCards"));
    // The expected message names the destination as displayed and says that nothing was
    // transferred.
    QCOMPARE(dialogs.last().text, QStringLiteral("Another user is working in the destination project:\r\n")
                                      + ProjectLocation::display(dialog->destination())
                                      + QStringLiteral("\r\nNothing has been transferred; please try again later."));
    QVERIFY(dialog->isVisible());
    // The progress bar stays hidden, so the lock is expected to be met before any copying is
    // shown.
    QVERIFY(dialog->form().progress->isHidden());
    theirs.commit();
    // After their commit the destination holds only its own card and theirs.
    QCOMPARE(fixture.destinationNames(), (QStringList{"already there", "theirs"}));
}

void TestTransfer::readOnlyUserIsRefused()
{
    TransferFixture fixture;
    RecordingBoard board = RecordingBoard::showing(Displayed);
    // With a user strength of "1" the dialog is not opened at all; only the refusal message is
    // shown and the board is never suspended.
    fixture.source.session().userStrength = QStringLiteral("1");
    QVERIFY(!TransferDialog::open(fixture.source.context(), board, {}));
    ScriptedDialogs &dialogs = fixture.source.dialogs;
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.last().title, QStringLiteral("Sorry No Transfer in Read Only Mode"));
    QCOMPARE(dialogs.last().text, QStringLiteral("Sorry you are designated as Read Only you can not Transfer"));
    QCOMPARE(board.count(QStringLiteral("suspend")), 0);
}

void TestTransfer::destinationThatDoesNotFitIsSaidFirst_data()
{
    // A server-to-server row is not listed here, so the comparison of card content is checked
    // across the two kinds of database and between files.
    addDirectionColumns();
    addDirectionRow("file to file", Backend::File, Backend::File);
    addDirectionRow("file to server", Backend::File, Backend::Server);
    addDirectionRow("server to file", Backend::Server, Backend::File);
}

// The cards already there are found by their content, which has to read
// the same from either database.
void TestTransfer::destinationThatDoesNotFitIsSaidFirst()
{
    KIVCARDS_FETCH_BACKEND(from);
    KIVCARDS_FETCH_BACKEND(to);
    TransferFixture fixture(from, to);
    const CardTransfer::Request all = request(false);
    CardTransfer::DestinationFit fit = CardTransfer::destinationFit(fixture.source.db(), fixture.destinationPath, all);
    // The fixture's destination has no panel 99, so the one card "panel 99" is counted there and
    // nothing matches yet.
    QCOMPARE(fit.missingPanels, QList<int>{99});
    QCOMPARE(fit.cardsInMissingPanels, 1);
    QCOMPARE(fit.alreadyThere, 0);

    // A second transfer of the same cards would copy them again.
    QCOMPARE(fixture.copy(all), 4);
    fit = CardTransfer::destinationFit(fixture.source.db(), fixture.destinationPath, all);
    // After one copy, every one of the four cards of the request is found again in the destination
    // by dates, times, panel and text.
    QCOMPARE(fit.alreadyThere, 4);
    QCOMPARE(CardTransfer::fitWarning(fit),
             QStringLiteral("The destination project has no Panel 99: 1 of these KivCards could not be seen there.\r\n"
                            "4 of these KivCards are in the destination project already (the same dates, times, panel"
                            " and text): transferring them again makes copies.\r\nDo you want to transfer them anyway?"));

    // No to the warning copies nothing.
    RecordingBoard board = RecordingBoard::showing(Displayed);
    QPointer<TransferDialog> dialog = TransferDialog::open(fixture.source.context(), board, {QStringLiteral("Sales")});
    chooseDestinationIn(dialog, fixture);
    // The first No declines removed cards and the second declines the fit warning, so only two
    // messages appear and the destination keeps its five names: "already there" plus the four
    // earlier copies.
    fixture.source.dialogs.answers = {DialogAnswer::No, DialogAnswer::No};
    QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
    QCOMPARE(fixture.source.dialogs.messages.size(), 2);
    QCOMPARE(fixture.destinationNames().size(), 5);
    QVERIFY(dialog->isVisible());
    delete dialog.data();
}

void TestTransfer::unreadableDatesGoOverAsStored_data()
{
    addDirectionColumns();
    addDirectionRow("file to file", Backend::File, Backend::File);
    addDirectionRow("server to file", Backend::Server, Backend::File);
    addDirectionRow("file to server", Backend::File, Backend::Server);
}

void TestTransfer::unreadableDatesGoOverAsStored()
{
    KIVCARDS_FETCH_BACKEND(from);
    KIVCARDS_FETCH_BACKEND(to);
    TransferFixture fixture(from, to);
    // The added card's start and end dates lie outside the four-digit year range, and both are
    // expected to reach the destination as the same strings.
    fixture.add({{"Kiv3", "far future"}, {"Owning_Panel", 1}, {"Kiv_Start", "10000-01-01"}, {"Kiv_End", "-0001-01-01"}});
    // Five cards go across: the four that are not removed, plus "far future", whose unreadable
    // dates do not stop the copy.
    QCOMPARE(fixture.copy(request(false)), 5);
    ProjectDatabase destination(fixture.destinationPath);
    const auto row = destination.first(QStringLiteral("SELECT Kiv_Start, Kiv_End FROM tblKivCards WHERE Kiv3 = 'far future'"));
    QVERIFY(row);
    QCOMPARE(row->value(0).toString(), QStringLiteral("10000-01-01"));
    QCOMPARE(row->value(1).toString(), QStringLiteral("-0001-01-01"));
}

// The macro supplies main() for this test class, and the moc include provides the meta-object code
// that Q_OBJECT needs for a class declared in a .cpp file.
KIVCARDS_TEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
