// kivcards-cli card: a card changed or added from a script exactly as the
// editor's save would, with its checks and messages.
#include "support/testmain.h"
#include "store/cardhistory.h"
#include "store/cardlock.h"
#include "store/projectdatabase.h"
#include "support/clirunner.h"
#include "support/testproject.h"

#include <QtTest>

// Each test runs the command-line program's card command against a project file, then reads the
// file back to check what the save wrote or left alone.
class TestCardCommand : public QObject {
    Q_OBJECT
private slots:
    void init();
    void changesACardAsTheEditorSaves();
    void addsANewCard();
    void refusals_data();
    void refusals();
    void anotherUsersOpenCardIsLeftAlone();

private:
    // Every run has the form "card <project path> <arguments> <planner's credentials>", with the
    // credentials from init always placed last.
    CliRun card(const QStringList &arguments) { return m_cli->run(QStringList{QStringLiteral("card"), m_project->path()} + arguments + m_planner); }
    // The value comes back as a string, so numbers compare as text; for example, the flag
    // Completed reads "1".
    QString column(qint64 ref, const QString &name)
    {
        return m_project->db().scalar(QStringLiteral("SELECT %1 FROM tblKivCards WHERE Kiv_Ref = ?").arg(name), {ref}).toString();
    }

    std::unique_ptr<CliRunner> m_cli;
    std::unique_ptr<TestProject> m_project;
    QStringList m_planner;
    qint64 m_ref = 0;
};

// init runs before each test function, so each one starts with a fresh runner, a fresh project and
// one card on panel 2 dated 2040.
void TestCardCommand::init()
{
    m_cli = std::make_unique<CliRunner>();
    m_project = std::make_unique<TestProject>();
    m_planner = m_cli->addUser(QStringLiteral("planner"), QStringLiteral("planner-pass"));
    m_ref = m_project->addCard({{"Owning_Panel", 2}, {"Kiv_Start", "2040-01-10"}, {"Kiv_End", "2040-01-10"},
                                {"Kiv3", "Boiler"}, {"Kiv4", "Smith"}});
    // The test's connection is closed so the separate command process opens the file itself;
    // column() reaches through db() again afterwards.
    m_project->db().close();
}

void TestCardCommand::changesACardAsTheEditorSaves()
{
    // Both the "--set X" and "--set=X" forms are accepted, and the ampersand, quotes and percent
    // sign must be stored exactly as given.
    const CliRun run = card({QStringLiteral("--ref"), QString::number(m_ref), QStringLiteral("--set"),
                             QStringLiteral("Kiv4=Jones & Sons \"50%\""), QStringLiteral("--set=Kiv_Start=2040-01-11"),
                             QStringLiteral("--set"), QStringLiteral("Completed=yes")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json().value("ref").toInteger(), m_ref);
    QCOMPARE(column(m_ref, QStringLiteral("Kiv4")), QStringLiteral("Jones & Sons \"50%\""));
    QCOMPARE(column(m_ref, QStringLiteral("Kiv_Start")), QStringLiteral("2040-01-11"));
    QCOMPARE(column(m_ref, QStringLiteral("Completed")), QStringLiteral("1"));
    QVERIFY(!column(m_ref, QStringLiteral("Completed_Date")).isEmpty());  // the save's own stamp
    QCOMPARE(column(m_ref, QStringLiteral("Kiv3")), QStringLiteral("Boiler"));
    // A limit of 1 returns only the newest history entry, which is the one this save made.
    const CardHistory::Entry last = CardHistory::forCard(m_project->db(), m_ref, 1).first();
    QCOMPARE(last.login, QStringLiteral("planner"));
    QCOMPARE(last.kind, CardHistory::Kind::Save);
    // The lock the load took is given up by the save.
    QCOMPARE(m_project->db().scalar(QStringLiteral("SELECT kivrefopen FROM tblUsers WHERE userId = 'planner'")).toInt(), 0);
}

void TestCardCommand::addsANewCard()
{
    // A new card takes a Kiv_Ref above the existing card's, and User_Id comes from the login, not
    // from a --set.
    const CliRun run = card({QStringLiteral("--new"), QStringLiteral("--set"), QStringLiteral("Owning_Panel=3"),
                             QStringLiteral("--set"), QStringLiteral("Kiv_Start=2040-02-01"), QStringLiteral("--set"),
                             QStringLiteral("Kiv_End=2040-02-01"), QStringLiteral("--set"), QStringLiteral("Kiv3=Zürich job")});
    QCOMPARE(run.exitCode, 0);
    const qint64 ref = run.json().value("ref").toInteger();
    QVERIFY(ref > m_ref);
    QCOMPARE(column(ref, QStringLiteral("Owning_Panel")), QStringLiteral("3"));
    QCOMPARE(column(ref, QStringLiteral("Kiv3")), QStringLiteral("Zürich job"));
    QCOMPARE(column(ref, QStringLiteral("User_Id")), QStringLiteral("planner"));
}

void TestCardCommand::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString ref = QString::number(1);
    // Exit code 2 marks a refusal of the arguments themselves: a value one over the 30-character
    // limit, an impossible date, a field outside the editor's set, an unknown card, or both --ref
    // and --new. Exit code 1 marks a refusal by the save's own checks.
    QTest::newRow("31 characters") << QStringList{"--ref", ref, "--set", "Kiv3=" + QString(31, 'x')} << 2
                                   << QStringLiteral("--set Kiv3: at most 30 characters");
    QTest::newRow("impossible date") << QStringList{"--ref", ref, "--set", "Kiv_Start=2040-02-30"} << 2
                                     << QStringLiteral("a date YYYY-MM-DD");
    QTest::newRow("not a field") << QStringList{"--ref", ref, "--set", "Row_Version=9"} << 2
                                 << QStringLiteral("not a field a card's editor sets");
    // A name carrying SQL is rejected by the same field check as Row_Version, before any statement
    // is run.
    QTest::newRow("sql in a field name") << QStringList{"--ref", ref, "--set", "Kiv3 = 1; DROP TABLE tblKivCards; --=x"} << 2
                                         << QStringLiteral("not a field a card's editor sets");
    QTest::newRow("new card in the past") << QStringList{"--new", "--set", "Kiv_Start=2001-01-01", "--set", "Kiv3=x"} << 1
                                   << QStringLiteral("You are trying to add a job prior to todays date");
    QTest::newRow("no such card") << QStringList{"--ref", "999", "--set", "Kiv3=x"} << 2 << QStringLiteral("no KivCard 999");
    QTest::newRow("ref and new") << QStringList{"--ref", ref, "--new", "--set", "Kiv3=x"} << 2
                                 << QStringLiteral("either --ref N or --new");
}

void TestCardCommand::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    {
        ProjectDatabase &db = m_project->db();
        // Retroactive jobs are switched off so that the past-dated new card in one row is refused
        // by the save.
        db.exec(QStringLiteral("UPDATE tblOrg SET Allow_Retro = 0"));
        db.close();
    }
    QFile file(m_project->path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const CliRun run = card(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    // After any refusal the card keeps its text, no second card exists, and no user is left
    // holding a card open.
    QCOMPARE(column(m_ref, QStringLiteral("Kiv3")), QStringLiteral("Boiler"));
    QCOMPARE(m_project->db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 1);
    QCOMPARE(m_project->db().scalar(QStringLiteral("SELECT count(*) FROM tblUsers WHERE kivrefopen <> 0")).toInt(), 0);
    // Only exit code 2 must leave the file identical byte for byte; the exit 1 rows are judged by
    // the table checks above.
    if (exitCode == 2) {
        // The checks above used the connection again, so it is closed before the raw bytes are
        // read.
        m_project->db().close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
}

void TestCardCommand::anotherUsersOpenCardIsLeftAlone()
{
    // Carol holds the card open, so the command must exit with 1, name her in its error and leave
    // Kiv3 as it was.
    CardLock::hold(m_project->db(), QStringLiteral("carol"), m_ref, QDate::currentDate());
    m_project->db().close();
    const CliRun run = card({QStringLiteral("--ref"), QString::number(m_ref), QStringLiteral("--set"), QStringLiteral("Kiv3=Mine")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("carol"), run.err.constData());
    QCOMPARE(column(m_ref, QStringLiteral("Kiv3")), QStringLiteral("Boiler"));
}

KIVCARDS_TEST_MAIN(TestCardCommand)
#include "tst_cardcommand.moc"
