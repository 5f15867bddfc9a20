// The word index of a project that lacks it is built in the background after
// the board is shown: progress in the status bar, a Stop that leaves a build
// the next one goes on with, and no window of its own.
#include "support/testmain.h"
#include "mainwindow/indexbuildstatus.h"
#include "store/fulltextindex.h"
#include "store/indexbuildjob.h"
#include "store/projectdatabase.h"
#include "support/testproject.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

namespace {

void addCards(ProjectDatabase &db, int count)
{
    db.exec(QStringLiteral("INSERT INTO tblKivCards (Owning_Panel, Kiv_Start, Kiv3)"
                           " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                           " SELECT 1 + i % 4, '2030-06-12', 'Boiler ' || i FROM n"),
            {count});
}

IndexBuild::Outcome outcomeOf(const QSignalSpy &finished)
{
    return finished.last().at(0).value<IndexBuild::Outcome>();
}

// A project of so many cards without its index, and a main window whose
// status bar shows the build's line; the build is started.
struct Build {
    explicit Build(int cards)
    {
        FullTextIndex::drop(project.db());
        addCards(project.db(), cards);
        project.db().close();
        frame.show();
        status = new IndexBuildStatus(job, *frame.statusBar());
        job.start(project.path());
    }

    TestProject project;
    QMainWindow frame;
    IndexBuildJob job;
    IndexBuildStatus *status = nullptr;
    QSignalSpy progressed{&job, &IndexBuildJob::progressed};
    QSignalSpy finished{&job, &IndexBuildJob::finished};
};

}  // namespace

class TestIndexBuild : public QObject {
    Q_OBJECT
private slots:
    void buildsInTheBackgroundWithProgressInTheStatusBar();
    void stopLeavesABuildTheNextOneGoesOnWith();
};

void TestIndexBuild::buildsInTheBackgroundWithProgressInTheStatusBar()
{
    Build build(30);
    TestProject &project = build.project;
    QSignalSpy &progressed = build.progressed;
    QSignalSpy &finished = build.finished;
    QVERIFY(finished.wait(20000));
    QCOMPARE(outcomeOf(finished), IndexBuild::Outcome::Built);
    QVERIFY(!progressed.isEmpty());
    QCOMPARE(progressed.last().at(0).toLongLong(), 30);
    QCOMPARE(progressed.last().at(1).toLongLong(), 30);
    QVERIFY(FullTextIndex::isPresent(project.db()));
    // The line went again when the build ended, and no window came.
    QVERIFY(!build.status->isVisible());
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
    QCOMPARE(IndexBuildStatus::progressText(1200, 30000),
             QStringLiteral("Indexing the words of the KivCards for Find: %1 of %2 ...")
                 .arg(QLocale().toString(1200), QLocale().toString(30000)));
}

void TestIndexBuild::stopLeavesABuildTheNextOneGoesOnWith()
{
    const int cards = 150000;
    Build build(cards);
    TestProject &project = build.project;
    QMainWindow &frame = build.frame;
    IndexBuildJob &job = build.job;
    IndexBuildStatus *status = build.status;
    QSignalSpy &progressed = build.progressed;
    QSignalSpy &finished = build.finished;
    // Stopped once some cards are in: a build stopped before its first step
    // has made nothing yet.
    QTRY_VERIFY_WITH_TIMEOUT(!progressed.isEmpty() && progressed.last().at(0).toLongLong() > 0, 20000);
    QVERIFY(status->isVisible());
    QCOMPARE(status->findChild<QLabel *>(QStringLiteral("lblIndexBuild"))->text(),
             IndexBuildStatus::progressText(progressed.last().at(0).toLongLong(), cards));
    status->findChild<QToolButton *>(QStringLiteral("cmdStopIndexBuild"))->click();
    QVERIFY(finished.wait(20000));
    QCOMPARE(outcomeOf(finished), IndexBuild::Outcome::Stopped);
    QCOMPARE(frame.statusBar()->currentMessage(), IndexBuildStatus::StoppedText);
    QCOMPARE(FullTextIndex::state(project.db()), FullTextIndex::State::Building);

    // Meanwhile a save goes through, and the next build finishes the index.
    project.db().exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'Gutter' WHERE Kiv_Ref = 149999"));
    project.db().close();
    job.start(project.path());
    QVERIFY(finished.wait(60000));
    QCOMPARE(outcomeOf(finished), IndexBuild::Outcome::Built);
    QVERIFY(FullTextIndex::isPresent(project.db()));
    project.db().exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1)").arg(FullTextIndex::TableName));
}

KIVCARDS_TEST_MAIN(TestIndexBuild)
#include "tst_indexbuild.moc"
