// The day's backup copy and compaction away from the window's thread: once a
// day, by one program only however many open the project at once, without
// holding up another user's save while the copy is made, only when a
// compaction wins room back, and leaving nothing half-written when stopped.
#include "support/testmain.h"
#include "store/dailybackup.h"
#include "store/dailyhousekeeping.h"

#include "store/projectdatabase.h"
#include "store/projectfiles.h"
#include "support/largeproject.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <thread>

namespace {

// 3 March 2008 was a Monday.
const QDate Monday(2008, 3, 3);

// A generated project of several copy slices, with or without a third of
// its cards deleted (free pages enough to be worth compacting).
class BigProject {
public:
    explicit BigProject(bool withFreePages = false)
    {
        LargeProject::generate(path(), Monday);
        if (withFreePages)
            LargeProject::deleteFirstThird(path());
    }

    QString path() const { return m_dir.filePath(QStringLiteral("Works.mdb")); }
    QString folder() const { return m_dir.path(); }
    QString backupFolder() const { return m_dir.filePath(BackupPlan::FolderName); }
    QString copyFor(const QDate &day) const
    {
        return QDir(backupFolder()).filePath(BackupPlan::backupFileName(path(), day));
    }
    // Everything in the backup folder, hidden files and leftovers included.
    QStringList backupFolderEntries() const
    {
        return QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    qint64 cards(const QString &file) const
    {
        ProjectDatabase db(file);
        return db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toLongLong();
    }

private:
    QTemporaryDir m_dir;
};

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

using LargeProject::integrityOk;

}  // namespace

class TestDailyHousekeeping : public QObject {
    Q_OBJECT
private slots:
    void compactionWorthItFromATenthFree_data();
    void compactionWorthItFromATenthFree();
    void firstRunOfTheDayCopiesAndCompacts_data();
    void firstRunOfTheDayCopiesAndCompacts();
    void anotherProgramAtItLeavesTheDayToIt();
    void twoProgramsAtOnceMakeOneCopyAndOneCompaction();
    void anotherUsersSaveGoesThroughWhileCopying();
    void stoppedCopyLeavesNothingBehind();
    void stoppedCompactionLeavesTheProjectAsItWas();
    void runnerTellsItsStepsAndStopsWhenDestroyed();
};

void TestDailyHousekeeping::compactionWorthItFromATenthFree_data()
{
    QTest::addColumn<qint64>("freePages");
    QTest::addColumn<qint64>("pages");
    QTest::addColumn<bool>("worth");
    QTest::newRow("nothing free") << qint64(0) << qint64(1000) << false;
    QTest::newRow("just under a tenth") << qint64(99) << qint64(1000) << false;
    QTest::newRow("a tenth") << qint64(100) << qint64(1000) << true;
    QTest::newRow("half") << qint64(500) << qint64(1000) << true;
    QTest::newRow("large file, just under") << qint64(5399999) << qint64(54000000) << false;
    QTest::newRow("large file, a tenth") << qint64(5400000) << qint64(54000000) << true;
    QTest::newRow("empty file") << qint64(0) << qint64(0) << false;
}

void TestDailyHousekeeping::compactionWorthItFromATenthFree()
{
    QFETCH(qint64, freePages);
    QFETCH(qint64, pages);
    QFETCH(bool, worth);
    QCOMPARE(DailyBackup::worthCompacting(freePages, pages), worth);
}

void TestDailyHousekeeping::firstRunOfTheDayCopiesAndCompacts_data()
{
    QTest::addColumn<bool>("withFreePages");
    QTest::newRow("a third of the cards deleted: compacted") << true;
    QTest::newRow("nothing free: not compacted") << false;
}

void TestDailyHousekeeping::firstRunOfTheDayCopiesAndCompacts()
{
    QFETCH(bool, withFreePages);
    const BigProject project(withFreePages);
    const qint64 cards = project.cards(project.path());
    const qint64 sizeBefore = QFileInfo(project.path()).size();
    const QByteArray hashBefore = fileHash(project.path());

    QList<DailyHousekeeping::Step> steps;
    DailyHousekeeping first(project.path(), Monday);
    first.setProgress([&](DailyHousekeeping::Step step) { steps << step; });
    const DailyHousekeeping::Outcome outcome = first.run();
    QVERIFY(!outcome.error);
    QVERIFY(outcome.copied);
    QCOMPARE(outcome.compacted, withFreePages);
    QVERIFY(!outcome.heldElsewhere && !outcome.stopped);
    // The copy went in slices, each told, then the compaction when due.
    QVERIFY(steps.count(DailyHousekeeping::Step::Copying) >= 3);
    QCOMPARE(steps.count(DailyHousekeeping::Step::Compacting), withFreePages ? 1 : 0);

    // One whole copy under the day's name, with every card; nothing else
    // left in the folder (no private copy, no lock).
    QCOMPARE(project.backupFolderEntries(), QStringList{QFileInfo(project.copyFor(Monday)).fileName()});
    QVERIFY(integrityOk(project.copyFor(Monday)));
    QCOMPARE(project.cards(project.copyFor(Monday)), cards);
    QCOMPARE(project.cards(project.path()), cards);
    if (withFreePages)
        QVERIFY(QFileInfo(project.path()).size() < sizeBefore * 9 / 10);
    else
        QCOMPARE(fileHash(project.path()), hashBefore);

    // The second program of the day finds the copy: nothing more.
    const QByteArray afterFirst = fileHash(project.path());
    const DailyHousekeeping::Outcome second = DailyHousekeeping(project.path(), Monday).run();
    QVERIFY(!second.copied && !second.compacted && !second.heldElsewhere && !second.error);
    QCOMPARE(fileHash(project.path()), afterFirst);
    QCOMPARE(project.backupFolderEntries().size(), 1);
}

// Another program (its lock held, here by another lock object of this
// process) is making the day's copy: this one leaves it alone, and takes it
// up once the other has given up without a copy.
void TestDailyHousekeeping::anotherProgramAtItLeavesTheDayToIt()
{
    const BigProject project(true);
    QVERIFY(QDir().mkpath(project.backupFolder()));
    auto theirs = std::make_unique<QLockFile>(DailyHousekeeping::lockPath(project.path()));
    QVERIFY(theirs->tryLock(0));

    const DailyHousekeeping::Outcome mine = DailyHousekeeping(project.path(), Monday).run();
    QVERIFY(mine.heldElsewhere);
    QVERIFY(!mine.copied && !mine.compacted && !mine.error);
    QVERIFY(!QFileInfo::exists(project.copyFor(Monday)));

    theirs.reset();
    const DailyHousekeeping::Outcome later = DailyHousekeeping(project.path(), Monday).run();
    QVERIFY(later.copied && later.compacted);
    QCOMPARE(project.backupFolderEntries(), QStringList{QFileInfo(project.copyFor(Monday)).fileName()});
}

// Two programs opening the project on each of several new days, started
// together on two threads with a connection each: every day there is one
// copy, made by one of them, and at most that one compacts.
void TestDailyHousekeeping::twoProgramsAtOnceMakeOneCopyAndOneCompaction()
{
    const BigProject project(true);
    for (int day = 0; day < 4; ++day) {
        const QDate today = Monday.addDays(day);
        DailyHousekeeping alice(project.path(), today);
        DailyHousekeeping bob(project.path(), today);
        DailyHousekeeping::Outcome aliceDid, bobDid;
        std::thread aliceThread([&] { aliceDid = alice.run(); });
        std::thread bobThread([&] { bobDid = bob.run(); });
        aliceThread.join();
        bobThread.join();
        QVERIFY(!aliceDid.error && !bobDid.error);
        QCOMPARE(int(aliceDid.copied) + int(bobDid.copied), 1);
        QVERIFY(!(aliceDid.compacted && bobDid.compacted));
        QVERIFY(aliceDid.copied || !aliceDid.compacted);
        QVERIFY(bobDid.copied || !bobDid.compacted);
        QVERIFY2(integrityOk(project.copyFor(today)), qPrintable(today.toString()));
    }
    // A copy a day, and nothing else left in the folder.
    QCOMPARE(project.backupFolderEntries().size(), 4);

    // One program already copying when the other looks: deterministic.
    const QDate friday = Monday.addDays(4);
    DailyHousekeeping first(project.path(), friday);
    DailyHousekeeping::Outcome secondDid;
    bool asked = false;
    first.setProgress([&](DailyHousekeeping::Step) {
        if (!asked) {
            asked = true;
            secondDid = DailyHousekeeping(project.path(), friday).run();
        }
    });
    const DailyHousekeeping::Outcome firstDid = first.run();
    QVERIFY(firstDid.copied);
    QVERIFY(secondDid.heldElsewhere && !secondDid.copied && !secondDid.compacted);
    QCOMPARE(project.backupFolderEntries().size(), 5);
}

// While the copy is made, another user saves a card on a connection that
// will not wait at all for a lock: the save goes through at once, and the
// copy, started again after it, holds it.
void TestDailyHousekeeping::anotherUsersSaveGoesThroughWhileCopying()
{
    const BigProject project;
    ProjectDatabase other(project.path());
    other.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    const qint64 ref = other.scalar(QStringLiteral("SELECT max(Kiv_Ref) FROM tblKivCards")).toLongLong();

    int slices = 0;
    std::optional<KivError> saveError;
    DailyHousekeeping housekeeping(project.path(), Monday);
    housekeeping.setProgress([&](DailyHousekeeping::Step step) {
        if (step != DailyHousekeeping::Step::Copying || ++slices != 2)
            return;
        // The copy is under way: a slice is done, more are to come.
        try {
            Transaction save(other);
            other.exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'Saved meanwhile' WHERE Kiv_Ref = ?"), {ref});
            save.commit();
        } catch (const KivError &error) {
            saveError = error;
        }
    });
    const DailyHousekeeping::Outcome outcome = housekeeping.run();
    QVERIFY2(!saveError, saveError ? qPrintable(saveError->description()) : "");
    QVERIFY(outcome.copied);
    QVERIFY(slices > 3);
    ProjectDatabase copy(project.copyFor(Monday));
    QCOMPARE(copy.scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString(),
             QStringLiteral("Saved meanwhile"));
    QCOMPARE(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// Stopped (the window closed) half-way through the copy: no copy, no private
// file, no lock; the next program of the day makes the copy.
void TestDailyHousekeeping::stoppedCopyLeavesNothingBehind()
{
    const BigProject project;
    DailyHousekeeping housekeeping(project.path(), Monday);
    int slices = 0;
    housekeeping.setProgress([&](DailyHousekeeping::Step) {
        if (++slices == 2)
            housekeeping.stop();
    });
    const DailyHousekeeping::Outcome outcome = housekeeping.run();
    QVERIFY(outcome.stopped);
    QVERIFY(!outcome.copied && !outcome.compacted && !outcome.error);
    QCOMPARE(project.backupFolderEntries(), QStringList());
    QVERIFY(integrityOk(project.path()));

    QVERIFY(DailyHousekeeping(project.path(), Monday).run().copied);
    QVERIFY(integrityOk(project.copyFor(Monday)));
}

// Stopped while it compacts: the compaction rolls back, the project is byte
// for byte as it was, and the copy made before it stays.
void TestDailyHousekeeping::stoppedCompactionLeavesTheProjectAsItWas()
{
    const BigProject project(true);
    const QByteArray before = fileHash(project.path());
    DailyHousekeeping housekeeping(project.path(), Monday);
    housekeeping.setProgress([&](DailyHousekeeping::Step step) {
        if (step == DailyHousekeeping::Step::Compacting)
            housekeeping.stop();
    });
    const DailyHousekeeping::Outcome outcome = housekeeping.run();
    QVERIFY(outcome.copied);
    QVERIFY(outcome.stopped);
    QVERIFY(!outcome.compacted);
    QCOMPARE(fileHash(project.path()), before);
    QVERIFY(!QFileInfo::exists(project.path() + QStringLiteral("-journal")));
    QCOMPARE(project.backupFolderEntries(), QStringList{QFileInfo(project.copyFor(Monday)).fileName()});
}

// The runner on a thread of its own: the steps and the end told on the
// thread that started it; destroyed half-way, it stops the work and leaves
// either a whole copy or none, and no private file.
void TestDailyHousekeeping::runnerTellsItsStepsAndStopsWhenDestroyed()
{
    const BigProject project(true);
    {
        HousekeepingRunner runner;
        QSignalSpy steps(&runner, &HousekeepingRunner::stepStarted);
        QSignalSpy finished(&runner, &HousekeepingRunner::finished);
        runner.start(project.path(), Monday);
        QVERIFY(runner.isRunning());
        // A second start for the same project while it runs changes nothing.
        runner.start(project.path(), Monday);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.size(), 1);
        const auto outcome = finished.first().first().value<DailyHousekeeping::Outcome>();
        QVERIFY(outcome.copied && outcome.compacted);
        QCOMPARE(steps.size(), 2);
        QCOMPARE(steps.at(0).first().value<DailyHousekeeping::Step>(), DailyHousekeeping::Step::Copying);
        QCOMPARE(steps.at(1).first().value<DailyHousekeeping::Step>(), DailyHousekeeping::Step::Compacting);
        QVERIFY(!runner.isRunning());
    }

    const QDate tuesday = Monday.addDays(1);
    {
        HousekeepingRunner runner;
        QSignalSpy steps(&runner, &HousekeepingRunner::stepStarted);
        runner.start(project.path(), tuesday);
        QVERIFY(steps.wait(60000));
    }
    const QStringList left = project.backupFolderEntries();
    QVERIFY2(left.size() <= 2, qPrintable(left.join(QLatin1Char(' '))));
    for (const QString &name : left)
        QVERIFY2(name.endsWith(QLatin1String(".mdb")), qPrintable(name));
    if (QFileInfo::exists(project.copyFor(tuesday)))
        QVERIFY(integrityOk(project.copyFor(tuesday)));
    QVERIFY(integrityOk(project.path()));
}

KIVCARDS_TEST_MAIN(TestDailyHousekeeping)
#include "tst_dailyhousekeeping.moc"
