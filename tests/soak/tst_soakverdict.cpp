// How a planner's operation ended, read from what the program said: the
// soak reads the boxes the program's own error report shows, so the rows
// below make them with that report (and, for an unreachable server, with a
// real failed connection).
#include "common/errorreport.h"
#include "soak/soakdialogs.h"
#include "soak/soakjournal.h"
#include "store/projectdatabase.h"
#include "support/testmain.h"

#include <QtTest>

#include <functional>

namespace {

using Said = std::function<void(SoakDialogs &)>;

// Sends the error through the program's own error report, with SoakDialogs as the place its boxes
// go, so each row sees what the program would show. The project path and the second argument are
// fixed and take no part in the verdict.
void reported(SoakDialogs &dialogs, const KivError &error)
{
    const QString project = QStringLiteral("/srv/plans/works.mdb");
    ErrorReport({dialogs, project, {}}).report(error, QStringLiteral("KivTop Done"));
}

}  // namespace

Q_DECLARE_METATYPE(Said)

class TestSoakVerdict : public QObject {
    Q_OBJECT
private slots:
    void readsHowTheOperationEnded_data();
    void readsHowTheOperationEnded();
};

// done is what the operation itself returned, result is the journal result expected, and message
// is the text expected. A null message is not checked.
void TestSoakVerdict::readsHowTheOperationEnded_data()
{
    QTest::addColumn<Said>("said");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");

    QTest::newRow("nothing said, done") << Said([](SoakDialogs &) {}) << true << SoakJournal::Done << QString();
    // A notice that comes with no error leaves the operation Done.
    QTest::newRow("a notice on the way, done") << Said([](SoakDialogs &dialogs) {
        dialogs.message(QString(), QStringLiteral("There are No KivCards for this date"), MessageIcon::None,
                        MessageButtons::Ok);
    }) << true << SoakJournal::Done << QString();
    // The expected message has the planner's login replaced by "<planner>" and the line break
    // joined into a space.
    QTest::newRow("another planner's card lock") << Said([](SoakDialogs &dialogs) {
        dialogs.message(QString(), QStringLiteral("soak07 has this KivCard open, try again later\r\nor ask"),
                        MessageIcon::None, MessageButtons::Ok);
    }) << false << SoakJournal::Refused << QStringLiteral("<planner> has this KivCard open, try again later or ask");
    // The expected message is the report's text, a comma and the error's number. A locked project
    // counts as Refused, not Lost.
    QTest::newRow("the project locked past the wait (541)") << Said([](SoakDialogs &dialogs) {
        reported(dialogs, KivError(ErrorNumber::RecordLocked, ProjectLockedText));
    }) << false << SoakJournal::Refused << ProjectLockedText + QStringLiteral(", 541");
    QTest::newRow("the server connection lost") << Said([](SoakDialogs &dialogs) {
        reported(dialogs, KivError(ErrorNumber::Unspecified, ConnectionLostText));
    }) << false << SoakJournal::Lost << ConnectionLostText + QStringLiteral(", -2147467259");
    // A real failed connection is used. Only its Lost result is checked, since the message is left
    // null.
    QTest::newRow("the server not there to open the project again") << Said([](SoakDialogs &dialogs) {
        ProjectDatabase db(QStringLiteral("postgresql:///nowhere?host=/nonexistent-kivcards-socket&connect_timeout=2"));
        try {
            db.ensureOpen();
            QFAIL("a server answered on a socket that does not exist");
        } catch (const KivError &error) {
            reported(dialogs, error);
        }
    }) << false << SoakJournal::Lost << QString();
    QTest::newRow("a full disk") << Said([](SoakDialogs &dialogs) {
        reported(dialogs, KivError(ErrorNumber::Unspecified, QStringLiteral("database or disk is full")));
    }) << false << SoakJournal::Error << QStringLiteral("database or disk is full, -2147467259");
    // For this error the expected message has no number appended.
    QTest::newRow("a read-only project") << Said([](SoakDialogs &dialogs) {
        reported(dialogs, KivError(ErrorNumber::ProjectReadOnly, QStringLiteral("The project is open read-only.")));
    }) << false << SoakJournal::Error << QStringLiteral("The project is open read-only.");
    // The error decides the verdict even though the operation returned done.
    QTest::newRow("an error even though the operation says done") << Said([](SoakDialogs &dialogs) {
        reported(dialogs, KivError(ErrorNumber::InternalError, QStringLiteral("Internal error")));
    }) << true << SoakJournal::Error << QStringLiteral("Internal error, 51");
}

void TestSoakVerdict::readsHowTheOperationEnded()
{
    QFETCH(Said, said);
    QFETCH(bool, done);
    QFETCH(QString, result);
    QFETCH(QString, message);
    SoakDialogs dialogs;
    // begin() clears what was said before, so the verdict covers only what the row's lambda said.
    dialogs.begin();
    said(dialogs);
    const SoakVerdict verdict = dialogs.verdict(done);
    QCOMPARE(verdict.result, result);
    if (!message.isNull())
        QCOMPARE(verdict.message, message);
    // The next operation starts with nothing said.
    dialogs.begin();
    QCOMPARE(dialogs.verdict(true).result, SoakJournal::Done);
}

KIVCARDS_TEST_GUILESS_MAIN(TestSoakVerdict)
#include "tst_soakverdict.moc"
