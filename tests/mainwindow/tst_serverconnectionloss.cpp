// A server project whose connection goes: the board says so once, shows it
// is stale, reconnects by itself when the server takes connections again and
// then shows what others committed meanwhile; a card being saved keeps the
// user's text and saves once the server is back.
#include "support/testmain.h"
#include "board/boardcanvas.h"
#include "board/boardview.h"
#include "common/errorreport.h"
#include "editor/cardeditor.h"
#include "editor/cardsave.h"
#include "mainwindow/boardwindow.h"
#include "mainwindow/connectionstatus.h"
#include "mainwindow/refreshcontrol.h"
#include "store/orgsettings.h"
#include "support/privateserver.h"
#include "support/recordingboard.h"
#include "support/testproject.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Cuts a project's database off the server as a restart or a network failure
// would: its sessions are ended and no new one gets in until it is let in
// again (at the latest when this goes).
class ServerCut {
public:
    explicit ServerCut(const QString &projectUri)
        : m_database(TestServer::databaseName(projectUri)), m_admin(TestServer::uriFor(QStringLiteral("postgres")))
    {
    }
    ~ServerCut() { letIn(); }

    void cut()
    {
        run(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS false").arg(m_database));
        run(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'")
                .arg(m_database));
    }
    void letIn() { run(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS true").arg(m_database)); }

private:
    void run(const QString &sql)
    {
        QSqlQuery query(m_admin.database());
        if (!query.exec(sql))
            qWarning("%s", qPrintable(query.lastError().text()));
    }

    QString m_database;
    TestServer::Connection m_admin;
};


// A server project open on a real board window, its refresh worked by the
// refresh control and its status bar showing the connection.
class Station {
public:
    // On a fresh database of the test run's server, or at the location.
    explicit Station(const QString &location = {})
        : project(location.isEmpty() ? std::make_unique<TestProject>(TestProject::Backend::Server)
                                     : std::make_unique<TestProject>(TestProject::At{location}))
    {
        project->db().exec(QStringLiteral("UPDATE tblOrg SET Use_Date = 1 WHERE Org_Id = 1"));
        project->document().options.refreshInterval = 30000;
        board = new BoardWindow(project->context(), frame);
        loaded = board->load(QDate::currentDate()) == BoardLoadOutcome::Loaded;
        control = std::make_unique<RefreshControl>(project->context(), timer, button, [this] {
            ++reloads;
            return board->refresh(QDate::currentDate());
        });
        status = new ConnectionStatus(*control, *frame.statusBar());
        control->refreshBoard();
        control->backAtBoard();
        m_messagesAtLoad = project->dialogs.messages.size();
    }

    // The messages shown since the board was loaded.
    qsizetype messagesSinceLoad() const { return project->dialogs.messages.size() - m_messagesAtLoad; }
    // Exactly one message since the board was loaded, the lost connection's.
    bool saidLostOnce() const
    {
        const ScriptedDialogs &dialogs = project->dialogs;
        return messagesSinceLoad() == 1 && dialogs.last().title == ErrorReport::ConnectionLostTitle
               && dialogs.last().text.startsWith(ConnectionLostText);
    }

    QList<qint64> shown() const
    {
        QList<qint64> cards;
        for (const PlacedCard &card : board->view()->canvas()->contents().cards)
            cards << card.ref;
        std::sort(cards.begin(), cards.end());
        return cards;
    }

    std::unique_ptr<TestProject> project;
    QMainWindow frame;
    BoardWindow *board = nullptr;
    QTimer timer;
    QPushButton button;
    std::unique_ptr<RefreshControl> control;
    ConnectionStatus *status = nullptr;
    bool loaded = false;
    int reloads = 0;

private:
    qsizetype m_messagesAtLoad = 0;
};

}  // namespace

class TestServerConnectionLoss : public QObject {
    Q_OBJECT
private slots:
    void boardSaysSoOnceAndReconnectsByItself();
    void lossMetByATickIsReportedOnce();
    void saveWithoutTheServerKeepsTheTypedText();
    void writeTransactionNeverGoesOnOnANewConnection();
    void serverStoppedAndStartedAgain();
};

// The listening connection is ended while the board is idle: within a
// second or two the board tries to read again, finds the server gone and
// says so once; it shows it is stale and waits. Meanwhile another user
// commits; once the server lets connections in again the board reads again
// by itself, shows that card, and hears the next commit at once again.
void TestServerConnectionLoss::boardSaysSoOnceAndReconnectsByItself()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    Station station;
    QVERIFY(station.loaded);
    ServerCut server(station.project->path());

    server.cut();
    QTRY_VERIFY_WITH_TIMEOUT(!station.status->isHidden(), 5000);
    QVERIFY(station.status->text().startsWith(QStringLiteral("Not connected to the KivCards server since")));
    QVERIFY(station.control->isWaitingForServer());
    QVERIFY(station.control->isHeldAfterFailure());
    QVERIFY(!station.timer.isActive());
    QVERIFY(station.saidLostOnce());

    // Still away a few retries later: no further message.
    QTest::qWait(2500);
    QVERIFY(station.saidLostOnce());
    QVERIFY(!station.status->isHidden());

    server.letIn();
    ProjectDatabase marion(station.project->path());
    const qint64 meanwhile = commitTodayCard(marion, 2, QStringLiteral("Meanwhile"));
    QTRY_VERIFY_WITH_TIMEOUT(!!station.status->isHidden(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(station.shown(), QList<qint64>{meanwhile}, 3000);
    QVERIFY(!station.control->isWaitingForServer());
    QVERIFY(!station.control->isHeldAfterFailure());
    QVERIFY(station.timer.isActive());
    QVERIFY(station.saidLostOnce());

    // Listening again: the next commit shows without a tick.
    const int ticks = station.control->tickCount();
    const qint64 next = commitTodayCard(marion, 3, QStringLiteral("After"));
    QTRY_COMPARE_WITH_TIMEOUT(station.shown(), (QList<qint64>{meanwhile, next}), 2000);
    QCOMPARE(station.control->tickCount(), ticks);
}

// The server ends the board's connection and a tick comes before the
// board has noticed: one message, then the wait; the timer stays off until
// the server is back.
void TestServerConnectionLoss::lossMetByATickIsReportedOnce()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    Station station;
    QVERIFY(station.loaded);
    ServerCut server(station.project->path());

    // The board's connection is left open and then ended by the server: the
    // tick's statement is the first to find out.
    server.cut();
    station.control->tick();
    QVERIFY(station.saidLostOnce());
    QVERIFY(station.control->isWaitingForServer());
    QVERIFY(!station.status->isHidden());
    QVERIFY(!station.timer.isActive());
    QTest::qWait(1500);
    QVERIFY(station.saidLostOnce());

    server.letIn();
    QTRY_VERIFY_WITH_TIMEOUT(!station.control->isWaitingForServer(), 5000);
    QVERIFY(station.status->isHidden());
    QVERIFY(!station.control->isHeldAfterFailure());
    QVERIFY(station.saidLostOnce());
}

// The card editor open on a server card when the server goes: Save says the
// card was not saved, the editor stays open with what was typed and the card
// is as it was; once the server is back the same Save writes the text.
void TestServerConnectionLoss::saveWithoutTheServerKeepsTheTypedText()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    TestProject project(TestProject::Backend::Server);
    OrgSettingsStore::loadInto(project.db(), project.session().settings);
    const qint64 ref = project.addCard(
        {{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv_End", "2030-06-12"}, {"Kiv3", "before"}});
    QMainWindow frame;
    frame.show();
    RecordingBoard commands;
    QPointer<CardEditor> editor = CardEditor::openCard(
        project.context(), &frame, {QDate(2030, 6, 12), {QStringLiteral("One"), QStringLiteral("Two")}}, ref,
        &commands, nullptr);
    QVERIFY(editor && QTest::qWaitForWindowActive(editor));
    auto *kiv3 = editor->findChild<QLineEdit *>(QStringLiteral("txtKiv3"));
    kiv3->selectAll();
    QTest::keyClicks(kiv3, QStringLiteral("typed when away"));

    ServerCut server(project.path());
    server.cut();
    const qsizetype messagesBefore = project.dialogs.messages.size();
    QSignalSpy saved(editor.data(), &CardEditor::saved);
    QTest::mouseClick(editor->findChild<QWidget *>(QStringLiteral("btnDone")), Qt::LeftButton);
    QCOMPARE(saved.size(), 0);
    QCOMPARE(project.dialogs.messages.size(), messagesBefore + 1);
    QCOMPARE(project.dialogs.last().text, CardSave::NotSavedLostText);
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(kiv3->text(), QStringLiteral("typed when away"));
    QVERIFY(project.dialogs.shownInsideWrite.isEmpty());

    server.letIn();
    ProjectDatabase other(project.path());
    QCOMPARE(other.scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString(),
             QStringLiteral("before"));
    QTest::mouseClick(editor->findChild<QWidget *>(QStringLiteral("btnDone")), Qt::LeftButton);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(other.scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString(),
             QStringLiteral("typed when away"));
    QCOMPARE(project.dialogs.messages.size(), messagesBefore + 1);
    if (editor)
        delete editor.data();
}

// The server ends the session inside a write transaction: the statements
// after that fail; none runs on a new connection outside the transaction,
// so the first half of the work is not committed alone.
void TestServerConnectionLoss::writeTransactionNeverGoesOnOnANewConnection()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    TestProject project(TestProject::Backend::Server);
    ProjectDatabase &db = project.db();
    ServerCut server(project.path());
    bool lossHeard = false;
    db.setConnectionLossListener([&] { lossHeard = true; });

    const QString insert = QStringLiteral("INSERT INTO tblKivCards (Kiv_Start, Kiv_End, Owning_Panel, Kiv3)"
                                          " VALUES ('2030-01-01', '2030-01-01', 1, ?)");
    {
        Transaction transaction(db);
        db.exec(insert, {QStringLiteral("first half")});
        server.cut();
        server.letIn();  // the server is back at once, but this session is gone
        QVERIFY_THROWS_EXCEPTION(KivError, db.exec(insert, {QStringLiteral("second half")}));
        QVERIFY(lossHeard);
        QVERIFY(db.connectionLost());
        // Nor does the next statement of the transaction open a new session.
        QVERIFY_THROWS_EXCEPTION(KivError, db.exec(insert, {QStringLiteral("third part")}));
    }
    db.setConnectionLossListener({});
    db.replace();
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 0);
    QVERIFY(!db.connectionLost());
}

// The server itself stops at once (as a crash or an administrator's restart
// does) and starts again a little later: one message, the wait, and the
// board as it is on the server once it is back, nothing committed lost.
void TestServerConnectionLoss::serverStoppedAndStartedAgain()
{
    PrivateServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    const QString uri = server.newDatabase(QStringLiteral("kivrestart"));
    QVERIFY2(!uri.isEmpty(), qPrintable(server.error()));
    Station station(uri);
    QVERIFY(station.loaded);
    const qint64 committed = commitTodayCard(station.project->db(), 1, QStringLiteral("Committed"));
    station.control->refreshBoard();
    QCOMPARE(station.shown(), QList<qint64>{committed});

    QVERIFY2(server.halt(), qPrintable(server.error()));
    QTRY_VERIFY_WITH_TIMEOUT(!station.status->isHidden(), 5000);
    QVERIFY(station.saidLostOnce());
    QTest::qWait(1500);  // retries meet a server that is not there
    QVERIFY(station.control->isWaitingForServer());

    QVERIFY2(server.resume(), qPrintable(server.error()));
    QTRY_VERIFY_WITH_TIMEOUT(station.status->isHidden(), 8000);
    QVERIFY(!station.control->isHeldAfterFailure());
    ProjectDatabase colleague(uri);
    const qint64 after = commitTodayCard(colleague, 2, QStringLiteral("After"));
    QTRY_COMPARE_WITH_TIMEOUT(station.shown(), (QList<qint64>{committed, after}), 3000);
    QVERIFY(station.saidLostOnce());
}

KIVCARDS_TEST_MAIN(TestServerConnectionLoss)
#include "tst_serverconnectionloss.moc"
