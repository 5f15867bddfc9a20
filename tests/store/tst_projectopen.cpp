/*
 * Tests opening a project, from picking a file to a loaded board. A TestProject supplies queued
 * dialog answers and records every file request and message, so each test pushes its choices first
 * and then checks what was asked and shown. The file choice feeds the recent list kept in program
 * settings A to D and resets the view. Loading then verifies the file, records the login in
 * tblUsers and restores the user's view. Failures surface as KivError numbers, which reportFailure
 * or ErrorReport turn into exactly one message, and a project that cannot be written opens
 * read-only and refuses every write.
 */
#include "support/testmain.h"
#include "store/projectopener.h"

#include "board/boardrefresh.h"
#include "mainwindow/boardwindow.h"
#include "common/errorreport.h"
#include "store/cardlock.h"
#include "store/dailybackup.h"
#include "store/schema.h"
#include "store/userregistry.h"
#include "support/testproject.h"
#include "support/withoutroot.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QtTest>

namespace {

// Returns an empty array when the file cannot be read. Callers check for a non-empty hash before
// relying on a comparison.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QStringList folderEntries(const QString &folder)
{
    // Lists names in sorted order without . and .., so a journal or backup file appearing beside a
    // project would show up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// A file named .mdb that is plain text.
QString writeTextFile(const QString &path)
{
    // Plain text with CRLF line ends: a file that has the .mdb name but is not SQLite.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("Shopping list\r\nmilk\r\nbread\r\n");
    return path;
}

// An SQLite file with most of a project's tables, but no tblFlip.
QString writeProjectWithoutFlip(const QString &path)
{
    Schema::createProject(path, QStringLiteral("tester"));
    ProjectDatabase db(path);
    // Builds the full schema, then drops only tblFlip, so every other table check passes and the
    // missing table is the one fault.
    db.exec(QStringLiteral("DROP TABLE tblFlip"));
    // Closes the connection so the file is released before the test opens it again.
    db.close();
    return path;
}

}  // namespace

class TestProjectOpen : public QObject {
    Q_OBJECT
private slots:
    void refusedChoicesChangeNothing_data();
    void refusedChoicesChangeNothing();
    void chosenProjectGoesFirstAndResetsTheView();
    void sameProjectTwiceStandsTwice();
    void recentEntryMovesToTheTop();

    void unusableFilesAreRefusedUntouched_data();
    void unusableFilesAreRefusedUntouched();
    void loadOpensAndRecordsTheUser();
    void missingProjectGoesToTheErrorReport();
    void recordingTheUserKeepsOneRowPerLogin();
    void unwritableProjectOpensReadOnly_data();
    void unwritableProjectOpensReadOnly();
};

void TestProjectOpen::refusedChoicesChangeNothing_data()
{
    QTest::addColumn<std::optional<QString>>("chosen");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString wrongTitle = QStringLiteral("Sorry No Can Do!");
    const QString wrongText = QStringLiteral("You are trying to Open an incorrect file format");
    // A null optional stands for a cancelled dialog.
    QTest::newRow("cancel") << std::optional<QString>() << int(OpenChoice::Cancelled)
                            << QStringLiteral("Open Project Cancelled")
                            << QStringLiteral("You have chosen to Cancel Open a Project");
    QTest::newRow("text file") << std::optional<QString>(QStringLiteral("/data/notes.txt"))
                               << int(OpenChoice::WrongFormat) << wrongTitle << wrongText;
    // An upper-case .MDB extension is refused like any other extension.
    QTest::newRow("upper-case extension") << std::optional<QString>(QStringLiteral("/data/Works.MDB"))
                                          << int(OpenChoice::WrongFormat) << wrongTitle << wrongText;
    // An empty name, as opposed to a cancelled dialog, gives NoFile and a different message.
    QTest::newRow("empty name") << std::optional<QString>(QString()) << int(OpenChoice::NoFile)
                                << QStringLiteral("Ooooppppsss") << QStringLiteral("You have not selected a file");
}

void TestProjectOpen::refusedChoicesChangeNothing()
{
    QFETCH(std::optional<QString>, chosen);
    QFETCH(int, expected);
    QFETCH(QString, title);
    QFETCH(QString, text);

    TestProject project;
    // Program key A, the first recent entry and the period view are set up so the test can show
    // that a refusal leaves each of them as it was.
    project.settings().setProgram(QStringLiteral("A"), project.path());
    project.session().mruFile1 = project.path();
    project.document().setPeriodView(QStringLiteral("w"));
    project.dialogs.files.push_back(chosen);

    // The result is cast to int to compare with the data column, which holds the enum as an int.
    QCOMPARE(int(ProjectOpener(project.context()).choose()), expected);

    QCOMPARE(project.dialogs.fileRequests.size(), 1);
    const FileRequest request = project.dialogs.fileRequests.first();
    QCOMPARE(request.title, QStringLiteral("Open a Project"));
    QCOMPARE(request.filter, QStringLiteral("mdb Files (*.mdb) |*.mdb"));
    // The dialog starts in the current project's folder path.
    QCOMPARE(request.directory, project.path());
    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().title, title);
    QCOMPARE(project.dialogs.last().text, text);

    QCOMPARE(project.session().projectPath, project.path());
    QCOMPARE(project.db().path(), project.path());
    QCOMPARE(project.settings().program(QStringLiteral("A")), project.path());
    // B stays empty, so a refused choice is not added to the recent list.
    QCOMPARE(project.settings().program(QStringLiteral("B")), QString());
    QCOMPARE(project.document().periodView(), QStringLiteral("w"));
}

void TestProjectOpen::chosenProjectGoesFirstAndResetsTheView()
{
    TestProject project;
    ProjectSession &session = project.session();
    ProjectSettings &inForce = project.session().settings;
    BoardDocument &document = project.document();
    session.mruFile1 = QStringLiteral("/p/one.mdb");
    session.mruFile2 = QStringLiteral("/p/two.mdb");
    session.mruFile3 = QStringLiteral("/p/three.mdb");
    session.mruFile4 = QStringLiteral("/p/four.mdb");
    document.setPeriodView(QStringLiteral("m"));
    document.setDateView(QStringLiteral(" <= "));
    document.options.refreshInterval = 30000;
    // The chained assignment sets all four flags to true before the open.
    inForce.timeBanding = document.placement.slotsSaved = document.placement.outsideBandScope =
        document.placement.slotsExhausted = true;
    document.setFlipMode(true);
    const QString other = project.filePath(QStringLiteral("Other.mdb"));
    project.dialogs.files.push_back(other);

    // No message is shown for an accepted choice, as checked below.
    QCOMPARE(ProjectOpener(project.context()).choose(), OpenChoice::Chosen);

    QCOMPARE(session.projectPath, other);
    QCOMPARE(project.db().path(), other);
    const SettingsStore &settings = project.settings();
    // The new path takes A, and the old entries 1 to 3 move to B, C and D. The old fourth entry
    // drops off, so the list stays at four entries.
    QCOMPARE(settings.program(QStringLiteral("A")), other);
    QCOMPARE(settings.program(QStringLiteral("B")), QStringLiteral("/p/one.mdb"));
    QCOMPARE(settings.program(QStringLiteral("C")), QStringLiteral("/p/two.mdb"));
    QCOMPARE(settings.program(QStringLiteral("D")), QStringLiteral("/p/three.mdb"));
    QCOMPARE(settings.program(QStringLiteral("MaxMRU")), QStringLiteral("4"));
    QCOMPARE(settings.program(QStringLiteral("MRUList")), QStringLiteral("ABCD"));
    QVERIFY(project.dialogs.messages.isEmpty());

    // Choosing a project clears the period and date views, the refresh interval and every
    // placement and flip flag.
    QCOMPARE(document.periodView(), QString());
    QCOMPARE(document.dateView(), QString());
    QCOMPARE(document.options.refreshInterval, 0);
    QVERIFY(!inForce.timeBanding && !document.placement.slotsSaved && !document.placement.outsideBandScope
            && !document.placement.slotsExhausted && !document.flipMode());
}

void TestProjectOpen::sameProjectTwiceStandsTwice()
{
    TestProject project;
    project.dialogs.files.push_back(project.path());
    project.dialogs.files.push_back(project.path());
    ProjectOpener opener(project.context());
    // The same opener accepts the same path twice.
    QCOMPARE(opener.choose(), OpenChoice::Chosen);
    QCOMPARE(opener.choose(), OpenChoice::Chosen);
    QCOMPARE(project.settings().program(QStringLiteral("A")), project.path());
    // The dialog path does not remove duplicates: A and B both hold the same project after two
    // choices.
    QCOMPARE(project.settings().program(QStringLiteral("B")), project.path());
}

void TestProjectOpen::recentEntryMovesToTheTop()
{
    TestProject project;
    ProjectSession &session = project.session();
    BoardDocument &document = project.document();
    session.mruFile1 = QStringLiteral("/p/a.mdb");
    session.mruFile2 = QStringLiteral("/p/b.mdb");
    session.mruFile3 = QStringLiteral("/p/c.mdb");
    session.mruFile4 = QStringLiteral("/p/d.mdb");
    document.setPeriodView(QStringLiteral("y"));

    // Index 2 is the third entry, c. It moves to the top, a and b shift down, and d keeps its
    // place, so A to D read c, a, b, d.
    ProjectOpener(project.context()).chooseRecent(2, QStringLiteral("/p/c.mdb"));

    QCOMPARE(session.projectPath, QStringLiteral("/p/c.mdb"));
    const SettingsStore &settings = project.settings();
    QCOMPARE(settings.program(QStringLiteral("A")), QStringLiteral("/p/c.mdb"));
    QCOMPARE(settings.program(QStringLiteral("B")), QStringLiteral("/p/a.mdb"));
    QCOMPARE(settings.program(QStringLiteral("C")), QStringLiteral("/p/b.mdb"));
    QCOMPARE(settings.program(QStringLiteral("D")), QStringLiteral("/p/d.mdb"));
    QCOMPARE(document.periodView(), QString());

    // The last entry pushes the others down.
    ProjectOpener(project.context()).chooseRecent(3, QStringLiteral("/p/d.mdb"));
    QCOMPARE(settings.program(QStringLiteral("A")), QStringLiteral("/p/d.mdb"));
    QCOMPARE(settings.program(QStringLiteral("B")), QStringLiteral("/p/c.mdb"));
    QCOMPARE(settings.program(QStringLiteral("C")), QStringLiteral("/p/a.mdb"));
    QCOMPARE(settings.program(QStringLiteral("D")), QStringLiteral("/p/b.mdb"));
}

void TestProjectOpen::unusableFilesAreRefusedUntouched_data()
{
    QTest::addColumn<bool>("textFile");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("messageStart");
    // Each row gives the kind of bad file, the error number expected, and the start of the message
    // text. The two cases are a text file and a project without tblFlip.
    QTest::newRow("text file named .mdb") << true << ErrorNumber::Unspecified
                                          << QStringLiteral("Error -2147467259 ");
    QTest::newRow("project without tblFlip") << false << ErrorNumber::TableMissing
                                             << QStringLiteral("An error was encountered code -2147217865 ");
}

void TestProjectOpen::unusableFilesAreRefusedUntouched()
{
    QFETCH(bool, textFile);
    QFETCH(int, number);
    QFETCH(QString, messageStart);

    TestProject project;
    // The bad file sits alone in its own folder, so any file created beside it shows up in
    // folderEntries.
    const QString folder = project.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("Bad.mdb"));
    textFile ? writeTextFile(path) : writeProjectWithoutFlip(path);
    const QByteArray before = fileHash(path);
    QVERIFY(!before.isEmpty());
    // Points the context at the bad file without checking it, leaving both checks below to find
    // the fault.
    project.context().useProject(path);

    // The rule alone.
    try {
        // ProjectFile::verify must reject the file with the same number the full load reports.
        ProjectFile::verify(project.db());
        QFAIL("the file was accepted");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), number);
    }

    // The whole load: its message, another project offered, nothing written.
    BoardLoadOutcome outcome = BoardLoadOutcome::Loaded;
    try {
        BoardLoadSequence(project.context()).openProject(QDate(2008, 3, 3));
        QFAIL("the load went through");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), number);
        // For these files, reportFailure offers to open another project and shows a single Main
        // Form Load message.
        outcome = BoardLoadSequence::reportFailure(project.context(), error);
    }
    QCOMPARE(outcome, BoardLoadOutcome::OfferOpenProject);
    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().title, QStringLiteral("Main Form Load"));
    QVERIFY2(project.dialogs.last().text.startsWith(messageStart), qPrintable(project.dialogs.last().text));

    // Closes the connection before hashing, so the file is compared exactly as it is left on disk.
    project.db().close();
    QCOMPARE(fileHash(path), before);
    // Only Bad.mdb remains, so the failed load left no journal, backup or other file behind.
    QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("Bad.mdb")});
}

void TestProjectOpen::loadOpensAndRecordsTheUser()
{
    // The project is made for the login "ann", which the load records in tblUsers.
    TestProject project(QStringLiteral("ann"));
    project.addCard({{QStringLiteral("Owning_Panel"), 1}});
    const QDate monday(2008, 3, 3);
    // Ann's view row asks for a month view.
    project.document().setPeriodView(QStringLiteral("m"));
    // Saves a month view to Ann's row, then clears the view in memory, so the load can only get
    // "m" back from the database.
    UserView::saveUserView(project.db(), project.session().userId, project.document());
    project.document().setPeriodView(QString());
    // The user setting showcount = "Y" must show up as options.showCount after the load.
    project.settings().setUser(QStringLiteral("ann"), QStringLiteral("showcount"), QStringLiteral("Y"));
    // Closes the connection so openProject has to open the file itself.
    project.db().close();

    const BoardLoadSequence::Result first = BoardLoadSequence(project.context()).openProject(monday);
    // The day's copy waits until the board is drawn (the main window's
    // housekeeping): the Load itself makes none.
    QVERIFY(!QFileInfo::exists(project.filePath(QStringLiteral("AutoBackup"))));
    QVERIFY(!first.readOnly);
    const auto user = project.db().first(QStringLiteral("SELECT userId, userdate, kivrefopen FROM tblUsers"));
    QVERIFY(user.has_value());
    QCOMPARE(user->value(0).toString(), QStringLiteral("ann"));
    // userdate records the date passed to openProject, and kivrefopen starts at 0.
    QCOMPARE(user->value(1).toString(), QStringLiteral("2008-03-03"));
    QCOMPARE(user->value(2).toInt(), 0);
    QCOMPARE(project.document().periodView(), QStringLiteral("m"));
    QVERIFY(project.document().options.showCount);
    QVERIFY(!first.settings.panels.isEmpty());

    BoardLoadSequence(project.context()).openProject(monday);
    // A second load by the same login updates her row instead of adding another.
    QCOMPARE(project.db().scalar(QStringLiteral("SELECT count(*) FROM tblUsers")).toInt(), 1);
    QVERIFY(project.dialogs.messages.isEmpty());
}

void TestProjectOpen::missingProjectGoesToTheErrorReport()
{
    TestProject project;
    const QString missing = project.filePath(QStringLiteral("Moved.mdb"));
    // Points the context at a path where no file exists.
    project.context().useProject(missing);
    // The generation counter is read before the load, so the check below can see that the failed
    // load advanced it.
    const int generation = project.db().generation();
    try {
        BoardLoadSequence(project.context()).openProject(QDate(2008, 3, 3));
        QFAIL("a missing file was loaded");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::FileNotFound);
        // A missing file gives Unloaded rather than an offer to open another project.
        QCOMPARE(BoardLoadSequence::reportFailure(project.context(), error), BoardLoadOutcome::Unloaded);
    }
    QCOMPARE(project.dialogs.messages.size(), 1);
    QVERIFY(project.dialogs.last().text.endsWith(QStringLiteral("Error found during module Main Form Load")));
    QVERIFY(project.db().generation() > generation);
    // The failed load neither creates the missing file nor makes a backup.
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(!QFileInfo::exists(project.filePath(QStringLiteral("AutoBackup"))));
}

void TestProjectOpen::recordingTheUserKeepsOneRowPerLogin()
{
    TestProject project;
    // An existing row stored as "Ann", with kivrefopen 17.
    project.db().exec(QStringLiteral("INSERT INTO tblUsers (userId, userdate, kivrefopen) VALUES ('Ann', '2008-01-01', 17)"));

    // Recording "ann" updates the "Ann" row, so the match ignores case. It sets the new date and
    // resets kivrefopen to 0, and "bob" gets a new row.
    UserRegistry::recordOpen(project.db(), QStringLiteral("ann"), QDate(2008, 3, 3));
    UserRegistry::recordOpen(project.db(), QStringLiteral("bob"), QDate(2008, 3, 4));

    // In binary order "Ann" sorts before "bob", because 'A' sorts before 'b'.
    QSqlQuery rows = project.db().exec(QStringLiteral("SELECT userId, userdate, kivrefopen FROM tblUsers ORDER BY userId"));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toString(), QStringLiteral("Ann"));
    QCOMPARE(rows.value(1).toString(), QStringLiteral("2008-03-03"));
    QCOMPARE(rows.value(2).toInt(), 0);
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toString(), QStringLiteral("bob"));
    QCOMPARE(rows.value(1).toString(), QStringLiteral("2008-03-04"));
    QVERIFY(!rows.next());

    // A login with a quote in it is a value like any other.
    UserRegistry::recordOpen(project.db(), QStringLiteral("o'brien"), QDate(2008, 3, 4));
    // The quoted login adds a third row like any other name.
    QCOMPARE(project.db().scalar(QStringLiteral("SELECT count(*) FROM tblUsers")).toInt(), 3);
}

void TestProjectOpen::unwritableProjectOpensReadOnly_data()
{
    // One case locks the folder and the other locks only the file; both must end in a read-only
    // open.
    QTest::addColumn<bool>("lockFolder");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("read-only file") << false;
}

// Viewers on a read-only share: the project opens for looking, the day's
// backup and compaction are skipped with a notice, every write is refused
// with a clear message, and the board keeps showing other users' changes.
void TestProjectOpen::unwritableProjectOpensReadOnly()
{
    QFETCH(bool, lockFolder);
    TestProject project(QStringLiteral("ann"));
    const QDate monday(2008, 3, 3);
    const QVariantMap card{{QStringLiteral("Owning_Panel"), 1},
                           {QStringLiteral("Kiv_Start"), QStringLiteral("2008-03-03")},
                           {QStringLiteral("Kiv_End"), QStringLiteral("2008-03-03")},
                           {QStringLiteral("Kiv3"), QStringLiteral("Boiler")}};
    const qint64 ref = project.addCard(card);
    project.db().close();
    const QString path = project.path();
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // Others may write to the folder only in the read-only-file case.
    QVERIFY(WithoutRoot::openToOthers(project.folder(), !lockFolder));
    // In a read-only folder even a file anyone may write cannot take its journal.
    const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    QVERIFY(QFile::setPermissions(path, lockFolder ? readable | writable : readable));
    // The hash taken here is compared after the attempted writes.
    const QByteArray before = fileHash(path);

    // From here until viewer.restore(), every step runs under WithoutRoot.
    WithoutRoot viewer;
    QMainWindow frame;
    BoardWindow board(project.context(), frame);
    // The load still succeeds, but the connection is read-only and exactly one notice is shown.
    QCOMPARE(board.load(monday), BoardLoadOutcome::Loaded);
    QVERIFY(project.db().isReadOnly());
    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().title, QStringLiteral("Read Only Project"));
    QCOMPARE(project.dialogs.last().text,
             QStringLiteral("This project cannot be written here, so it is open read-only: no daily backup or "
                            "compaction was made and changes cannot be saved."));
    QVERIFY(!QFileInfo::exists(project.filePath(QStringLiteral("AutoBackup"))));
    QVERIFY(board.refresh(monday));
    // The read-only connection still reads the card added before the lock: one card on the board.
    QCOMPARE(BoardRefresher(project.context()).refresh(monday, 8, 30).contents.cards.size(), 1);

    // Every kind of write is refused the same way, and nothing reaches the file.
    const QList<std::function<void()>> writes{
        [&] { CardLock::take(project.db(), QStringLiteral("ann"), qint64(ref), monday); },
        [&] { UserRegistry::recordOpen(project.db(), QStringLiteral("ann"), monday); },
        [&] { project.db().exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'Gone'")); },
    };
    for (const auto &write : writes) {
        try {
            write();
            QFAIL("a write to a read-only project went through");
        } catch (const KivError &error) {
            QCOMPARE(error.number(), ErrorNumber::ProjectReadOnly);
            // Messages are cleared before each report, so each write's report is counted on its
            // own.
            project.dialogs.messages.clear();
            ErrorReport(project.context()).report(error, QStringLiteral("KivTop Done"));
            QCOMPARE(project.dialogs.messages.size(), 1);
            QCOMPARE(project.dialogs.last().title, QStringLiteral("Read Only Project"));
            QCOMPARE(project.dialogs.last().text,
                     QStringLiteral("The project %1 is open read-only: its file or its folder cannot be written. "
                                    "Nothing was changed.")
                         .arg(QDir::toNativeSeparators(path)));
        }
    }
    // None of the refused writes changed a byte of the file.
    QCOMPARE(fileHash(path), before);

    // Another user who can write adds a card; the viewer's board shows it.
    viewer.restore();
    QVERIFY(WithoutRoot::openToOthers(project.folder(), true));
    // The owner can write again, so a second connection can add a card.
    QVERIFY(QFile::setPermissions(path, readable | QFile::WriteOwner));
    {
        // The writer lives in its own scope, so its connection is closed before the viewer
        // refreshes.
        ProjectDatabase writer(path);
        writer.exec(QStringLiteral("INSERT INTO tblKivCards (Owning_Panel, Kiv_Start, Kiv_End, Kiv3) VALUES (1, ?, ?, ?)"),
                    {QStringLiteral("2008-03-03"), QStringLiteral("2008-03-03"), QStringLiteral("Second")});
    }
    // The viewer's read-only connection picks up the other user's card, so its board shows two
    // cards.
    QCOMPARE(BoardRefresher(project.context()).refresh(monday, 8, 30).contents.cards.size(), 2);
}

KIVCARDS_TEST_MAIN(TestProjectOpen)
#include "tst_projectopen.moc"
