/*
 * Tests the daily backup of a project database. Covers the Julian day number and the copy's name,
 * built from the project stem, the English weekday and the day number inside an AutoBackup folder
 * beside the project. Checks that the first makeBackup of a day writes one complete copy and
 * prunes the same weekday's copies from the previous four weeks, and that later calls that day
 * return false. Also checks the refusals (a project already inside AutoBackup, a file that is not
 * a project), that compact gives way to another connection's open write, that "file:" names stay
 * plain paths, and that the next copy clears stale leftovers of cut-short copies.
 */
#include "support/testmain.h"
#include "store/dailybackup.h"

#include "store/partialfiles.h"
#include "store/projectdatabase.h"
#include "support/testproject.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// 3 March 2008 was a Monday.
const QDate Monday(2008, 3, 3);

// Opens the file as a project and counts tblKivCards rows, so a copy that is not a whole database
// shows up here.
int cardCount(const QString &path)
{
    ProjectDatabase db(path);
    return db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt();
}

// Creates or overwrites a file with a few bytes so pruning has an existing name to find. The
// content is never read as a database, and a failed open makes QVERIFY return early, failing the
// test.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old copy");
}

// Lists file names only, sorted by name. The list is empty when AutoBackup does not exist.
QStringList backupsIn(const QString &folder)
{
    return QDir(QDir(folder).filePath(QStringLiteral("AutoBackup"))).entryList(QDir::Files, QDir::Name);
}

}  // namespace

class TestDailyBackup : public QObject {
    Q_OBJECT
private slots:
    void julianDate_data();
    void julianDate();
    void backupNameUsesEnglishWeekdayAndJulianDate();
    void firstOpenOfTheDayMakesOneSnapshotAndCompacts();
    void keepsOneCopyPerWeekday();
    void projectInsideAutoBackupIsNeverBackedUp();
    void unreadableProjectLeavesNoPartialCopy();
    void compactionGivesWayToAnotherUser();
    void uriLookingNamesAreFileNames();
    void staleLeftoversGoOnTheNextCopy();
};

// 1 January 2000 is 2451545 and 31 December 1999 is one less, so the rows also cross a year
// boundary.
void TestDailyBackup::julianDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("expected");
    QTest::newRow("1 January 2000") << QDate(2000, 1, 1) << 2451545;
    QTest::newRow("3 March 2008") << QDate(2008, 3, 3) << 2454529;
    QTest::newRow("September (sign of M - 9 is zero)") << QDate(2008, 9, 15) << 2454725;
    QTest::newRow("31 December 1999") << QDate(1999, 12, 31) << 2451544;
    QTest::newRow("leap day 2024") << QDate(2024, 2, 29) << 2460370;
}

void TestDailyBackup::julianDate()
{
    QFETCH(QDate, date);
    QFETCH(int, expected);
    QCOMPARE(::julianDate(date), expected);
    // Consecutive days are consecutive numbers, so "seven days ago" names the
    // previous week's copy.
    QCOMPARE(::julianDate(date.addDays(7)), expected + 7);
}

void TestDailyBackup::backupNameUsesEnglishWeekdayAndJulianDate()
{
    // The stem and suffix are kept and the weekday and day number are inserted between them.
    // Monday 3 March 2008 gives day 2454529.
    QCOMPARE(BackupPlan::backupFileName(QStringLiteral("/data/Works.mdb"), Monday),
             QStringLiteral("Works_Monday_2454529.mdb"));

    const BackupPlan plan = BackupPlan::forProject(QStringLiteral("/data/Works.mdb"), Monday);
    QCOMPARE(plan.folder, QStringLiteral("/data"));
    QCOMPARE(plan.backupPath, QStringLiteral("/data/AutoBackup/Works_Monday_2454529.mdb"));
    // The same weekday in each of the four previous weeks, stepping back by 7: 2454529 − 7 =
    // 2454522, then 2454515, 2454508 and 2454501. The fifth week back, 2454494, is not listed.
    QCOMPARE(plan.olderCopies,
             (QStringList{QStringLiteral("/data/AutoBackup/Works_Monday_2454522.mdb"),
                          QStringLiteral("/data/AutoBackup/Works_Monday_2454515.mdb"),
                          QStringLiteral("/data/AutoBackup/Works_Monday_2454508.mdb"),
                          QStringLiteral("/data/AutoBackup/Works_Monday_2454501.mdb")}));
    QVERIFY(!plan.insideAutoBackup);
    // A name holding "%3" is kept as it is.
    QCOMPARE(BackupPlan::backupFileName(QStringLiteral("/data/Works%3.mdb"), Monday),
             QStringLiteral("Works%3_Monday_2454529.mdb"));
    // A project opened from the AutoBackup folder is flagged, so the backup step can refuse to
    // copy a copy.
    QVERIFY(BackupPlan::forProject(QStringLiteral("/data/AutoBackup/Works_Monday_2454529.mdb"), Monday)
                .insideAutoBackup);
}

void TestDailyBackup::firstOpenOfTheDayMakesOneSnapshotAndCompacts()
{
    TestProject project;
    project.addCard({{QStringLiteral("Owning_Panel"), 1}, {QStringLiteral("Kiv3"), QStringLiteral("kept")}});
    DailyBackup backup(project.db());

    // makeBackup returns true only when it created the day's copy.
    QVERIFY(backup.makeBackup(Monday));
    const QString copy = project.filePath(QStringLiteral("AutoBackup/Works_Monday_2454529.mdb"));
    QVERIFY(QFileInfo::exists(copy));
    // The copy is a complete project database, not a half-written file.
    QCOMPARE(cardCount(copy), 1);
    QCOMPARE(backupsIn(project.folder()), QStringList{QStringLiteral("Works_Monday_2454529.mdb")});

    // Compaction after the snapshot must leave the project's one card in place.
    QVERIFY(backup.compact());
    QCOMPARE(cardCount(project.path()), 1);

    // The second open of the day finds the copy: no new backup, so no
    // compaction either.
    project.addCard({{QStringLiteral("Owning_Panel"), 2}});
    // Same date with the copy present: false. The copy still holds one card although the project
    // now holds two.
    QVERIFY(!backup.makeBackup(Monday));
    QCOMPARE(cardCount(copy), 1);
    QCOMPARE(backupsIn(project.folder()).size(), 1);
}

void TestDailyBackup::keepsOneCopyPerWeekday()
{
    TestProject project;
    const QString folder = project.filePath(QStringLiteral("AutoBackup"));
    QVERIFY(QDir().mkpath(folder));
    const auto name = [&](const QDate &date) {
        return QDir(folder).filePath(BackupPlan::backupFileName(project.path(), date));
    };
    // Weeks one to five back. Only weeks one to four fall in olderCopies, so the 35-day-old copy
    // must survive.
    for (int week = 1; week <= 5; ++week)
        touch(name(Monday.addDays(-7 * week)));
    const QString sunday = name(Monday.addDays(-1));
    // Same date as last Monday's copy but a different stem, so it does not match this project's
    // names.
    const QString otherProject = QDir(folder).filePath(BackupPlan::backupFileName(QStringLiteral("Other.mdb"),
                                                                                   Monday.addDays(-7)));
    touch(sunday);
    touch(otherProject);

    QVERIFY(DailyBackup(project.db()).makeBackup(Monday));

    QVERIFY(QFileInfo::exists(name(Monday)));
    for (int week = 1; week <= 4; ++week)
        QVERIFY2(!QFileInfo::exists(name(Monday.addDays(-7 * week))), qPrintable(QString::number(week)));
    // Only the previous four weeks are looked at; other weekdays and other
    // projects' copies stay.
    QVERIFY(QFileInfo::exists(name(Monday.addDays(-35))));
    QVERIFY(QFileInfo::exists(sunday));
    QVERIFY(QFileInfo::exists(otherProject));
}

void TestDailyBackup::projectInsideAutoBackupIsNeverBackedUp()
{
    TestProject project;
    const QString folder = project.filePath(QStringLiteral("AutoBackup"));
    QVERIFY(QDir().mkpath(folder));
    // A project named like Sunday's backup, opened as a project in its own right from inside
    // AutoBackup.
    const QString copy = QDir(folder).filePath(QStringLiteral("Works_Sunday_2454528.mdb"));
    QVERIFY(QFile::copy(project.path(), copy));

    ProjectDatabase db(copy);
    QVERIFY(!DailyBackup(db).makeBackup(Monday));
    // No nested AutoBackup folder is made inside the backup folder.
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("AutoBackup"))));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Works_Sunday_2454528.mdb")});
}

void TestDailyBackup::unreadableProjectLeavesNoPartialCopy()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Notes.mdb"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Plain text with no database header, repeated 200 times so the file is not empty.
        file.write(QByteArray("These are my notes, not a project.\n").repeated(200));
    }
    ProjectDatabase db(path);
    try {
        // Reading the text file as a database is expected to throw before makeBackup returns.
        DailyBackup(db).makeBackup(Monday);
        QFAIL("a text file was backed up");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::Unspecified);
    }
    // The failed copy leaves nothing in AutoBackup, not even a partial file.
    QVERIFY(backupsIn(dir.path()).isEmpty());
}

void TestDailyBackup::compactionGivesWayToAnotherUser()
{
    TestProject project;
    project.addCard({{QStringLiteral("Owning_Panel"), 1}, {QStringLiteral("Kiv3"), QStringLiteral("mine")}});

    // Another user in the middle of a write holds the file.
    ProjectDatabase other(project.path());
    // BEGIN IMMEDIATE makes SQLite take the write lock at once, so this connection holds an
    // unfinished write while compact runs.
    other.exec(QStringLiteral("BEGIN IMMEDIATE"));
    other.exec(QStringLiteral("INSERT INTO tblKivCards (Owning_Panel, Kiv3) VALUES (2, 'theirs')"));

    // compact returns false rather than waiting out or breaking the other write.
    QVERIFY(!DailyBackup(project.db()).compact());

    other.exec(QStringLiteral("COMMIT"));
    // The project is whole and usable by both.
    QCOMPARE(cardCount(project.path()), 2);
    QCOMPARE(project.db().scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Owning_Panel = 1")).toString(),
             QStringLiteral("mine"));
    QCOMPARE(project.db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// A project called "file:Works.mdb" (a relative name) beside "Works.mdb":
// opening, backing up and compacting it never reach the other file.
void TestDailyBackup::uriLookingNamesAreFileNames()
{
    TestProject project;
    // The connection is closed first so the bytes read are the file as saved, the baseline for the
    // check at the end.
    const QString neighbour = project.path();  // Works.mdb
    const QByteArray neighbourBytes = [&] {
        project.db().close();
        QFile file(neighbour);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QString oldFolder = QDir::currentPath();
    // The relative name below then resolves in the project folder, beside Works.mdb.
    QVERIFY(QDir::setCurrent(project.folder()));
    QVERIFY(QFile::copy(neighbour, QStringLiteral("file:Works.mdb")));

    // Under SQLite's URI rules this name could open Works.mdb. The test expects the literal file
    // named "file:Works.mdb".
    ProjectDatabase db(QStringLiteral("file:Works.mdb"));
    // This change marks the "file:" project so it can be told apart from its neighbour afterwards.
    db.exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'Mine' WHERE Panel = 1"));
    DailyBackup backup(db);
    const QDate monday(2008, 3, 3);
    QVERIFY(backup.makeBackup(monday));
    QVERIFY(backup.compact());
    db.close();
    // The checks after this use absolute paths built from the project folder.
    QDir::setCurrent(oldFolder);

    // The colon stays part of the stem in the backup name.
    QVERIFY(QFileInfo::exists(project.filePath(QStringLiteral("AutoBackup/file:Works_Monday_2454529.mdb"))));
    QVERIFY(!QFileInfo::exists(project.filePath(QStringLiteral("AutoBackup/Works_Monday_2454529.mdb"))));
    QFile after(neighbour);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // Identical bytes show that neither the copy nor the compaction wrote to Works.mdb.
    QCOMPARE(after.readAll(), neighbourBytes);
    ProjectDatabase mine(project.filePath(QStringLiteral("file:Works.mdb")));
    QCOMPARE(mine.scalar(QStringLiteral("SELECT Display_name FROM tblPanel WHERE Panel = 1")).toString(),
             QStringLiteral("Mine"));
}

namespace {

// The id of a process that has ended.
qint64 endedProcess()
{
    // The pid is read while "true" runs and returned after it has exited, so it names an ended
    // process on this host.
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

// The time is set after the flush so that buffered data written later cannot move the modification
// time again.
void makeFile(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("partial");
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

}  // namespace

// A copy cut short leaves its partial file and journal; the next copy into
// that folder removes this program's stale ones (older than an hour, or of an
// ended process on this host) and nothing else.
void TestDailyBackup::staleLeftoversGoOnTheNextCopy()
{
    TestProject project;
    const QString backups = project.filePath(QStringLiteral("AutoBackup"));
    QVERIFY(QDir().mkpath(backups));
    // This program's name for a partial copy, with the process id changed.
    const QString ours = QFileInfo(PartialFiles::nameBeside(QDir(backups).filePath(QStringLiteral("Works_Sunday_1.mdb"))))
                             .fileName();
    // Captures the pid and the hex tail before ".partial". withPid swaps only the pid and keeps
    // the tail through \2.
    static const QRegularExpression pidPart(QStringLiteral("-(\\d+)-([0-9a-f]+)\\.partial$"));
    QVERIFY(pidPart.match(ours).hasMatch());
    const auto withPid = [&](qint64 pid) {
        return QString(ours).replace(pidPart, QStringLiteral("-%1-\\2.partial").arg(pid));
    };
    const auto onHost = [&](const QString &host) {
        // Swaps the host segment after ".kivcards-" to make names that look as if another machine
        // wrote them.
        static const QRegularExpression hostPart(QStringLiteral("\\.kivcards-[A-Za-z0-9_]+-"));
        return QString(ours).replace(hostPart, QStringLiteral(".kivcards-%1-").arg(host));
    };
    const QDateTime now = QDateTime::currentDateTime();
    const QString ended = withPid(endedProcess());
    const QString running = withPid(QCoreApplication::applicationPid());
    const QString otherHost = onHost(QStringLiteral("elsewhere"));
    const QString otherHostOld = onHost(QStringLiteral("faraway"));
    // Each row gives a name, its modification time and whether the copy must leave it. The ended
    // pid goes even when fresh. The running pid stays, but the same name with a "0" added to its
    // hex tail (chopped(8) drops ".partial") is two hours old and goes. The other host's files go
    // by age alone: 600 s stays, while 3700 s is past the hour. notes.partial stays at three days.
    const struct {
        QString name;
        QDateTime modified;
        bool stays;
    } files[] = {{ended, now, false},
                 {ended + QStringLiteral("-journal"), now, false},
                 {running, now, true},
                 {running + QStringLiteral("-journal"), now.addSecs(-60), true},
                 {running.chopped(8) + QStringLiteral("0.partial"), now.addSecs(-2 * 3600), false},
                 {otherHost, now.addSecs(-600), true},
                 {otherHostOld, now.addSecs(-3700), false},
                 {QStringLiteral("Works_Sunday_1.mdb.0123456789ab.partial"), now.addSecs(-600), true},
                 {QStringLiteral("Works_Sunday_2.mdb.0123456789ab.partial-journal"), now.addDays(-3), false},
                 {QStringLiteral("notes.partial"), now.addDays(-3), true}};
    // Today's copy is expected too, since makeBackup creates it in the same folder.
    QStringList staying{QStringLiteral("Works_Monday_2454529.mdb")};
    for (const auto &file : files) {
        makeFile(QDir(backups).filePath(file.name), file.modified);
        if (file.stays)
            staying << file.name;
    }

    QVERIFY(DailyBackup(project.db()).makeBackup(Monday));
    staying.sort();
    // Both lists are sorted by name, so an exact comparison proves nothing else was removed or
    // left.
    QCOMPARE(QDir(backups).entryList(QDir::Files, QDir::Name), staying);
}

KIVCARDS_TEST_MAIN(TestDailyBackup)
#include "tst_dailybackup.moc"
