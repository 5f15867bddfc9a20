// A timed refresh never overlaps a reload. Message boxes run event loops, so
// the tests here show every box for a while with its loop running, as a
// real box does, and watch what the refresh timer does meanwhile.
#include "support/testmain.h"
#include "mainwindow/mainwindow.h"

#include "mainwindow/boardwindow.h"
#include "mainwindow/refreshcontrol.h"
#include "support/eventloopdialogs.h"
#include "support/testproject.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A running main window on a project, its boxes shown for 1.5 s each, the
// refresh every second.
struct RunningWindow {
    EventLoopDialogs dialogs{0};
    TestProject project{QStringLiteral("tester"), &dialogs};
    std::unique_ptr<MainWindow> window;

    RunningWindow()
    {
        project.session().projectPath.clear();
        project.settings().setProgram(QStringLiteral("A"), project.path());
        project.settings().setUser(QStringLiteral("tester"), QStringLiteral("Strength"), QStringLiteral("3"));
    }

    bool start()
    {
        window = std::make_unique<MainWindow>(project.context(), MainWindowOptions{testerSignsOn, {}});
        window->show();
        if (!window->start(QString()) || !window->board().isLoaded())
            return false;
        dialogs.clear();
        dialogs.showForMs = 1500;
        project.document().options.refreshInterval = 1000;
        window->backAtBoard();
        return window->refreshTimer().isActive();
    }

    int boxesEndingWith(const QString &end) const
    {
        int count = 0;
        for (const RecordedMessage &message : dialogs.messages)
            count += message.text.endsWith(end) ? 1 : 0;
        return count;
    }
};

}  // namespace

class TestRefreshOverlap : public QObject {
    Q_OBJECT
private slots:
    void aBrokenProjectGivesOneBox();
    void boxesOfAReloadAreNeverNested();
    void theSameMessageIsNotRepeatedByTheTimer();
};

void TestRefreshOverlap::aBrokenProjectGivesOneBox()
{
    RunningWindow running;
    QVERIFY(running.start());
    {
        // Another program breaks the project under the board.
        ProjectDatabase other(running.project.path());
        other.exec(QStringLiteral("DROP VIEW qryAllRecs"));
        other.exec(QStringLiteral("DROP VIEW qryFindit"));
        other.exec(QStringLiteral("DROP TABLE tblKivCards"));
    }

    QTest::qWait(4500);

    QCOMPARE(running.dialogs.maxDepth, 1);
    QCOMPARE(running.boxesEndingWith(QStringLiteral("Error found during module MainRefresh")), 1);
    QCOMPARE(running.dialogs.messages.size(), 1);
    QVERIFY(!running.window->refreshTimer().isActive());
    QVERIFY(!running.project.document().boardBusy);

    // The board taking the focus back does not start the timer again ...
    running.window->backAtBoard();
    QVERIFY(!running.window->refreshTimer().isActive());
    QTest::qWait(1500);
    QCOMPARE(running.dialogs.messages.size(), 1);

    // ... the user pressing the refresh button tries once more, with one
    // more box.
    running.window->findChild<QPushButton *>(QStringLiteral("cmdRefresh"))->click();
    QCOMPARE(running.boxesEndingWith(QStringLiteral("Error found during module MainRefresh")), 2);
    QVERIFY(!running.window->refreshTimer().isActive());
    QCOMPARE(running.dialogs.maxDepth, 1);
}

void TestRefreshOverlap::boxesOfAReloadAreNeverNested()
{
    RunningWindow running;
    running.project.db().exec(
        QStringLiteral("UPDATE tblOrg SET Use_Date = 1 WHERE Org_Id = (SELECT min(Org_Id) FROM tblOrg)"));
    running.project.settings().setUser(QStringLiteral("tester"), QStringLiteral("reminder"), QStringLiteral("Y"));
    QVERIFY(running.start());
    QVERIFY(running.project.document().options.remindMe);

    // Another user keeps booking appointments that are due now, so timed
    // reloads keep finding a new reminder to show (each is shown once).
    ProjectDatabase other(running.project.path());
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    int booked = 0;
    QTimer booking;
    QObject::connect(&booking, &QTimer::timeout, [&] {
        const QString due = QTime::currentTime().addSecs(-30).toString(QStringLiteral("hh:mm:ss"));
        other.exec(QStringLiteral("INSERT INTO tblKivCards (Kiv_Start, Kiv_End, Start_Time, Owning_Panel, Kiv3)"
                                  " VALUES (?, ?, ?, 1, ?)"),
                   {today, today, due, QStringLiteral("booking %1").arg(++booked)});
    });
    booking.start(700);
    QTest::qWait(4500);
    booking.stop();

    int boxes = 0;
    for (const RecordedMessage &message : running.dialogs.messages)
        boxes += message.title.endsWith(QStringLiteral("you have a reminder")) ? 1 : 0;
    QVERIFY2(boxes >= 1, "the timed refresh did not run");
    QVERIFY2(boxes <= 3, qPrintable(QStringLiteral("%1 boxes in 4.5 s").arg(boxes)));
    QCOMPARE(running.dialogs.maxDepth, 1);
    QVERIFY(running.window->refreshTimer().isActive());
}

void TestRefreshOverlap::theSameMessageIsNotRepeatedByTheTimer()
{
    RunningWindow running;
    // "Warn if No Cards" on an empty board: said when the board is shown,
    // not again at every tick.
    running.project.db().exec(
        QStringLiteral("UPDATE tblOrg SET Warn_NoCards = 1, Use_Date = 1 WHERE Org_Id = (SELECT min(Org_Id) FROM tblOrg)"));
    running.project.settings().setUser(QStringLiteral("tester"), QStringLiteral("reminder"), QStringLiteral("Y"));
    QVERIFY(running.start());
    const int reloadsBefore = running.window->refreshControl().timedReloads();
    QTest::qWait(3500);
    QVERIFY2(running.window->refreshControl().timedReloads() - reloadsBefore >= 2, "the timed refresh did not run");
    QCOMPARE(running.boxesEndingWith(QStringLiteral("There are No KivCards for this date")), 0);
    QVERIFY(running.window->refreshTimer().isActive());
}

KIVCARDS_TEST_MAIN(TestRefreshOverlap)
#include "tst_refreshoverlap.moc"
