// The Reports menu's day reports as the menu runs them: the refresh they
// suspend and resume, the preview, the no-cards message and the errors of
// building the report query.
#include "support/testmain.h"
#include "dayfixture.h"
#include "reportsupport.h"

#include "reports/dayreports.h"
#include "reports/reportcommands.h"
#include "support/recordingboard.h"

#include <QtTest>

class TestReportCommands : public QObject {
    Q_OBJECT
private slots:
    void dayReportsPreviewThenResume_data();
    void dayReportsPreviewThenResume();
    void noCardsSaysSoAndLeavesTheRefreshOff();
    void queryErrorIsReportedAsGetCommandText();
};

namespace {

// Members are built in declaration order, so board and printDialogs exist before commands, which
// is constructed with them. The board shows the given date.
struct Commands {
    explicit Commands(DayFixture &fixture, const QDate &date)
        : board(RecordingBoard::showing(date)), commands(fixture.project.context(), board, printDialogs, {})
    {
    }
    RecordingBoard board;
    FilePrintDialogs printDialogs;
    ReportCommands commands;
};

}  // namespace

void TestReportCommands::dayReportsPreviewThenResume_data()
{
    QTest::addColumn<bool>("listing");
    QTest::newRow("KivCards for the Day") << false;
    QTest::newRow("Listing for the Day") << true;
}

// Either day report must hand exactly one non-empty report to the print dialogs. The board's
// refresh is suspended before and resumed after, and no message is shown.
void TestReportCommands::dayReportsPreviewThenResume()
{
    QFETCH(bool, listing);
    DayFixture fixture;
    Commands run(fixture, DayFixture::Day);
    if (listing)
        run.commands.listingForTheDay();
    else
        run.commands.cardsForTheDay();
    QCOMPARE(run.printDialogs.reports.size(), 1);
    QVERIFY(!run.printDialogs.reports.first()->data.isEmpty());
    QCOMPARE(run.board.calls, (QStringList{"suspend", "resume"}));
    QVERIFY(fixture.project.dialogs.messages.isEmpty());
}

// With every card deleted, the command shows NoCardsText under an empty title and prints nothing.
// The board's refresh stays suspended.
void TestReportCommands::noCardsSaysSoAndLeavesTheRefreshOff()
{
    DayFixture fixture;
    fixture.project.db().exec(QStringLiteral("DELETE FROM tblKivCards"));
    Commands run(fixture, DayFixture::Day);
    run.commands.cardsForTheDay();
    QVERIFY(run.printDialogs.reports.isEmpty());
    QCOMPARE(fixture.project.dialogs.messages.size(), 1);
    QCOMPARE(fixture.project.dialogs.messages.first().title, QString());
    QCOMPARE(fixture.project.dialogs.messages.first().text, DayReports::NoCardsText);
    QVERIFY(run.board.refreshSuspended());
}

void TestReportCommands::queryErrorIsReportedAsGetCommandText()
{
    DayFixture fixture;
    // A flip field that is not a plain column name makes building the report query fail.
    fixture.document().setFlipMode(true);
    fixture.document().setFlipField(QStringLiteral("Kiv5 FROM tblUsers --"));
    Commands run(fixture, DayFixture::Day);
    run.commands.listingForTheDay();
    QVERIFY(run.printDialogs.reports.isEmpty());
    QCOMPARE(fixture.project.dialogs.messages.size(), 1);
    const QString text = fixture.project.dialogs.messages.first().text;
    // The message names the query step, not the listing step, and the board is still resumed last
    // although no report was made.
    QVERIFY2(text.contains(DayReports::QueryOperation), qPrintable(text));
    QVERIFY2(!text.contains(ReportCommands::ListingOperation), qPrintable(text));
    QCOMPARE(run.board.calls.last(), QStringLiteral("resume"));
}

KIVCARDS_TEST_MAIN(TestReportCommands)
#include "tst_reportcommands.moc"
