// Who may change a project through kivcards-cli: the commands that write
// sign their --user on with the stored password and the user's rights, and
// "user add" gives scripts their logins as the first-time set-up does.
// Run as the real program on real project and settings files.
#include "support/testmain.h"
#include "store/projectdatabase.h"
#include "store/projectlocation.h"
#include "store/settingsstore.h"
#include "support/clirunner.h"
#include "support/testproject.h"

#include <QFile>
#include <QJsonArray>
#include <QtTest>

namespace {

const QString PlannerPassword = QStringLiteral("planner-pass");
const QString ReaderPassword = QStringLiteral("reader-pass");

// A missing or unreadable file gives an empty array, so two reads of an absent file compare equal.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a refused command must leave as it was: a file's every byte; a server
// project's cards, their versions and their history.
QByteArray projectState(const QString &path)
{
    // A file project is compared byte for byte. A server project has no file, so it is compared by
    // a summary query instead.
    if (!ProjectLocation::isServerUri(path))
        return fileBytes(path);
    ProjectDatabase db(path);
    // Yields one string "cards versions history": the card count, the sum of Row_Version (coalesce
    // makes it 0 with no cards) and the tblCardHistory row count. One card at version 1 with one
    // history row gives "1 1 1". A change to any of the three changes the string.
    return db.scalar(QStringLiteral("SELECT count(*) || ' ' || coalesce(sum(Row_Version), 0) || ' '"
                                    " || (SELECT count(*) FROM tblCardHistory) FROM tblKivCards"))
        .toByteArray();
}

}  // namespace

// Drives kivcards-cli through m_cli against one project, held as a file and, when a test server
// exists, also on the server. Slots run in declaration order, and later slots rely on the cards
// earlier ones leave behind.
class TestCliLogin : public QObject {
    Q_OBJECT

private slots:
    // Sets up both logins and the single dated card that every later slot reads or copies.
    void initTestCase();
    void writingCommandsNeedASignedOnFullUser_data();
    void writingCommandsNeedASignedOnFullUser();
    void aFullUserSignsOnAsTheSignOnDoes_data();
    void aFullUserSignsOnAsTheSignOnDoes();
    void readingCommandsNeedNoLogin();
    void addingUsersFollowsTheSetUpsRules();
    void helpSaysHowToSignOn();

private:
    CliRunner m_cli;
    // Reference of the one card added in initTestCase. Both projects must give the same reference,
    // so one value serves either backend.
    qint64 m_card = 0;
    // The same project as a file and on the server.
    std::unique_ptr<TestProject> m_project;
    // Stays null when TestServer::available() is false. project() dereferences it unchecked, so
    // server rows must only run with a server.
    std::unique_ptr<TestProject> m_serverProject;

    const TestProject &project(TestProject::Backend backend) const
    {
        return backend == TestProject::Backend::Server ? *m_serverProject : *m_project;
    }
    // Builds the arguments of a writing command on the chosen backend's project, without any
    // login.
    QStringList writing(const QString &command, TestProject::Backend backend = TestProject::Backend::File) const;
};

void TestCliLogin::initTestCase()
{
    // planner gets no rights argument, and the tests treat it as the full user that may write.
    m_cli.addUser(QStringLiteral("planner"), PlannerPassword);
    m_cli.addUser(QStringLiteral("roUser"), ReaderPassword, QStringLiteral("read-only"));
    // A one-day card on 2030-06-12. Kiv4 "Boiler" is the heading the flip test expects on the
    // first panel.
    const QVariantMap card{{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv_End", "2030-06-12"},
                           {"Kiv3", "Alpha"}, {"Kiv4", "Boiler"}};
    m_project = std::make_unique<TestProject>();
    // Closes the test's own connection so the file is left to the program runs.
    m_card = m_project->addCard(card);
    m_project->db().close();
    if (TestServer::available()) {
        m_serverProject = std::make_unique<TestProject>(TestProject::Backend::Server);
        // The server must hand out the same reference as the file, or m_card would not name the
        // card there.
        QCOMPARE(m_serverProject->addCard(card), m_card);
        m_serverProject->db().close();
    }
}

QStringList TestCliLogin::writing(const QString &command, TestProject::Backend backend) const
{
    const QString path = project(backend).path();
    // "replicate" makes one copy of m_card on 2030-06-13. "flip" is a board command that flips by
    // Kiv4. Any other name, such as compact, gets only the path.
    if (command == QStringLiteral("replicate"))
        return {command, path, QStringLiteral("--ref"), QString::number(m_card), QStringLiteral("--option"),
                QStringLiteral("once"), QStringLiteral("--from"), QStringLiteral("2030-06-13")};
    if (command == QStringLiteral("flip"))
        return {QStringLiteral("board"), path, QStringLiteral("--date"), QStringLiteral("2030-06-12"),
                QStringLiteral("--flip"), QStringLiteral("Kiv4")};
    return {command, path};
}

void TestCliLogin::writingCommandsNeedASignedOnFullUser_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("login");
    QTest::addColumn<QString>("password");  // null: KIVCARDS_PASSWORD not set
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    // Adds the backend column that KIVCARDS_FETCH_BACKEND reads back in the test.
    addBackendColumn();
    const auto file = TestProject::Backend::File;
    const auto server = TestProject::Backend::Server;

    // Seven refusals for each writing command, all on the file project.
    for (const QString &command : {QStringLiteral("replicate"), QStringLiteral("flip"), QStringLiteral("compact")}) {
        const QByteArray name = command.toUtf8();
        // A missing --user is a usage error, exit 2. Every refused sign-on below exits 1 instead.
        QTest::newRow((name + ": no login").constData()) << command << QStringList() << PlannerPassword << 2
                                           << "--user LOGIN is needed" << file;
        QTest::newRow((name + ": someone else").constData()) << command << QStringList{"--user", "someoneElse"} << PlannerPassword
                                               << 1 << "Your logon appears to be incorrect" << file;
        // The login is not trimmed: " roUser" and "roUser/" are treated as unknown logins, not as
        // roUser.
        QTest::newRow((name + ": leading space").constData()) << command << QStringList{"--user", " roUser"} << ReaderPassword << 1
                                                << "Your logon appears to be incorrect" << file;
        QTest::newRow((name + ": trailing slash").constData()) << command << QStringList{"--user", "roUser/"} << ReaderPassword
                                                 << 1 << "Your logon appears to be incorrect" << file;
        QTest::newRow((name + ": read-only user").constData()) << command << QStringList{"--user", "roUser"} << ReaderPassword << 1
                                                 << "roUser is a read-only user and may not" << file;
        QTest::newRow((name + ": wrong password").constData()) << command << QStringList{"--user", "planner"} << ReaderPassword << 1
                                                 << "the password is incorrect" << file;
        // A null QString leaves KIVCARDS_PASSWORD unset, which is a different case from a wrong
        // password.
        QTest::newRow((name + ": no password").constData()) << command << QStringList{"--user", "planner"} << QString() << 1
                                              << "no password for planner: set KIVCARDS_PASSWORD" << file;
    }
    // A server project: the same sign-on before anything is read or written.
    for (const QString &command : {QStringLiteral("replicate"), QStringLiteral("flip")}) {
        // compact is left out here because on a server it fails for its own reason (exit 1 in the
        // next test).
        const QByteArray name = command.toUtf8() + ", server";
        QTest::newRow((name + ": someone else").constData())
            << command << QStringList{"--user", "someoneElse"} << PlannerPassword << 1
            << "Your logon appears to be incorrect" << server;
        QTest::newRow((name + ": read-only user").constData())
            << command << QStringList{"--user", "roUser"} << ReaderPassword << 1
            << "roUser is a read-only user and may not" << server;
        QTest::newRow((name + ": wrong password").constData())
            << command << QStringList{"--user", "planner"} << ReaderPassword << 1 << "the password is incorrect"
            << server;
    }
}

void TestCliLogin::writingCommandsNeedASignedOnFullUser()
{
    QFETCH(QString, command);
    QFETCH(QStringList, login);
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    KIVCARDS_FETCH_BACKEND(backend);

    const QString path = project(backend).path();
    // Taken before the run so a refusal can be shown to have written nothing.
    const QByteArray before = projectState(path);
    m_cli.setEnvironment(QStringLiteral("KIVCARDS_PASSWORD"), password);
    // The login follows the command's own arguments.
    const CliRun run = m_cli.run(writing(command, backend) + login);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(run.err).contains(said), run.err.constData());
    // stderr must never echo the password given. An empty password passes, since every output
    // contains it.
    QVERIFY(!run.err.contains(password.toUtf8()) || password.isEmpty());
    // However the sign-on fails, the project is left exactly as it was.
    QCOMPARE(projectState(path), before);
}

void TestCliLogin::aFullUserSignsOnAsTheSignOnDoes_data() { addBothBackendRows(); }

void TestCliLogin::aFullUserSignsOnAsTheSignOnDoes()
{
    KIVCARDS_FETCH_BACKEND(backend);
    // The login matched without regard to case, as the sign-on matches it.
    m_cli.setEnvironment(QStringLiteral("KIVCARDS_PASSWORD"), PlannerPassword);
    // Upper case on purpose: it must still match the stored login "planner".
    const QStringList user{QStringLiteral("--user"), QStringLiteral("PLANNER")};
    const CliRun replicated = m_cli.run(writing(QStringLiteral("replicate"), backend) + user);
    QCOMPARE(replicated.exitCode, 0);
    // "once" must create exactly one copy, and its reference comes back in the JSON output.
    const QJsonArray created = replicated.json().value(QStringLiteral("created")).toArray();
    QCOMPARE(created.size(), 1);
    ProjectDatabase db(project(backend).path());
    // The card records the login as typed, "PLANNER", not the stored spelling.
    QCOMPARE(db.scalar(QStringLiteral("SELECT User_Id FROM tblKivCards WHERE Kiv_Ref = ?"), {created.first().toInt()})
                 .toString(),
             QStringLiteral("PLANNER"));
    // The card's history names the signed-on user beside the change.
    QCOMPARE(db.scalar(QStringLiteral("SELECT Changed_By FROM tblCardHistory WHERE Kiv_Ref = ?"), {created.first().toInt()})
                 .toString(),
             QStringLiteral("PLANNER"));
    // Removes the copies so later runs, including readingCommandsNeedNoLogin, see only the
    // original card.
    db.exec(QStringLiteral("DELETE FROM tblKivCards WHERE Kiv_Ref <> ?"), {m_card});
    db.close();

    const CliRun flipped = m_cli.run(writing(QStringLiteral("flip"), backend) + user);
    QCOMPARE(flipped.exitCode, 0);
    // Flipping by Kiv4 puts the card's Kiv4 value, "Boiler", as the first panel's heading.
    QCOMPARE(flipped.json().value(QStringLiteral("panels")).toArray().first().toObject().value("heading").toString(),
             QStringLiteral("Boiler"));
    // A server keeps its own space: compact is the file's alone.
    QCOMPARE(m_cli.run(writing(QStringLiteral("compact"), backend) + user).exitCode,
             backend == TestProject::Backend::File ? 0 : 1);
}

void TestCliLogin::readingCommandsNeedNoLogin()
{
    // With no password set, a run that wanted a sign-on would be refused, so success proves none
    // was asked for.
    m_cli.setEnvironment(QStringLiteral("KIVCARDS_PASSWORD"), QString());
    QCOMPARE(m_cli.run({QStringLiteral("find"), m_project->path(), QStringLiteral("alpha")}).exitCode, 0);
    // --user only chooses whose view options the board uses.
    const QByteArray before = fileBytes(m_project->path());
    const CliRun board = m_cli.run({QStringLiteral("board"), m_project->path(), QStringLiteral("--date"),
                                    QStringLiteral("2030-06-12"), QStringLiteral("--user"), QStringLiteral("roUser")});
    QCOMPARE(board.exitCode, 0);
    // One card, because aFullUserSignsOnAsTheSignOnDoes deleted the copies it made.
    QCOMPARE(board.json().value(QStringLiteral("cards")).toArray().size(), 1);
    QCOMPARE(fileBytes(m_project->path()), before);
}

void TestCliLogin::addingUsersFollowsTheSetUpsRules()
{
    // A fresh runner, so its user settings start with no users and the first-user rule applies.
    CliRunner cli;
    const QStringList addFirst{QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("first"),
                               QStringLiteral("--rights"), QStringLiteral("full")};

    // The first user: no sign-on, the set-up's password rule.
    cli.setEnvironment(QStringLiteral("KIVCARDS_PASSWORD"), QStringLiteral("short"));
    // "short" has 5 characters, one below the minimum of 6.
    CliRun run = cli.run(addFirst);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("You must provide a password between 6 and 24 characters"), run.err.constData());
    // The refused add must leave no user section behind.
    QVERIFY(!QFile::exists(cli.userSettingsFile()) || SettingsStore(cli.userSettingsFile()).sections().isEmpty());
    cli.setEnvironment(QStringLiteral("KIVCARDS_PASSWORD"), QStringLiteral("first-pass"));
    run = cli.run(addFirst);
    QCOMPARE(run.exitCode, 0);
    SettingsStore settings(cli.userSettingsFile());
    // Passwords are stored as pbkdf2-sha256 hashes, never as typed. A full user gets Strength 3
    // and showcount N.
    QVERIFY(settings.user(QStringLiteral("first"), QStringLiteral("Password")).startsWith(QStringLiteral("pbkdf2-sha256$")));
    QCOMPARE(settings.user(QStringLiteral("first"), QStringLiteral("Strength")), QStringLiteral("3"));
    QCOMPARE(settings.user(QStringLiteral("first"), QStringLiteral("showcount")), QStringLiteral("N"));

    // Then only a signed-on full user adds users.
    const QStringList addReader{QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("reader"),
                                QStringLiteral("--rights"), QStringLiteral("read-only")};
    // KIVCARDS_NEW_PASSWORD holds the new user's password. KIVCARDS_PASSWORD stays the signing-on
    // user's.
    cli.setEnvironment(QStringLiteral("KIVCARDS_NEW_PASSWORD"), QStringLiteral("reader-pass"));
    run = cli.run(addReader);
    // Once a user exists, adding another without --user is a usage error.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("--user LOGIN is needed"), run.err.constData());
    cli.setEnvironment(QStringLiteral("KIVCARDS_PASSWORD"), QStringLiteral("wrong-pass"));
    QCOMPARE(cli.run(addReader + QStringList{"--user", "first"}).exitCode, 1);
    // The program changed the file in another process, so the store is re-read before it is
    // checked.
    settings.sync();
    QVERIFY(settings.user(QStringLiteral("reader"), QStringLiteral("Password")).isEmpty());

    cli.setEnvironment(QStringLiteral("KIVCARDS_PASSWORD"), QStringLiteral("first-pass"));
    run = cli.run(addReader + QStringList{"--user", "first"});
    QCOMPARE(run.exitCode, 0);
    settings.sync();
    // A read-only user is stored with Strength 1.
    QCOMPARE(settings.user(QStringLiteral("reader"), QStringLiteral("Strength")), QStringLiteral("1"));

    // A read-only user adds nobody, and a login is added once.
    cli.setEnvironment(QStringLiteral("KIVCARDS_PASSWORD"), QStringLiteral("reader-pass"));
    // reader signs on with its own password, which here is the one it was given as new.
    run = cli.run({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("third"), QStringLiteral("--rights"),
                   QStringLiteral("full"), QStringLiteral("--user"), QStringLiteral("reader")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("reader is a read-only user and may not add users"), run.err.constData());
    cli.setEnvironment(QStringLiteral("KIVCARDS_PASSWORD"), QStringLiteral("first-pass"));
    // A second add of the same login is refused with exit 1 and no change.
    run = cli.run(addReader + QStringList{"--user", "first"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("reader is a user already"), run.err.constData());
    settings.sync();
    // The refused add by the read-only user left no entry for third.
    QVERIFY(settings.user(QStringLiteral("third"), QStringLiteral("Password")).isEmpty());
}

void TestCliLogin::helpSaysHowToSignOn()
{
    const CliRun run = m_cli.run({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    // The help must show the user add usage with both rights and the optional sign-on.
    QVERIFY(run.out.contains("kivcards-cli user add LOGIN --rights full|read-only [--user LOGIN]"));
    QVERIFY(run.out.contains("KIVCARDS_PASSWORD"));
    QVERIFY(run.out.contains("KIVCARDS_NEW_PASSWORD"));
}

KIVCARDS_TEST_GUILESS_MAIN(TestCliLogin)
#include "tst_clilogin.moc"
