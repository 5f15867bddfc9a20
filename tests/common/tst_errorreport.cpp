// The one error report: what the user is told for each kind of error and
// what happens to the shared connection.
#include "support/testmain.h"
#include "common/kiverror.h"
#include "common/errorreport.h"
#include "support/testproject.h"

#include <QtTest>

#include <stdexcept>

// Each slot builds its own TestProject, so the scripted dialogs start empty and the counts of
// recorded boxes below cover only that slot's reports.
class ErrorReportTest : public QObject {
    Q_OBJECT

private slots:
    void permissionDeniedWarnsThenOffersAnotherProject();
    void brokenConnectionGivesTwoBoxesAndANewConnection();
    void otherErrorsGiveOneBoxTitledBySource_data();
    void otherErrorsGiveOneBoxTitledBySource();
    void guardReportsAndCarriesOn();
    void guardReportsForeignExceptions();
    void descriptionsKeepTheirPercentSigns();
};

// Permission denied is the one case here that leaves the connection as it is: the generation stays
// the same and the database stays open, while every other kind of error in this file raises the
// generation by one.
void ErrorReportTest::permissionDeniedWarnsThenOffersAnotherProject()
{
    TestProject project;
    project.db().ensureOpen();
    int opened = 0;
    // The second constructor argument runs when permission is denied; counting its calls shows it
    // runs exactly once for one report. The other slots build the report without it.
    ErrorReport report(project.context(), [&] { ++opened; });
    // Taken after ensureOpen, so any renewal of the connection caused by the report shows up as a
    // changed generation.
    const int generation = project.db().generation();

    // The module name "X" is passed but does not appear in this box's expected text, unlike in the
    // other error boxes.
    report.report(KivError(ErrorNumber::PermissionDenied, QStringLiteral("Permission denied")), QStringLiteral("X"));

    QCOMPARE(project.dialogs.messages.size(), 1);
    const RecordedMessage &box = project.dialogs.last();
    QCOMPARE(box.title, QStringLiteral("First time start up error"));
    QCOMPARE(box.icon, MessageIcon::Warning);
    // Compared exactly, with \r\n line breaks and the project path on a line of its own, so any
    // change of wording fails here.
    QCOMPARE(box.text, QStringLiteral("You are trying to start with a project called \r\n") + project.path()
                           + QStringLiteral("\r\nwhich is either missing, or unavailable to you.\r\n"
                                            "You may need to ask a colleague where the project is located.\r\n"
                                            "If you cant find your file contact your On Site Administrator."));
    QCOMPARE(opened, 1);
    QCOMPARE(project.db().generation(), generation);
    QVERIFY(project.db().isOpen());
}

// An error whose source is "KivCards Database" and whose number is Unspecified gives two boxes in
// order, the broken-connection warning and then the ordinary error box. The connection is dropped,
// and the last query shows that it opens again when next needed.
void ErrorReportTest::brokenConnectionGivesTwoBoxesAndANewConnection()
{
    TestProject project;
    project.db().ensureOpen();
    ErrorReport report(project.context());
    const int generation = project.db().generation();

    // The third argument is the source; it becomes the title of the second box.
    report.report(KivError(ErrorNumber::Unspecified, QStringLiteral("Disk gone"), QStringLiteral("KivCards Database")),
                  QStringLiteral("MainRefresh"));

    QCOMPARE(project.dialogs.titles(), (QStringList{"Broken Connection", "KivCards Database"}));
    QCOMPARE(project.dialogs.messages.at(0).text,
             QStringLiteral("It appears that the connection to the database has disconnected \r\n") + project.path()
                 + QStringLiteral("\r\nEnsure you have a connection. Then try again. \r\n"
                                  "Another message will appear after this one"));
    // The second box has the layout of any other error: two heading lines, a blank line, the
    // description, a comma and the number, a blank line, then the module name.
    QCOMPARE(project.dialogs.messages.at(1).text,
             QStringLiteral("An unexpected error has occurred.\r\nIf the problem persists contact the On Site "
                            "Administrator.\r\n\r\nDisk gone, -2147467259\r\n\r\nError found during module MainRefresh"));
    QCOMPARE(project.db().generation(), generation + 1);
    QVERIFY(!project.db().isOpen());
    // The next operation connects afresh without help.
    QCOMPARE(project.db().scalar(QStringLiteral("SELECT count(*) FROM tblPanel")).toInt(), 8);
}

// The source is used as the title exactly as given, including an empty one.
void ErrorReportTest::otherErrorsGiveOneBoxTitledBySource_data()
{
    QTest::addColumn<qint32>("number");
    QTest::addColumn<QString>("source");
    QTest::newRow("error 5 in Ignore Panel 1") << 5 << "KivCards";
    QTest::newRow("empty source gives empty title") << 13 << "";
    // TableMissing with the database source still gives a single box, so the source alone does not
    // bring up the broken-connection warning.
    QTest::newRow("missing table") << ErrorNumber::TableMissing << "KivCards Database";
}

void ErrorReportTest::otherErrorsGiveOneBoxTitledBySource()
{
    QFETCH(qint32, number);
    QFETCH(QString, source);
    TestProject project;
    project.db().ensureOpen();
    ErrorReport report(project.context());
    const int generation = project.db().generation();

    report.report(KivError(number, QStringLiteral("Something odd"), source), QStringLiteral("Panel One Ignore Click"));

    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().title, source);
    QCOMPARE(project.dialogs.last().icon, MessageIcon::None);
    // Splitting on \r\n yields six lines; the blank entries come from the doubled line breaks
    // around the description line.
    const QStringList lines = project.dialogs.last().text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines, (QStringList{"An unexpected error has occurred.",
                                 "If the problem persists contact the On Site Administrator.", "",
                                 QStringLiteral("Something odd, %1").arg(number), "",
                                 "Error found during module Panel One Ignore Click"}));
    // Even a single-box error renews the connection, raising the generation by one.
    QCOMPARE(project.db().generation(), generation + 1);
}

// guard returns true when the callable finishes and false once it has reported what the callable
// threw. The name it was given closes the text of the box.
void ErrorReportTest::guardReportsAndCarriesOn()
{
    TestProject project;
    ErrorReport report(project.context());
    QVERIFY(report.guard(QStringLiteral("Fine"), [] {}));
    // Querying a table that does not exist makes exec throw, and guard catches it instead of
    // letting it leave the slot.
    QVERIFY(!report.guard(QStringLiteral("Timer Control"),
                          [&] { project.db().exec(QStringLiteral("SELECT * FROM tblMissing")); }));
    QCOMPARE(project.dialogs.messages.size(), 1);
    QVERIFY(project.dialogs.last().text.endsWith(QStringLiteral("Error found during module Timer Control")));
}

// An exception that is not the program's own still reaches the user as an
// error box with a number, and the event loop carries on.
void ErrorReportTest::guardReportsForeignExceptions()
{
    TestProject project;
    ErrorReport report(project.context());
    // For a standard exception, the text of what() becomes the description.
    QVERIFY(!report.guard(QStringLiteral("cmdFind Click"), [] { throw std::runtime_error("vector too long"); }));
    // A thrown value that is not an exception object has no text of its own, so the box reads
    // "Internal error" with the same number.
    QVERIFY(!report.guard(QStringLiteral("cmdFind Click"), [] { throw 42; }));
    QCOMPARE(project.dialogs.messages.size(), 2);
    QVERIFY(project.dialogs.messages.at(0).text.contains(QStringLiteral("vector too long, 51")));
    QVERIFY(project.dialogs.messages.at(1).text.contains(QStringLiteral("Internal error, 51")));
    QVERIFY(project.dialogs.messages.at(1).text.endsWith(QStringLiteral("Error found during module cmdFind Click")));
}

// A description is text, never a pattern: "%1" in a file name or a card's
// value comes out as it went in.
void ErrorReportTest::descriptionsKeepTheirPercentSigns()
{
    // what() appends the number in parentheses after the description, and the %1 and %2 stay
    // unreplaced in both forms.
    const KivError error(ErrorNumber::FileNotFound, QStringLiteral("File not found: /data/50%1 of %2.mdb"));
    QCOMPARE(QString::fromStdString(error.what()), QStringLiteral("File not found: /data/50%1 of %2.mdb (53)"));
    TestProject project;
    // A temporary ErrorReport is enough, because the box is recorded during the report call
    // itself.
    ErrorReport(project.context()).report(error, QStringLiteral("Save The Project"));
    QVERIFY(project.dialogs.last().text.contains(QStringLiteral("File not found: /data/50%1 of %2.mdb, 53")));
}

KIVCARDS_TEST_GUILESS_MAIN(ErrorReportTest)
#include "tst_errorreport.moc"
