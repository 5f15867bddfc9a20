// The one way commands run: the refresh suspended, the body, then the step
// the command asks for, or the error report under the command's name and
// nothing more.
#include "support/testmain.h"
#include "board/commandrunner.h"

#include "support/recordingboard.h"
#include "support/testproject.h"

#include <QtTest>

Q_DECLARE_METATYPE(AfterCommand)

class TestCommandRunner : public QObject {
    Q_OBJECT

private slots:
    void stepsAfterTheBody_data();
    void stepsAfterTheBody();
    void aFailedBodyIsReportedAndEndsTheCommand();
    void unavailableProjectOffersAnother();
    void theBodyMayDecideTheStep();
};

void TestCommandRunner::stepsAfterTheBody_data()
{
    QTest::addColumn<AfterCommand>("after");
    QTest::addColumn<QStringList>("calls");
    // Each row pairs a requested step with the exact log RecordingBoard should end with: "suspend"
    // is first, the body's own "body" entry is second, and only the step asked for follows, so
    // "nothing" stops right after the body.
    QTest::newRow("refresh and resume") << AfterCommand::RefreshAndResume
                                        << QStringList{"suspend", "body", "refresh", "resume"};
    QTest::newRow("refresh") << AfterCommand::Refresh << QStringList{"suspend", "body", "refresh"};
    QTest::newRow("reload") << AfterCommand::Reload << QStringList{"suspend", "body", "reload"};
    QTest::newRow("resume") << AfterCommand::Resume << QStringList{"suspend", "body", "resume"};
    QTest::newRow("nothing") << AfterCommand::Nothing << QStringList{"suspend", "body"};
}

void TestCommandRunner::stepsAfterTheBody()
{
    QFETCH(AfterCommand, after);
    QFETCH(QStringList, calls);
    TestProject project;
    RecordingBoard board;
    // The body writes into the same calls list that the runner's board calls fill, so its place in
    // the list shows that the body runs after the suspend and before any step.
    const bool ran = CommandRunner(project.context(), board)
                         .run(QStringLiteral("Count Click"), [&] { board.calls << QStringLiteral("body"); }, after);
    QVERIFY(ran);
    QCOMPARE(board.calls, calls);
    // A body that returns normally shows no dialog at all.
    QVERIFY(project.dialogs.messages.isEmpty());
}

void TestCommandRunner::aFailedBodyIsReportedAndEndsTheCommand()
{
    TestProject project;
    project.db().ensureOpen();
    const int generation = project.db().generation();
    RecordingBoard board;
    // No step is passed here, so whatever step the runner falls back to must be skipped, because
    // the body throws.
    const bool ran = CommandRunner(project.context(), board).run(QStringLiteral("Panel One Ignore Click"), [&] {
        board.calls << QStringLiteral("body");
        throw KivError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("KivCards"));
    });
    QVERIFY(!ran);
    QCOMPARE(board.calls, (QStringList{"suspend", "body"}));
    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().title, QStringLiteral("KivCards"));
    // The report is fixed text, then the error's description, a comma and its number, then "Error
    // found during module" with the name given to run, joined by CRLF pairs; the title comes from
    // the third KivError argument.
    QCOMPARE(project.dialogs.last().text,
             QStringLiteral("An unexpected error has occurred.\r\n"
                            "If the problem persists contact the On Site Administrator.\r\n\r\n"
                            "Invalid procedure call, 5\r\n\r\n"
                            "Error found during module Panel One Ignore Click"));
    // Handling the failure raises the database generation by exactly one, measured from a database
    // opened before the command ran.
    QCOMPARE(project.db().generation(), generation + 1);
}

void TestCommandRunner::unavailableProjectOffersAnother()
{
    TestProject project;
    RecordingBoard board;
    CommandRunner(project.context(), board).run(QStringLiteral("Count Click"), [] {
        // A permission error does not get the generic report: the user gets the start-up error
        // dialog, and the board is asked to open a project instead of running any step. The body
        // logs nothing here, so the list has no "body" entry.
        throw KivError(ErrorNumber::PermissionDenied, QStringLiteral("Permission denied"));
    });
    QCOMPARE(project.dialogs.titles(), QStringList{"First time start up error"});
    QCOMPARE(board.calls, (QStringList{"suspend", "open project"}));
}

void TestCommandRunner::theBodyMayDecideTheStep()
{
    TestProject project;
    RecordingBoard board;
    CommandRunner runner(project.context(), board);
    // runDeciding takes the step from the body's return value; one runner is reused for both
    // commands.
    QVERIFY(runner.runDeciding(QStringLiteral("Show Queue Time error"), [] { return AfterCommand::Reload; }));
    QVERIFY(runner.runDeciding(QStringLiteral("Show Queue Time error"), [] { return AfterCommand::Nothing; }));
    // Reload adds "reload" after its suspend, while Nothing leaves only the second "suspend".
    QCOMPARE(board.calls, (QStringList{"suspend", "reload", "suspend"}));
}

KIVCARDS_TEST_MAIN(TestCommandRunner)
#include "tst_commandrunner.moc"
