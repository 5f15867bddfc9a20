// The project file commands on the real main window: Open's checks, the
// recently-used entries, New, Save As and Compact, on real project files,
// with another user's connection where it matters.
#include "support/testmain.h"
#include "mainwindow/mainwindow.h"

#include "board/boardview.h"
#include "mainwindow/boardwindow.h"
#include "mainwindow/projectfilecommands.h"
#include "store/orgsettings.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "store/userview.h"
#include "support/testproject.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// Lets DialogAnswer be a column type in QTest data rows, as the compact tests use it.
Q_DECLARE_METATYPE(DialogAnswer)

namespace {

// A started main window on a project with two cards; the project is the
// most recent one.
struct Harness {
    // Owns the project files and the scripted dialogs; window is built on its context, so it is
    // declared after it and destroyed first.
    TestProject project;
    std::unique_ptr<MainWindow> window;

    Harness()
    {
        // Two cards on panels 2 and 3 give New, Save As and Compact something to copy, clear or
        // keep.
        project.addCard({{"Owning_Panel", 2}, {"Kiv3", "Smith"}});
        project.addCard({{"Owning_Panel", 3}, {"Kiv3", "Jones"}});
        // Panel 1 named Vans lets newProject tell kept settings from restored defaults.
        project.db().exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'Vans' WHERE Panel = 1"));
        // The path is cleared and the project made most recent before the window starts, so the
        // open project is the one the window picks up itself.
        project.session().projectPath.clear();
        project.makeMostRecentForTester();
        window = std::make_unique<MainWindow>(project.context(), MainWindowOptions{testerSignsOn, {}});
        window->start(QString());
        // Messages raised while starting are cleared, so each test counts only its own.
        dialogs().clear();
    }

    ScriptedDialogs &dialogs() { return project.dialogs; }
    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }
    // Fires a window action by its object name, the way its menu item or toolbar button would.
    void trigger(const char *name) { window->action(QString::fromLatin1(name))->trigger(); }
    // Reads a recently used entry from the program settings by its one-letter key; the tests treat
    // A as the newest and D as the oldest.
    QString recent(const char *key) { return project.settings().program(QString::fromLatin1(key)); }
    // A further project file in the harness's folder.
    QString newProject(const QString &name)
    {
        // Creates a new project file beside the harness project, under the user name tester.
        const QString path = project.filePath(name);
        Schema::createProject(path, QStringLiteral("tester"));
        return path;
    }
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives empty bytes, which then differ from a real file's bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int cardCount(const QString &path)
{
    // Each of these helpers opens its own connection, so it sees what has been committed to the
    // file, whatever the window holds.
    ProjectDatabase db(path);
    return db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt();
}

QString panelName(const QString &path, int panel)
{
    ProjectDatabase db(path);
    return db.scalar(QStringLiteral("SELECT Display_name FROM tblPanel WHERE Panel = ?"), {panel}).toString();
}

// Many cards added, then deleted: room for a compaction to reclaim.
void makeRoomToReclaim(const QString &path)
{
    // 2000 rows of 400 characters on panel 9, which no harness card uses, are added and deleted in
    // one transaction, so the file grows and a compaction afterwards can make it smaller; the
    // harness's two cards are untouched.
    ProjectDatabase db(path);
    Transaction transaction(db);
    for (int i = 0; i < 2000; ++i)
        db.exec(QStringLiteral("INSERT INTO tblKivCards (Owning_Panel, Kiv_memo) VALUES (9, ?)"),
                {QString(400, QLatin1Char('x'))});
    db.exec(QStringLiteral("DELETE FROM tblKivCards WHERE Owning_Panel = 9"));
    transaction.commit();
}

QString integrity(const QString &path)
{
    ProjectDatabase db(path);
    // SQLite's integrity check returns the single word ok for a sound file.
    return db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
}

}  // namespace

class TestProjectFiles : public QObject {
    Q_OBJECT
private slots:
    void openChecksTheExtension_data();
    void openChecksTheExtension();
    void sameProjectOpenedTwiceFillsAandB();
    void recentEntryMovesToTheTop_data();
    void recentEntryMovesToTheTop();
    void missingRecentEntryOffersTheOpenDialog();
    void commandsFromMenuAndToolbar_data();
    void commandsFromMenuAndToolbar();
    void saveAsRefusesTheOpenProject_data();
    void saveAsRefusesTheOpenProject();
    void saveAsThenCancelledOpenKeepsWorkingInTheProject();
    void saveAsThatCannotWriteLeavesEverything();
    void newProject_data();
    void newProject();
    void newProjectCancelled();
    void compactKeepsThePathAndReportsBothSizes();
    void compactThatCannotFinishLeavesTheProject_data();
    void compactThatCannotFinishLeavesTheProject();
    void compactAsksWhenOthersHaveTheProjectOpen_data();
    void compactAsksWhenOthersHaveTheProjectOpen();
};

void TestProjectFiles::openChecksTheExtension_data()
{
    QTest::addColumn<QString>("name");
    // A wrong extension and the right one in upper case; both must be refused, so the extension
    // check is case-sensitive.
    QTest::newRow("text file") << QStringLiteral("notes.txt");
    QTest::newRow("upper-case extension") << QStringLiteral("Works.MDB");
}

void TestProjectFiles::openChecksTheExtension()
{
    QFETCH(QString, name);
    Harness harness;
    // The scripted open dialog will answer with this path.
    harness.dialogs().files.push_back(harness.project.filePath(name));
    harness.trigger("mnuOpen");
    QCOMPARE(harness.dialogs().titles(), QStringList{QStringLiteral("Sorry No Can Do!")});
    QCOMPARE(harness.dialogs().last().text, QStringLiteral("You are trying to Open an incorrect file format"));
    QCOMPARE(harness.session().projectPath, harness.project.path());
    // B stays empty, so the refused file was never added and nothing moved down.
    QCOMPARE(harness.recent("B"), QString());
    // The board stays loaded on the project already open.
    QVERIFY(harness.window->board().isLoaded());
}

void TestProjectFiles::sameProjectOpenedTwiceFillsAandB()
{
    Harness harness;
    // Opening the open project again still records it, so A and B both hold its path and the
    // second menu item, labelled &2, shows it.
    harness.dialogs().files.push_back(harness.project.path());
    harness.trigger("mnuOpen");
    QCOMPARE(harness.recent("A"), harness.project.path());
    QCOMPARE(harness.recent("B"), harness.project.path());
    QCOMPARE(harness.window->action(QStringLiteral("mnuFileMRU1"))->text(), QStringLiteral("&2 ") + harness.project.path());
    QVERIFY(harness.window->board().isLoaded());
}

void TestProjectFiles::recentEntryMovesToTheTop_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("order");  // "A" to "D" afterwards, as the files first held there
    // For the third row: entry 2 is file C, which goes to the top while A and B move down one and
    // D stays, giving CABD.
    QTest::newRow("first") << 0 << "ABCD";
    QTest::newRow("second") << 1 << "BACD";
    QTest::newRow("third") << 2 << "CABD";
    QTest::newRow("fourth") << 3 << "DABC";
}

void TestProjectFiles::recentEntryMovesToTheTop()
{
    QFETCH(int, entry);
    QFETCH(QString, order);
    Harness harness;
    const QMap<QChar, QString> files{{QLatin1Char('A'), harness.project.path()},
                                     {QLatin1Char('B'), harness.newProject(QStringLiteral("B.mdb"))},
                                     {QLatin1Char('C'), harness.newProject(QStringLiteral("C.mdb"))},
                                     {QLatin1Char('D'), harness.newProject(QStringLiteral("D.mdb"))}};
    // A is the harness project; B to D are written straight into settings and then read into the
    // session and the menu, so all four entries exist.
    for (const QChar key : {QLatin1Char('B'), QLatin1Char('C'), QLatin1Char('D')})
        harness.project.settings().setProgram(QString(key), files.value(key));
    Mru::readInto(harness.project.settings(), harness.session());
    harness.window->loadMruMenu();
    // Flip mode and its pause are set before reopening, so the checks below show that opening a
    // project clears both.
    harness.document().setFlipMode(true);
    harness.document().flipPaused = true;

    // Action names count from 0 while the labels count from 1: mnuFileMRU0 is shown as &1.
    harness.trigger(QStringLiteral("mnuFileMRU%1").arg(entry).toLatin1().constData());

    // The first letter of order is the file chosen, which becomes the open project.
    const QString chosen = files.value(order.at(0));
    QCOMPARE(harness.session().projectPath, chosen);
    QStringList expected;
    for (const QChar key : order)
        expected << files.value(key);
    QCOMPARE((QStringList{harness.recent("A"), harness.recent("B"), harness.recent("C"), harness.recent("D")}),
             expected);
    QCOMPARE(harness.window->action(QStringLiteral("mnuFileMRU0"))->text(), QStringLiteral("&1 ") + chosen);
    QVERIFY(harness.window->board().isLoaded());
    // The project's database connection has moved to the chosen file as well.
    QCOMPARE(harness.project.db().path(), chosen);
    // A reopened project starts afresh: no re-analysis, and the next one pauses again.
    QVERIFY(!harness.document().flipMode());
    QVERIFY(!harness.document().flipPaused);
    QVERIFY2(harness.dialogs().messages.isEmpty(), qPrintable(harness.dialogs().titles().join(',')));
}

void TestProjectFiles::missingRecentEntryOffersTheOpenDialog()
{
    Harness harness;
    const QString gone = harness.project.filePath(QStringLiteral("Gone.mdb"));
    // B now names a file that does not exist.
    harness.project.settings().setProgram(QStringLiteral("B"), gone);
    harness.window->loadMruMenu();

    harness.trigger("mnuFileMRU1");  // then the open dialog is cancelled

    // First an error naming the missing file, then Open Project Cancelled, because no file is
    // queued for the open dialog that follows.
    QCOMPARE(harness.dialogs().titles(), (QStringList{QStringLiteral("KivCards"), QStringLiteral("Open Project Cancelled")}));
    QVERIFY(harness.dialogs().messages.first().text.contains(gone));
    QVERIFY(harness.dialogs().messages.first().text.endsWith(QStringLiteral("Most Recently Used Click")));
    // One file request: the open dialog offered after the error.
    QCOMPARE(harness.dialogs().fileRequests.size(), 1);
    QCOMPARE(harness.dialogs().fileRequests.first().title, QStringLiteral("Open a Project"));
    // The open project and the list are as they were.
    QCOMPARE(harness.session().projectPath, harness.project.path());
    QCOMPARE(harness.recent("A"), harness.project.path());
    // The missing entry is kept in the list, not removed.
    QCOMPARE(harness.recent("B"), gone);
    QVERIFY(harness.window->board().isLoaded());
}

void TestProjectFiles::commandsFromMenuAndToolbar_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("firstTitle");
    QTest::addColumn<bool>("fileDialog");
    // Each command from its menu and from its toolbar button; New and Save As begin with a file
    // dialog, Compact with a question whose title text begins with a space.
    QTest::newRow("New") << QStringLiteral("mnuNew") << QStringLiteral("Create New Project") << true;
    QTest::newRow("button 1") << QStringLiteral("tbrMainButton1") << QStringLiteral("Create New Project") << true;
    QTest::newRow("Save As") << QStringLiteral("mnuAs") << QStringLiteral("Save This Project As?") << true;
    QTest::newRow("button 3") << QStringLiteral("tbrMainButton3") << QStringLiteral("Save This Project As?") << true;
    QTest::newRow("Compact") << QStringLiteral("mnuCompact") << QStringLiteral(" Compact the Database") << false;
    QTest::newRow("button 9") << QStringLiteral("tbrMainButton9") << QStringLiteral(" Compact the Database") << false;
}

void TestProjectFiles::commandsFromMenuAndToolbar()
{
    QFETCH(QString, item);
    QFETCH(QString, firstTitle);
    QFETCH(bool, fileDialog);
    Harness harness;
    QAction *action = harness.window->action(item);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    // Cancel answers the first question, and no file is queued, so a file dialog returns nothing.
    harness.dialogs().answers.push_back(DialogAnswer::Cancel);
    action->trigger();
    if (fileDialog) {
        QCOMPARE(harness.dialogs().fileRequests.size(), 1);
        QCOMPARE(harness.dialogs().fileRequests.first().title, firstTitle);
        // The file dialogs start at the open project's path.
        QCOMPARE(harness.dialogs().fileRequests.first().directory, harness.project.path());
        if (firstTitle == QStringLiteral("Save This Project As?"))
            QCOMPARE(harness.dialogs().fileRequests.first().filter, QStringLiteral("mdb Files (*.mdb) |*.mdb"));
    } else {
        QCOMPARE(harness.dialogs().messages.size(), 1);
        // The question's title is the window title followed by the text, which is why that text
        // starts with a space.
        QCOMPARE(harness.dialogs().messages.first().title, harness.window->windowTitle() + firstTitle);
        QCOMPARE(harness.dialogs().messages.first().buttons, MessageButtons::OkCancel);
        QVERIFY(harness.dialogs().fileRequests.isEmpty());
    }
    // Cancelling leaves the open project in every row.
    QCOMPARE(harness.session().projectPath, harness.project.path());
}

void TestProjectFiles::saveAsRefusesTheOpenProject_data()
{
    QTest::addColumn<bool>("otherSpelling");
    QTest::newRow("the same name") << false;
    QTest::newRow("the same file under another spelling") << true;
}

void TestProjectFiles::saveAsRefusesTheOpenProject()
{
    QFETCH(bool, otherSpelling);
    Harness harness;
    const QByteArray before = fileBytes(harness.project.path());
    // The /./ form names the same file differently, so the refusal cannot rest on comparing the
    // strings alone.
    harness.dialogs().files.push_back(otherSpelling ? harness.project.folder() + QStringLiteral("/./Works.mdb")
                                                    : harness.project.path());
    QVERIFY(!harness.window->projectFiles().saveAs());
    QCOMPARE(harness.dialogs().titles(), QStringList{QStringLiteral("Sorry No Can Do!")});
    QCOMPARE(harness.dialogs().last().text, QStringLiteral("You are trying to overwrite the open project"));
    // Only the save dialog was asked; the refusal ends the command.
    QCOMPARE(harness.dialogs().fileRequests.size(), 1);
    QCOMPARE(harness.session().projectPath, harness.project.path());
    // The file's bytes match those read before, so nothing was written.
    QCOMPARE(fileBytes(harness.project.path()), before);
}

void TestProjectFiles::saveAsThenCancelledOpenKeepsWorkingInTheProject()
{
    Harness harness;
    const QString project = harness.project.path();
    const QString copy = harness.project.filePath(QStringLiteral("Copy"));  // ".mdb" is added
    const QString title = harness.window->windowTitle();
    // Another user is part-way through adding a card: the copy holds only
    // what is committed.
    ProjectDatabase other(project);
    // The other connection's transaction stays open until the checks on saving are done, and only
    // then commits.
    auto theirs = std::make_unique<Transaction>(other);
    other.exec(QStringLiteral("INSERT INTO tblKivCards (Owning_Panel, Kiv3) VALUES (4, 'uncommitted')"));

    // The save dialog gets the name without extension, then nothing for the open dialog offered
    // after saving, which cancels it.
    harness.dialogs().files = {copy, std::nullopt};
    harness.trigger("mnuAs");

    // The saved notice has an empty title; the cancelled open follows.
    QCOMPARE(harness.dialogs().titles(), (QStringList{QString(), QStringLiteral("Open Project Cancelled")}));
    QCOMPARE(harness.dialogs().messages.first().text,
             QStringLiteral("The Project has been Saved as: \r\n") + copy + QStringLiteral(".mdb\r\n and can now be opened"));
    QCOMPARE(harness.dialogs().fileRequests.size(), 2);
    QCOMPARE(harness.dialogs().fileRequests.at(1).title, QStringLiteral("Open a Project"));
    // The open dialog starts on the copy, with .mdb added.
    QCOMPARE(harness.dialogs().fileRequests.at(1).directory, copy + QStringLiteral(".mdb"));
    // Committing now puts the other user's card into the project, so it holds 3 cards while the
    // copy keeps 2.
    theirs->commit();
    theirs.reset();

    // The open project is still the one the title names, and a card
    // dragged now moves there; the copy stays as it was saved.
    QCOMPARE(harness.session().projectPath, project);
    QCOMPARE(harness.project.db().path(), project);
    QCOMPARE(harness.window->windowTitle(), title);
    QCOMPARE(harness.recent("A"), project);
    QVERIFY(harness.window->board().isLoaded());
    // The drag signal is emitted directly; afterwards Smith's card is on panel 5 in the project
    // and still on panel 2 in the copy.
    emit harness.window->board().view()->cardDragged(201, 5, 2000);
    // The drag adds no message.
    QCOMPARE(harness.dialogs().titles().size(), 2);
    const auto panelOf = [](const QString &path) {
        ProjectDatabase db(path);
        return db.scalar(QStringLiteral("SELECT Owning_Panel FROM tblKivCards WHERE Kiv3 = 'Smith'")).toInt();
    };
    QCOMPARE(panelOf(project), 5);
    QCOMPARE(panelOf(copy + QStringLiteral(".mdb")), 2);
    QCOMPARE(cardCount(copy + QStringLiteral(".mdb")), 2);
    QCOMPARE(cardCount(project), 3);
    // The copy is a sound database file.
    QCOMPARE(integrity(copy + QStringLiteral(".mdb")), QStringLiteral("ok"));
    // No .partial file is left in the folder after the save.
    QVERIFY(QDir(harness.project.folder()).entryList({QStringLiteral("*.partial")}, QDir::Files).isEmpty());

    // Opening the copy from that box is what makes it the open project.
    const QString second = harness.project.filePath(QStringLiteral("Second.mdb"));
    harness.dialogs().clear();
    // This time the open dialog answers with the copy, so only the saved notice appears and
    // Second.mdb becomes the open project, its connection and the top entry.
    harness.dialogs().files = {second, second};
    harness.trigger("mnuAs");
    QCOMPARE(harness.dialogs().titles(), QStringList{QString()});
    QCOMPARE(harness.session().projectPath, second);
    QCOMPARE(harness.project.db().path(), second);
    QCOMPARE(harness.recent("A"), second);
}

void TestProjectFiles::saveAsThatCannotWriteLeavesEverything()
{
    Harness harness;
    const QString target = harness.project.filePath(QStringLiteral("Copy.mdb"));
    // A folder stands where the copy would go.
    QVERIFY(QDir().mkpath(target));
    harness.dialogs().files.push_back(target);
    QVERIFY(!harness.window->projectFiles().saveAs());
    // The failure shows as one KivCards error whose text says the open project is unchanged and
    // names the module.
    QCOMPARE(harness.dialogs().titles(), QStringList{QStringLiteral("KivCards")});
    QVERIFY(harness.dialogs().last().text.contains(QStringLiteral("the open project is unchanged")));
    QVERIFY(harness.dialogs().last().text.endsWith(QStringLiteral("Error found during module Save The Project")));
    QCOMPARE(harness.dialogs().fileRequests.size(), 1);
    QCOMPARE(harness.session().projectPath, harness.project.path());
    // The folder is still there and was not replaced by a file.
    QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(cardCount(harness.project.path()), 2);

    // A folder that does not exist: nothing half-written is left behind.
    harness.dialogs().clear();
    harness.dialogs().files.push_back(harness.project.filePath(QStringLiteral("missing/Copy.mdb")));
    QVERIFY(!harness.window->projectFiles().saveAs());
    QCOMPARE(harness.dialogs().titles(), QStringList{QStringLiteral("KivCards")});
    QCOMPARE(harness.session().projectPath, harness.project.path());
    // No .partial file remains after the failed write.
    QVERIFY(QDir(harness.project.folder()).entryList({QStringLiteral("*.partial")}, QDir::Files).isEmpty());
}

void TestProjectFiles::newProject_data()
{
    QTest::addColumn<bool>("clearCards");
    QTest::addColumn<bool>("keepSettings");
    // The rows answer the two questions oppositely: clear cards and restore defaults, or keep
    // both.
    QTest::newRow("Yes then No: no cards, default settings") << true << false;
    QTest::newRow("No then Yes: every card and setting") << false << true;
}

void TestProjectFiles::newProject()
{
    QFETCH(bool, clearCards);
    QFETCH(bool, keepSettings);
    Harness harness;
    const QString old = harness.project.path();
    const QString created = harness.project.filePath(QStringLiteral("Second.mdb"));
    harness.dialogs().files.push_back(created);
    auto &answers = harness.dialogs().answers;
    // Answers are used in order: the load notice, the clear question, the deleted notice only when
    // clearing, then the settings question.
    answers.push_back(DialogAnswer::Ok);  // All done, the project will now load!
    answers.push_back(clearCards ? DialogAnswer::Yes : DialogAnswer::No);
    if (clearCards)
        answers.push_back(DialogAnswer::Ok);  // All KivCards deleted!
    answers.push_back(keepSettings ? DialogAnswer::Yes : DialogAnswer::No);

    harness.trigger("mnuNew");

    const QString caption = harness.window->windowTitle();
    // Empty titles for the notices and the window caption for both questions; for Yes then No this
    // gives empty, caption, empty, caption, Restore System Defaults, empty.
    QStringList titles{QString(), caption};
    if (clearCards)
        titles << QString();
    titles << caption;
    // Restore System Defaults shows only when defaults are restored.
    if (!keepSettings)
        titles << QStringLiteral("Restore System Defaults");
    titles << QString();
    QCOMPARE(harness.dialogs().titles(), titles);
    const QList<RecordedMessage> &messages = harness.dialogs().messages;
    QCOMPARE(messages.at(0).text, QStringLiteral("All done, the project will now load!"));
    QCOMPARE(messages.at(1).text, QStringLiteral("Do you want to clear down the existing KivCards?"));
    QCOMPARE(messages.at(1).buttons, MessageButtons::YesNo);
    QCOMPARE(messages.at(1).icon, MessageIcon::Question);
    if (clearCards)
        QCOMPARE(messages.at(2).text, QStringLiteral("All KivCards deleted!"));
    // The settings question is the third message, or the fourth when the deleted notice came
    // before it.
    QCOMPARE(messages.at(clearCards ? 3 : 2).text,
             QStringLiteral("Keep Existing Settings click [Yes], Restore Default Settings click [No]"));
    QCOMPARE(messages.last().text, QStringLiteral("A new Project ") + created
                                       + (keepSettings ? QStringLiteral("\r\nhas been created with Existing Settings")
                                                       : QStringLiteral("\r\nhas been created with Defaults Restored")));

    QCOMPARE(harness.session().projectPath, created);
    QCOMPARE(harness.recent("A"), created);
    // The project open before moves to B.
    QCOMPARE(harness.recent("B"), old);
    QVERIFY(harness.window->board().isLoaded());
    // Cards and panel 1's name are read from the new file: 0 cards only when cleared, and Vans
    // only when settings were kept, otherwise the default Panel 1.
    QCOMPARE(cardCount(created), clearCards ? 0 : 2);
    QCOMPARE(panelName(created, 1), keepSettings ? QStringLiteral("Vans") : QStringLiteral("Panel 1"));
    // The board's headings are indexed from 0, so index 0 is panel 1.
    QCOMPARE(harness.window->board().layout().headings.value(0), keepSettings ? QStringLiteral("Vans") : QStringLiteral("Panel 1"));
    // The old project is as it was.
    QCOMPARE(cardCount(old), 2);
    QCOMPARE(panelName(old, 1), QStringLiteral("Vans"));
}

void TestProjectFiles::newProjectCancelled()
{
    Harness harness;
    // No file is queued, so the create dialog returns nothing and the command is abandoned.
    harness.trigger("tbrMainButton1");
    QCOMPARE(harness.dialogs().titles(), QStringList{QStringLiteral("Abandon Create New Project")});
    QCOMPARE(harness.dialogs().last().text, QStringLiteral("You have chosen to abandon Create New project"));
    QCOMPARE(harness.session().projectPath, harness.project.path());
}

void TestProjectFiles::compactKeepsThePathAndReportsBothSizes()
{
    Harness harness;
    const QString path = harness.project.path();
    makeRoomToReclaim(path);
    // The size is taken after the room is made, so the compacted file must come out smaller.
    const qint64 before = QFileInfo(path).size();
    // OK to the question; the Save As offered first is cancelled.
    harness.dialogs().answers.push_back(DialogAnswer::Ok);
    harness.trigger("mnuCompact");

    const qint64 after = QFileInfo(path).size();
    QVERIFY(after < before);
    const QList<RecordedMessage> &messages = harness.dialogs().messages;
    // The question, the Abandon Save The Project notice from the cancelled Save As, then the
    // result with an empty title.
    QCOMPARE(harness.dialogs().titles(), (QStringList{harness.window->windowTitle() + QStringLiteral(" Compact the Database"),
                                                      QStringLiteral("Abandon Save The Project"), QString()}));
    // The question names the absolute path and the size in bytes before; the result gives the new
    // size, with no space after its colon.
    QCOMPARE(messages.at(0).text,
             QStringLiteral("Before you do this I strongly advise that you save the database.\r\n\r\n"
                            "Please ensure that No One Else is using the database.\r\n\r\n")
                 + QFileInfo(path).absoluteFilePath() + QStringLiteral("\r\nThe current size is: ") + QString::number(before));
    QCOMPARE(messages.at(2).text, QStringLiteral("Database compacted as requested\r\n") + QFileInfo(path).absoluteFilePath()
                                      + QStringLiteral("\r\nThe New size is:") + QString::number(after));
    QCOMPARE(harness.session().projectPath, path);
    QCOMPARE(cardCount(path), 2);
    // Compaction keeps both cards and a sound file.
    QCOMPARE(integrity(path), QStringLiteral("ok"));
}

void TestProjectFiles::compactThatCannotFinishLeavesTheProject_data()
{
    // Two ways compaction cannot finish: another connection is reading, or its journal path is
    // blocked by a folder.
    QTest::addColumn<bool>("anotherUserReading");
    QTest::newRow("another user is reading the file") << true;
    QTest::newRow("the journal cannot be written") << false;
}

void TestProjectFiles::compactThatCannotFinishLeavesTheProject()
{
    QFETCH(bool, anotherUserReading);
    Harness harness;
    const QString path = harness.project.path();
    // The harness's own connection is closed before the bytes are read, which the file must still
    // match at the end.
    harness.project.db().close();
    const QByteArray before = fileBytes(path);
    const QString journal = path + QStringLiteral("-journal");

    std::unique_ptr<ProjectDatabase> other;
    if (anotherUserReading) {
        other = std::make_unique<ProjectDatabase>(path);
        // BEGIN and then a read leave an open read transaction, so the other connection holds the
        // file while compaction is tried.
        other->exec(QStringLiteral("BEGIN"));
        other->scalar(QStringLiteral("SELECT count(*) FROM tblKivCards"));
    } else {
        // A folder where the rollback journal has to go: the rewrite cannot start.
        QVERIFY(QDir().mkpath(journal));
    }
    // OK to the first question only; the Save As offered after it is cancelled.
    harness.dialogs().answers.push_back(DialogAnswer::Ok);
    harness.trigger("tbrMainButton9");

    const QString title = harness.window->windowTitle() + QStringLiteral(" Compact the Database");
    // The question, the cancelled Save As, then the failure under the question's title.
    QCOMPARE(harness.dialogs().titles(), (QStringList{title, QStringLiteral("Abandon Save The Project"), title}));
    const QString said = harness.dialogs().last().text;
    if (anotherUserReading) {
        QVERIFY2(said.startsWith(QStringLiteral("The database was not compacted: another user is using it.")), qPrintable(said));
        // The reader's transaction is ended and its connection dropped before the file is checked.
        other->exec(QStringLiteral("COMMIT"));
        other.reset();
    } else {
        QVERIFY2(said.startsWith(QStringLiteral("The database could not be compacted:")), qPrintable(said));
        QVERIFY(said.endsWith(QStringLiteral("The project has not been changed and can still be used.")));
        // The blocking folder is removed so the checks below can open the file normally.
        QVERIFY(QDir(journal).removeRecursively());
    }
    // The file is byte for byte as before the attempt.
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(integrity(path), QStringLiteral("ok"));
    QCOMPARE(cardCount(path), 2);
    QCOMPARE(harness.session().projectPath, path);
}

void TestProjectFiles::compactAsksWhenOthersHaveTheProjectOpen_data()
{
    QTest::addColumn<QString>("anneDate");  // anne's tblUsers row
    QTest::addColumn<int>("anneCard");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<DialogAnswer>("answer");
    // Dates come from today at run time, so the rows hold on any day.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString lastWeek = QDate::currentDate().addDays(-7).toString(Qt::ISODate);
    // anne counts as having the project open when her date is today or her kivrefopen value is
    // nonzero; dated last week with 0, she is not asked about and compaction goes ahead.
    QTest::newRow("signed on today, compact anyway") << today << 0 << true << DialogAnswer::Ok;
    QTest::newRow("signed on today, not now") << today << 0 << true << DialogAnswer::Cancel;
    QTest::newRow("holds a card since last week, not now") << lastWeek << 1 << true << DialogAnswer::Cancel;
    QTest::newRow("last seen last week: not asked") << lastWeek << 0 << false << DialogAnswer::Ok;
}

void TestProjectFiles::compactAsksWhenOthersHaveTheProjectOpen()
{
    QFETCH(QString, anneDate);
    QFETCH(int, anneCard);
    QFETCH(bool, asked);
    QFETCH(DialogAnswer, answer);
    Harness harness;
    const QString path = harness.project.path();
    makeRoomToReclaim(path);
    // A temporary connection adds anne's row and is dropped at the end of the statement.
    ProjectDatabase(path).exec(QStringLiteral("INSERT INTO tblUsers (userId, userdate, kivrefopen) VALUES ('anne', ?, ?)"),
                               {anneDate, anneCard});
    const qint64 before = QFileInfo(path).size();
    auto &answers = harness.dialogs().answers;
    answers.push_back(DialogAnswer::Ok);  // the first question
    answers.push_back(DialogAnswer::Ok);  // the Save As offered first is cancelled: its message
    // The third answer is queued only for rows where the question about other users is expected.
    if (asked)
        answers.push_back(answer);
    harness.trigger("mnuCompact");

    const QString title = harness.window->windowTitle() + QStringLiteral(" Compact the Database");
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    QStringList titles{title, QStringLiteral("Abandon Save The Project")};
    if (asked)
        titles << title;
    // The last title is empty for the compacted notice and the question's title for the
    // not-compacted one.
    titles << (answer == DialogAnswer::Ok ? QString() : title);
    QCOMPARE(harness.dialogs().titles(), titles);
    const QList<RecordedMessage> &messages = harness.dialogs().messages;
    if (asked) {
        // The question lists anne's user name and the full path, with OK and Cancel buttons and
        // the question icon.
        QCOMPARE(messages.at(2).text,
                 QStringLiteral("Other users have this project open:\r\nanne\r\n") + fullPath
                     + QStringLiteral("\r\n\r\nWhile it is compacted they may be slowed down or have to wait; "
                                      "if one of them is writing, it will not be compacted.\r\n\r\nCompact it now?"));
        QCOMPARE(messages.at(2).buttons, MessageButtons::OkCancel);
        QCOMPARE(messages.at(2).icon, MessageIcon::Question);
    }
    if (answer == DialogAnswer::Ok) {
        QVERIFY(messages.last().text.startsWith(QStringLiteral("Database compacted as requested")));
        QVERIFY(QFileInfo(path).size() < before);
    } else {
        QCOMPARE(messages.last().text, QStringLiteral("The database was not compacted.\r\n") + fullPath);
        // Not compacted, so the size is unchanged.
        QCOMPARE(QFileInfo(path).size(), before);
    }
    // The two cards survive whichever way it goes.
    QCOMPARE(cardCount(path), 2);
}

KIVCARDS_TEST_MAIN(TestProjectFiles)
#include "tst_projectfiles.moc"
