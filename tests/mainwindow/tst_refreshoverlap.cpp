// A timed refresh never overlaps a reload. Message boxes run event loops, so
// the tests here show every box for a while with its loop running, as a
// real box does, and watch what the refresh timer does meanwhile.
#include "mainwindow/mainwindow.h"

#include "mainwindow/boardwindow.h"
#include "mainwindow/refreshcontrol.h"
#include "support/eventloopdialogs.h"
#include "support/testproject.h"

#include <QPushButton>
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
        project.state().projectPath.clear();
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
        project.state().refreshInterval = 1000;
        window->resumeRefresh();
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
    QVERIFY(!running.project.state().boardBusy);

    // The board taking the focus back does not start the timer again ...
    running.window->resumeRefresh();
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
    // "Warn if No Cards" on an empty board and "Remind me": every timed
    // reload shows "There are No KivCards for this date".
    running.project.db().exec(
        QStringLiteral("UPDATE tblOrg SET Warn_NoCards = 1, Use_Date = 1 WHERE Org_Id = (SELECT min(Org_Id) FROM tblOrg)"));
    running.project.settings().setUser(QStringLiteral("tester"), QStringLiteral("reminder"), QStringLiteral("Y"));
    QVERIFY(running.start());
    QVERIFY(running.project.state().warnNoCards);
    QVERIFY(running.project.state().remindMe);

    QTest::qWait(4500);

    const int boxes = running.boxesEndingWith(QStringLiteral("There are No KivCards for this date"));
    QVERIFY2(boxes >= 1, "the timed refresh did not run");
    QVERIFY2(boxes <= 2, qPrintable(QStringLiteral("%1 boxes in 4.5 s").arg(boxes)));
    QCOMPARE(running.dialogs.maxDepth, 1);
    QVERIFY(running.window->refreshTimer().isActive());
}

QTEST_MAIN(TestRefreshOverlap)
#include "tst_refreshoverlap.moc"
