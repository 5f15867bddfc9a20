// The day's backup copy and compaction on the real main window: started once
// the board is drawn, told by a quiet line in the status bar that goes when
// they end, the timed refresh held off while the project is compacted, and a
// window closed half-way leaving no half-written copy behind.
#include "support/testmain.h"
#include "mainwindow/mainwindow.h"

#include "board/boardview.h"
#include "mainwindow/boardwindow.h"
#include "mainwindow/housekeepingstatus.h"
#include "mainwindow/refreshcontrol.h"
#include "store/dailybackup.h"
#include "store/projectdatabase.h"
#include "support/largeproject.h"
#include "support/testproject.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <memory>

namespace {

// The tester's most recent project opened in a main window that has not
// started yet; the status bar's messages recorded from the start.
struct Harness {
    TestProject project;
    std::unique_ptr<MainWindow> window;
    QStringList statusLines;

    explicit Harness(const QString &projectPath = {})
    {
        project.session().projectPath.clear();
        project.makeMostRecentForTester();
        if (!projectPath.isEmpty())
            project.settings().setProgram(QStringLiteral("A"), projectPath);
        window = std::make_unique<MainWindow>(project.context(), MainWindowOptions{testerSignsOn, {}});
        QObject::connect(window->statusBar(), &QStatusBar::messageChanged,
                         [this](const QString &text) { statusLines << text; });
    }

    HousekeepingRunner &runner() { return window->housekeeping().runner(); }
    QString todaysCopy(const QString &path) const
    {
        return QDir(QFileInfo(path).absolutePath())
            .filePath(BackupPlan::FolderName + QLatin1Char('/') + BackupPlan::backupFileName(path, QDate::currentDate()));
    }
    QStringList backupFolder(const QString &path) const
    {
        return QDir(QFileInfo(path).absolutePath() + QLatin1Char('/') + BackupPlan::FolderName)
            .entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

// A project of several copy slices in a folder of its own.
QString generatedProject(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("Large.mdb"));
    LargeProject::generate(path);
    return path;
}

using LargeProject::integrityOk;

}  // namespace

class TestHousekeepingStatus : public QObject {
    Q_OBJECT
private slots:
    void copyFollowsTheDrawnBoard();
    void compactionHoldsTheTimedRefreshOff();
    void closingWhileCopyingLeavesNoHalfWrittenCopy();
};

void TestHousekeepingStatus::copyFollowsTheDrawnBoard()
{
    Harness harness;
    harness.project.addCard({{"Owning_Panel", 2}, {"Kiv3", "Smith"},
                             {"Kiv_Start", QDate::currentDate().toString(Qt::ISODate)},
                             {"Kiv_End", QDate::currentDate().toString(Qt::ISODate)}});
    bool boardDrawnFirst = false;
    QObject::connect(&harness.runner(), &HousekeepingRunner::stepStarted, [&] {
        BoardView *view = harness.window->board().view();
        boardDrawnFirst = view && harness.project.document().placement.cardRefs.size() == 1;
    });
    QSignalSpy finished(&harness.runner(), &HousekeepingRunner::finished);
    QVERIFY(harness.window->start(QString()));
    QVERIFY(finished.wait(30000));

    QVERIFY(boardDrawnFirst);
    QCOMPARE(harness.statusLines, (QStringList{HousekeepingStatus::CopyingText, QString()}));
    QVERIFY(harness.window->statusBar()->currentMessage().isEmpty());
    QVERIFY(QFileInfo::exists(harness.todaysCopy(harness.project.path())));
    QVERIFY(harness.project.dialogs.messages.isEmpty());

    // Loaded again the same day (a settings change, a reopen): nothing more.
    harness.window->reloadBoard();
    QVERIFY(finished.wait(30000));
    const auto again = finished.last().first().value<DailyHousekeeping::Outcome>();
    QVERIFY(!again.copied && !again.compacted && !again.heldElsewhere && !again.error);
    QCOMPARE(harness.statusLines.size(), 2);
    QCOMPARE(harness.backupFolder(harness.project.path()).size(), 1);
}

void TestHousekeepingStatus::compactionHoldsTheTimedRefreshOff()
{
    QTemporaryDir dir;
    const QString path = generatedProject(dir);
    LargeProject::deleteFirstThird(path);
    Harness harness(path);
    std::optional<bool> pausedWhileCompacting;
    QObject::connect(&harness.runner(), &HousekeepingRunner::stepStarted, [&](DailyHousekeeping::Step step) {
        if (step == DailyHousekeeping::Step::Compacting)
            pausedWhileCompacting = harness.window->refreshControl().isPaused();
    });
    QSignalSpy finished(&harness.runner(), &HousekeepingRunner::finished);
    QVERIFY(harness.window->start(QString()));
    const bool pausedBefore = harness.window->refreshControl().isPaused();
    QVERIFY(finished.wait(60000));

    QCOMPARE(pausedWhileCompacting, std::optional<bool>(true));
    QCOMPARE(harness.window->refreshControl().isPaused(), pausedBefore);
    QCOMPARE(harness.statusLines,
             (QStringList{HousekeepingStatus::CopyingText, HousekeepingStatus::CompactingText, QString()}));
    // Every free page won back.
    QCOMPARE(ProjectDatabase(path).scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
    QVERIFY(integrityOk(path));
    QVERIFY(integrityOk(harness.todaysCopy(path)));
}

void TestHousekeepingStatus::closingWhileCopyingLeavesNoHalfWrittenCopy()
{
    QTemporaryDir dir;
    const QString path = generatedProject(dir);
    Harness harness(path);
    QSignalSpy steps(&harness.runner(), &HousekeepingRunner::stepStarted);
    QVERIFY(harness.window->start(QString()));
    QVERIFY(steps.wait(30000));
    harness.window->close();
    harness.window.reset();

    // A whole copy or none, and nothing else: no private file, no lock.
    const QStringList left = harness.backupFolder(path);
    QVERIFY2(left.isEmpty() || left == QStringList{QFileInfo(harness.todaysCopy(path)).fileName()},
             qPrintable(left.join(QLatin1Char(' '))));
    if (!left.isEmpty())
        QVERIFY(integrityOk(harness.todaysCopy(path)));
    QVERIFY(integrityOk(path));
    QVERIFY(harness.project.dialogs.messages.isEmpty());
}

KIVCARDS_TEST_MAIN(TestHousekeepingStatus)
#include "tst_housekeepingstatus.moc"
