/*
 * Runs StartupSequence against scratch projects and checks how it picks the project, fills the
 * session, calls the sign-on step and reports failures. Each test first clears the session's
 * project, user and strength with unopened(). It then seeds program settings such as the
 * recent-file slots A and B, and calls run() with a command line or an empty string.
 * RecordingSignOn stands in for the sign-on dialog and records what the sequence put in the
 * session before calling it. checkProjectFile() and reportFailure() are exercised after run(), and
 * the last tests cover the free functions for the language abbreviation and the small-font choice.
 */
#include "support/testmain.h"
#include "mainwindow/startup.h"

#include "common/kiverror.h"
#include "support/testproject.h"
#include "users/firsttimesetup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QtTest>

namespace {

// The sign-on as a test plays it: whoever the command line names, else "ann".
struct RecordingSignOn {
    // What the session held as the command-line user and password at the moment the sign-on step
    // was called.
    QString seenLogin, seenPassword;
    // When set, the step raises abortStartup and leaves userId empty, as a user cancelling the
    // sign-on would.
    bool cancel = false;
    // Counts the calls, so a test can check that the sequence signs on exactly once.
    int calls = 0;

    // The returned closure captures this, so the struct must outlive any StartupSequence holding
    // the step.
    SignOnStep step()
    {
        return [this](AppContext &context) {
            ++calls;
            seenLogin = context.session.cmdLineUser;
            seenPassword = context.session.cmdLinePassword;
            if (cancel) {
                context.session.abortStartup = true;
                return;
            }
            context.session.userId = seenLogin.isEmpty() ? QStringLiteral("ann") : seenLogin;
        };
    }
};

// A project whose start-up has not run yet.
void unopened(TestProject &project)
{
    // With these three fields cleared the context looks unopened, so run() has to choose and open
    // a project itself.
    project.session().projectPath.clear();
    project.session().userId.clear();
    project.session().userStrength.clear();
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void commandLineNamesProjectAndPrefillsSignOn();
    void withoutCommandLineTheMostRecentProjectOpens_data();
    void withoutCommandLineTheMostRecentProjectOpens();
    void cancelledSignOnEndsTheStartup();
    void strength_data();
    void strength();
    void starterProjectWhenNoneIsNamed_data();
    void starterProjectWhenNoneIsNamed();
    void aNamedProjectOpensAfterTheFirstTimeSetUp();
    void missingProjectSaysSoAndOffersTheOpenDialog();
    void otherFailuresGiveTheInitialLoadMessage();
    void abbreviatedLanguageName_data();
    void abbreviatedLanguageName();
    void smallFont();
};

void TestStartup::commandLineNamesProjectAndPrefillsSignOn()
{
    TestProject project;
    unopened(project);
    // Slots A and B name other files; the command line must still win, while both paths are copied
    // into mruFile1 and mruFile2.
    project.settings().setProgram(QStringLiteral("A"), QStringLiteral("/elsewhere/Recent.mdb"));
    project.settings().setProgram(QStringLiteral("B"), QStringLiteral("/elsewhere/Older.mdb"));
    RecordingSignOn signOn;

    StartupSequence startup(project.context(), signOn.step(), {});
    // The text after "/" up to "*" is the project path, from "*" to "&" the login and after "&"
    // the password. For example, "/p.mdb*bob&secret1" gives path "p.mdb", login "bob" and password
    // "secret1".
    QVERIFY(startup.run(QStringLiteral("/") + project.path() + QStringLiteral("*bob&secret1")));

    QCOMPARE(project.session().projectPath, project.path());
    // The database is really opened on that path, not just recorded in the session.
    QCOMPARE(project.db().path(), project.path());
    QCOMPARE(signOn.seenLogin, QStringLiteral("bob"));
    QCOMPARE(signOn.seenPassword, QStringLiteral("secret1"));
    QCOMPARE(project.session().userId, QStringLiteral("bob"));
    QCOMPARE(project.session().mruFile1, QStringLiteral("/elsewhere/Recent.mdb"));
    QCOMPARE(project.session().mruFile2, QStringLiteral("/elsewhere/Older.mdb"));
    // run() also fills in the session's provider name for a project named on the command line.
    QCOMPARE(project.session().providerName, QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
    // checkProjectFile() throws a KivError when the file is missing (see below), so returning here
    // means the project file was found.
    startup.checkProjectFile();

    // Only "/" and a path: the sign-on boxes stay empty.
    TestProject second;
    unopened(second);
    RecordingSignOn plain;
    // Without a "*" part, both login and password reach the sign-on as null strings.
    QVERIFY(StartupSequence(second.context(), plain.step(), {}).run(QStringLiteral("/") + second.path()));
    QCOMPARE(second.session().projectPath, second.path());
    QCOMPARE(plain.seenLogin, QString());
    QCOMPARE(plain.seenPassword, QString());
}

void TestStartup::withoutCommandLineTheMostRecentProjectOpens_data() { addBothBackendRows(); }

// The most recent project may be a file or a server's address.
void TestStartup::withoutCommandLineTheMostRecentProjectOpens()
{
    KIVCARDS_FETCH_BACKEND(backend);
    TestProject project(backend);
    unopened(project);
    // Slot A holds the project path, and an empty command line makes run() open what slot A names.
    project.settings().setProgram(QStringLiteral("A"), project.path());
    RecordingSignOn signOn;
    StartupSequence startup(project.context(), signOn.step(), {});
    QVERIFY(startup.run(QString()));
    QCOMPARE(project.session().projectPath, project.path());
    QCOMPARE(signOn.calls, 1);
    startup.checkProjectFile();
}

void TestStartup::cancelledSignOnEndsTheStartup()
{
    TestProject project;
    unopened(project);
    // One temporary folder serves as both the program folder and the user-data folder.
    QTemporaryDir program;
    RecordingSignOn signOn;
    signOn.cancel = true;
    // run() returns false once the sign-on step sets abortStartup.
    QVERIFY(!StartupSequence(project.context(), signOn.step(), {program.path(), program.path()}).run(QString()));
    QVERIFY(project.session().abortStartup);
    QVERIFY(project.session().projectPath.isEmpty());
    // Nothing was made for a user who never signed on.
    QVERIFY(!QFileInfo::exists(QDir(program.path()).filePath(StarterProject::RelativePath)));
}

void TestStartup::strength_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // Rows for both backends check that stored strengths "3" and "1" come through unchanged; the
    // last row, on the file backend only, shows that a missing strength is read as "1".
    addBackendColumn();
    for (const auto &[backend, suffix] : backendRows()) {
        QTest::addRow("full user%s", suffix) << QStringLiteral("3") << QStringLiteral("3") << backend;
        QTest::addRow("read-only user%s", suffix) << QStringLiteral("1") << QStringLiteral("1") << backend;
    }
    QTest::newRow("no strength works read-only") << QString() << QStringLiteral("1") << TestProject::Backend::File;
}

void TestStartup::strength()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    KIVCARDS_FETCH_BACKEND(backend);
    TestProject project(backend);
    unopened(project);
    project.settings().setProgram(QStringLiteral("A"), project.path());
    if (!stored.isEmpty())
        project.settings().setUser(QStringLiteral("ANN"), QStringLiteral("Strength"), stored);
    RecordingSignOn signOn;
    QVERIFY(StartupSequence(project.context(), signOn.step(), {}).run(QString()));
    QCOMPARE(project.session().userStrength, expected);
}

void TestStartup::starterProjectWhenNoneIsNamed_data()
{
    QTest::addColumn<bool>("programFolderWritable");
    QTest::newRow("writable program folder") << true;
    QTest::newRow("installed program") << false;
}

void TestStartup::starterProjectWhenNoneIsNamed()
{
    QFETCH(bool, programFolderWritable);
    TestProject project;
    unopened(project);
    QTemporaryDir root;
    // The program folder is root/bin and is not created yet.
    QString program = QDir(root.path()).filePath(QStringLiteral("bin"));
    if (programFolderWritable) {
        QVERIFY(QDir().mkpath(program));
    } else {
        // A file where the program's Data folder would have to go.
        QFile blocker(program);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    const QString userData = QDir(root.path()).filePath(QStringLiteral("userdata"));
    // Always in the user's data folder, wherever the program lies.
    const QString expected = QDir(userData).filePath(QStringLiteral("Data/KivCards.mdb"));

    RecordingSignOn signOn;
    StartupSequence startup(project.context(), signOn.step(), {program, userData});
    QVERIFY(startup.run(QString()));

    QCOMPARE(project.session().projectPath, expected);
    QVERIFY(QFileInfo(expected).isFile());
    // In neither row does anything appear under the program folder.
    QVERIFY(!QFileInfo::exists(QDir(program).filePath(QStringLiteral("Data"))));
    QCOMPARE(project.settings().program(QStringLiteral("A")), expected);
    // Besides slot A, the recent-file order string is set to "ABCD" for the new starter project.
    QCOMPARE(project.settings().program(QStringLiteral("MRUList")), QStringLiteral("ABCD"));
    startup.checkProjectFile();
    // The starter is a real project that holds the tblKivCards table, not just an empty file.
    QVERIFY(project.db().tableExists(QStringLiteral("tblKivCards")));

    // The next start finds it and makes nothing new.
    TestProject again;
    unopened(again);
    // Snapshots the starter's bytes before the second start, for comparison afterwards.
    const QByteArray before = [&] {
        QFile file(expected);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Closes the first context's connection, so only the second context has the file open when it
    // runs.
    project.db().close();
    QVERIFY(StartupSequence(again.context(), signOn.step(), {program, userData}).run(QString()));
    QCOMPARE(again.session().projectPath, expected);
    QFile after(expected);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // Byte-identical contents show the second start reused the file without writing to it.
    QCOMPARE(after.readAll(), before);
}

void TestStartup::aNamedProjectOpensAfterTheFirstTimeSetUp()
{
    // "kivcards PATH" on a workstation never set up.
    TestProject project;
    unopened(project);
    QTemporaryDir root;
    // Program folder first, then user-data folder, both under a fresh temporary root.
    const InstallFolders folders{QDir(root.path()).filePath(QStringLiteral("bin")),
                                 QDir(root.path()).filePath(QStringLiteral("userdata"))};
    // The sign-on step is replaced by a real first-time set-up that creates user "newbie", with
    // the password entered twice.
    const SignOnStep setUp = [&](AppContext &context) {
        const auto outcome = FirstTimeSetUp(context, folders).submit(QStringLiteral("newbie"), QStringLiteral("secret1"),
                                                                      QStringLiteral("secret1"), false);
        QCOMPARE(outcome.result, FirstTimeSetUp::Result::Done);
    };
    StartupSequence startup(project.context(), setUp, folders);
    // The path is passed bare, without the "/" prefix, and is still taken as the project to open.
    QVERIFY(startup.run(project.path()));

    QCOMPARE(project.session().projectPath, project.path());
    QCOMPARE(project.db().path(), project.path());
    QCOMPARE(project.session().userId, QStringLiteral("newbie"));
    // The starter project is made for later starts all the same.
    const QString starter = QDir(folders.userData).filePath(QStringLiteral("Data/KivCards.mdb"));
    QVERIFY(QFileInfo(starter).isFile());
    // Slot A points at the starter project, not at the project named on the command line.
    QCOMPARE(project.settings().program(QStringLiteral("A")), starter);
}

void TestStartup::missingProjectSaysSoAndOffersTheOpenDialog()
{
    TestProject project;
    unopened(project);
    const QString moved = project.filePath(QStringLiteral("Moved.mdb"));
    project.settings().setProgram(QStringLiteral("A"), moved);
    RecordingSignOn signOn;
    StartupSequence startup(project.context(), signOn.step(), {});
    // run() succeeds even though the file is missing; only checkProjectFile() detects that.
    QVERIFY(startup.run(QString()));
    QCOMPARE(project.session().projectPath, moved);
    QVERIFY(!QFileInfo::exists(moved));

    try {
        startup.checkProjectFile();
        QFAIL("a missing project passed the check");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::FileNotFound);
        // reportFailure() returns true for a missing file and false for the general error in the
        // next test.
        QVERIFY(startup.reportFailure(error));
    }
    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().title, QString());
    // The message is untitled and breaks its lines with "\r\n", with the missing path on a line of
    // its own.
    QCOMPARE(project.dialogs.last().text,
             QStringLiteral("You are trying to start with a file called \r\n") + moved
                 + QStringLiteral("\r\nwhich is missing, if you cant find your file\r\ncontact your administrator"));
}

void TestStartup::otherFailuresGiveTheInitialLoadMessage()
{
    TestProject project;
    // Neither a sign-on step nor folders are given, as reportFailure() needs neither.
    StartupSequence startup(project.context(), {}, {});
    // The message's last line joins the error's description, number and source with ", ".
    QVERIFY(!startup.reportFailure(KivError(13, QStringLiteral("Type mismatch"), QStringLiteral("KivCards"))));
    QCOMPARE(project.dialogs.last().title, QStringLiteral("MDI Main Initial Load Error"));
    QCOMPARE(project.dialogs.last().text,
             QStringLiteral("There would appear to be a serious error\r\npossibly due to a corruption in the Registry\r\n"
                            "\r\nTry using File Open to find your project,\r\nif the error persists contact your "
                            "administrator\r\n\r\nType mismatch, 13, KivCards"));
}

void TestStartup::abbreviatedLanguageName_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("British English") << QStringLiteral("en_GB") << QStringLiteral("ENG");
    QTest::newRow("American English") << QStringLiteral("en_US") << QStringLiteral("ENU");
    QTest::newRow("Australian English") << QStringLiteral("en_AU") << QStringLiteral("ENA");
    QTest::newRow("German") << QStringLiteral("de_DE") << QStringLiteral("DEU");
    QTest::newRow("French") << QStringLiteral("fr_FR") << QStringLiteral("FRA");
    // The C locale has no abbreviation and gives an empty string.
    QTest::newRow("C locale") << QStringLiteral("C") << QString();
}

void TestStartup::abbreviatedLanguageName()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(::abbreviatedLanguageName(QLocale(locale)), expected);
}

void TestStartup::smallFont()
{
    // smallFontNameFor() returns its preferred family when it is among the available families, and
    // a fixed fallback name otherwise.
    QCOMPARE(smallFontNameFor({QStringLiteral("DejaVu Sans"), QStringLiteral("Lucida Console")}),
             QStringLiteral("Lucida Console"));
    QCOMPARE(smallFontNameFor({QStringLiteral("DejaVu Sans")}), QStringLiteral("MS Sans Serif"));
}

KIVCARDS_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
