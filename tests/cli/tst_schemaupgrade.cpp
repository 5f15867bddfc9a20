// Project files that know their version: files of every earlier version are
// brought to today's shape on opening (a copy of them taken first), a newer
// file is only read, an upgrade is never made twice, and a killed upgrade
// leaves the file at one version or the other.
#include "support/testmain.h"
#include "mainwindow/boardwindow.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "store/schemaupgrade.h"
#include "store/schemaversion.h"
#include "support/clirunner.h"
#include "support/olderproject.h"
#include "support/testproject.h"

#include <QCryptographicHash>
#include <QMainWindow>
#include <QProcess>
#include <QThread>
#include <QtTest>

namespace {

// A fixed board day, so the cards' dates and every board --date agree on each run.
const QDate Day(2031, 5, 12);

// SHA-256 of the whole file, or an empty array if it cannot be opened.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The same cards, in the same order, for an older file and a new one.
void addCards(ProjectDatabase &db, int extra = 0)
{
    const QStringList texts{QStringLiteral("Boiler service"), QStringLiteral("Déjà vu at Zürich"),
                            QStringLiteral("50% \"quoted\" it's"), QStringLiteral("Gutter clearance"),
                            QStringLiteral("Boiler repair")};
    // One transaction for all the cards, so even 40,000 extra go in with a single commit.
    Transaction transaction(db);
    // With extra 0 there are five cards; extra adds more, cycling through the texts. Card i goes
    // on panel 1 + i % 4, dated Day plus i % 3 days, with a memo only for odd i, so even cards
    // have a Null memo.
    for (int i = 0; i < texts.size() + extra; ++i)
        db.exec(QStringLiteral("INSERT INTO tblKivCards (Owning_Panel, Kiv_Start, Kiv3, Kiv4, Kiv_memo) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {1 + i % 4, Day.addDays(i % 3).toString(Qt::ISODate), texts.at(i % texts.size()),
                 QStringLiteral("Client %1").arg(i), i % 2 ? QStringLiteral("memo %1").arg(i) : QVariant()});
    transaction.commit();
}

// The objects of a file, each with what defines it: the columns of a table
// (a column added later is written into the table's SQL otherwise), the SQL
// of anything else.
QStringList schemaObjects(ProjectDatabase &db)
{
    QStringList objects;
    // Rows come sorted by type, then name, so two files with the same objects give equal lists
    // whatever order the objects were made in. coalesce turns a Null sql into an empty text.
    QSqlQuery query = db.exec(QStringLiteral("SELECT type, name, coalesce(sql, '') FROM sqlite_master ORDER BY type, name"));
    while (query.next()) {
        const QString type = query.value(0).toString();
        const QString name = query.value(1).toString();
        const QString definition = type == QStringLiteral("table") && !query.value(2).toString().contains(QStringLiteral("VIRTUAL"))
                                       ? db.columns(name).join(QLatin1Char(','))
                                       : query.value(2).toString();
        objects << type + QLatin1Char(' ') + name + QLatin1String(": ") + definition;
    }
    return objects;
}

QString integrity(ProjectDatabase &db)
{
    return db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
}

// SQLite's own check that the word index agrees with the cards.
void checkIndexAgrees(ProjectDatabase &db)
{
    // Inserting the 'integrity-check' command into the full-text table makes it compare its index
    // with its content and report a mismatch as an error from this insert.
    db.exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1)").arg(FullTextIndex::TableName));
}

int versionOfFile(const QString &path)
{
    ProjectDatabase db(path);
    // Set read-only before the version is read, so a copy or a freshly killed file is looked at
    // without being written.
    db.setReadOnly(true);
    return SchemaVersion::of(db);
}

}  // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT
private slots:
    void accessFollowsVersionAndRights_data();
    void accessFollowsVersionAndRights();
    void everyEarlierVersionIsReadFromItsShape();
    void olderFileOpensUpgradedAndWorksAsANewOne_data();
    void olderFileOpensUpgradedAndWorksAsANewOne();
    void newerFileIsOnlyRead();
    void readOnlyUserReadsAnOlderFileAsItIs();
    void commandsThatOnlyReadLeaveAnOlderFileAlone();
    void twoUsersOpeningAtOnceMakeOneUpgrade();
    void killedUpgradeLeavesOneVersionOrTheOther();

private:
    CliRunner m_cli;
};

void TestSchemaUpgrade::accessFollowsVersionAndRights_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<SchemaAccess>("access");
    const int program = SchemaVersion::Program;
    QTest::newRow("current") << program << true << SchemaAccess::AsItIs;
    QTest::newRow("current, read-only") << program << false << SchemaAccess::AsItIs;
    QTest::newRow("older") << 1 << true << SchemaAccess::Upgrade;
    QTest::newRow("older, read-only") << 1 << false << SchemaAccess::ReadOnlyOlder;
    // A file older than OldestReadable, opened by a user who may not write, can neither be read as
    // it is nor be upgraded by that user.
    QTest::newRow("older than readable, read-only") << SchemaVersion::OldestReadable - 1 << false
                                                   << SchemaAccess::NeedsUpgradeFirst;
    // A newer version is read-only whether or not the user may write.
    QTest::newRow("newer") << program + 1 << true << SchemaAccess::ReadOnlyNewer;
    QTest::newRow("newer, read-only") << program + 5 << false << SchemaAccess::ReadOnlyNewer;
}

void TestSchemaUpgrade::accessFollowsVersionAndRights()
{
    QFETCH(int, version);
    QFETCH(bool, writable);
    QFETCH(SchemaAccess, access);
    QCOMPARE(SchemaUpgrade::access(version, writable), access);
}

void TestSchemaUpgrade::everyEarlierVersionIsReadFromItsShape()
{
    // Every file of an earlier version says 1; its shape tells the version.
    QTemporaryDir dir;
    // stamped reads 1 for every earlier version, so SchemaVersion::of must tell the version from
    // the tables' shape.
    for (int version = 1; version < SchemaVersion::Program; ++version) {
        const QString path = dir.filePath(QStringLiteral("v%1.mdb").arg(version));
        OlderProject::make(path, version);
        ProjectDatabase db(path);
        QCOMPARE(SchemaVersion::stamped(db), 1);
        QCOMPARE(SchemaVersion::of(db), version);
    }
    // A project made new is stamped with today's version and has its shape.
    TestProject project;
    QCOMPARE(SchemaVersion::stamped(project.db()), SchemaVersion::Program);
    QCOMPARE(SchemaVersion::fromShape(project.db()), SchemaVersion::Program);
    // A new project has the word index from the start.
    QVERIFY(FullTextIndex::isPresent(project.db()));
}

void TestSchemaUpgrade::olderFileOpensUpgradedAndWorksAsANewOne_data()
{
    QTest::addColumn<int>("version");
    for (int version = 1; version < SchemaVersion::Program; ++version)
        QTest::addRow("version %d", version) << version;
}

void TestSchemaUpgrade::olderFileOpensUpgradedAndWorksAsANewOne()
{
    QFETCH(int, version);
    TestProject made;  // a project made new, with the same cards
    addCards(made.db());

    TestProject older;
    testerSignsOn(older.context());
    // The database is closed first so its file can be removed and remade at the row's version
    // under the same path, keeping the project's context and its signed-on tester.
    older.db().close();
    QFile::remove(older.path());
    OlderProject::make(older.path(), version);
    {
        // Plain handles in scopes, so each is closed before the next step opens the file.
        ProjectDatabase plain(older.path());
        addCards(plain);
    }
    QStringList shapeBefore;
    {
        ProjectDatabase plain(older.path());
        shapeBefore = schemaObjects(plain);
    }

    // Opening as the board does upgrades a writable older file without any notice and leaves it
    // writable.
    const BoardLoadSequence::Result opened = BoardLoadSequence(older.context()).openProject(Day);
    QVERIFY(!opened.readOnly);
    QVERIFY(opened.schemaNotice.isEmpty());
    ProjectDatabase &db = older.db();
    QCOMPARE(SchemaVersion::stamped(db), SchemaVersion::Program);
    QCOMPARE(integrity(db), QStringLiteral("ok"));

    // The copy beside it is the file as it was.
    const QString copy = SchemaUpgrade::copyPathFor(older.path(), SchemaVersion::Program);
    // The copy sits beside the file as BASE.before-vN.mdb, where N is the program's version. For
    // example, Project.mdb at version 8 gives Project.before-v8.mdb.
    QCOMPARE(QFileInfo(copy).fileName(), QFileInfo(older.path()).completeBaseName() + QStringLiteral(".before-v%1.mdb").arg(SchemaVersion::Program));
    QCOMPARE(versionOfFile(copy), version);
    {
        ProjectDatabase copied(copy);
        copied.setReadOnly(true);
        QCOMPARE(schemaObjects(copied), shapeBefore);
        // Five cards, the ones addCards wrote with no extra.
        QCOMPARE(copied.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 5);
        QCOMPARE(integrity(copied), QStringLiteral("ok"));
    }

    // The word index is built after the opening, in steps.
    const IndexBuild build = FullTextIndex::ensure(db);
    // Built means this call made the index, Present that it was already there; either outcome
    // passes.
    QVERIFY2(build.outcome == IndexBuild::Outcome::Built || build.outcome == IndexBuild::Outcome::Present,
             qPrintable(build.reason));
    QVERIFY(FullTextIndex::isPresent(db));
    QVERIFY(FullTextIndex::hasCurrentTriggers(db));
    checkIndexAgrees(db);

    // Today's shape, object for object.
    QCOMPARE(schemaObjects(db), schemaObjects(made.db()));

    // A save: the same change marker and the same find on both.
    for (TestProject *project : {&made, &older}) {
        ProjectDatabase &each = project->db();
        CardWriter writer(each, CardHistory::Kind::Update);
        // update returns 1 for the one card changed, and card 2's Row_Version then reads 1 on both
        // files.
        QCOMPARE(writer.update(2, {{QStringLiteral("Kiv3"), QStringLiteral("Chimney sweep")}}, 0), 1);
        writer.commit();
        QCOMPARE(each.scalar(QStringLiteral("SELECT Row_Version FROM tblKivCards WHERE Kiv_Ref = 2")).toInt(), 1);
        checkIndexAgrees(each);
    }
    // A delete of many cards leaves their texts for the build steps on both.
    for (TestProject *project : {&made, &older}) {
        CardWriter writer(project->db(), CardHistory::Kind::Delete);
        // Exactly one of the five cards holds "Gutter clearance".
        QCOMPARE(writer.removeMany(QStringLiteral("Kiv3 = ?"), {QStringLiteral("Gutter clearance")}), 1);
        writer.commit();
        QVERIFY(FullTextIndex::hasWaitingRemovals(project->db()));
    }
    // Each term is looked up through the command line on both files and the outputs must be
    // byte-equal, so the renamed and deleted cards are found or missed alike.
    for (const QString &term : {QStringLiteral("boiler"), QStringLiteral("zürich"), QStringLiteral("chimney"),
                                QStringLiteral("50%"), QStringLiteral("Déjà"), QStringLiteral("gutter")}) {
        const CliRun onMade = m_cli.run({QStringLiteral("find"), made.path(), term});
        const CliRun onOlder = m_cli.run({QStringLiteral("find"), older.path(), term});
        QCOMPARE(onOlder.exitCode, 0);
        QCOMPARE(onOlder.out, onMade.out);
    }
    // After the finds, ensure only reports Present and the index counts as complete.
    QCOMPARE(FullTextIndex::ensure(db).outcome, IndexBuild::Outcome::Present);
    QVERIFY(FullTextIndex::isComplete(db));
    checkIndexAgrees(db);
    const QStringList board{QStringLiteral("--date"), Day.toString(Qt::ISODate)};
    const CliRun boardOfMade = m_cli.run(QStringList{QStringLiteral("board"), made.path()} + board);
    const CliRun boardOfOlder = m_cli.run(QStringList{QStringLiteral("board"), older.path()} + board);
    QCOMPARE(boardOfOlder.exitCode, 0);
    // The board on the fixed day prints the same bytes for the upgraded file as for the new one.
    QCOMPARE(boardOfOlder.out, boardOfMade.out);

    // Opened again: nothing more to do, the copy stays as it was.
    const QByteArray copyHash = fileHash(copy);
    // A second prepare finds the file already current and leaves the copy byte-for-byte as it was.
    const ProjectSchema::Opening again = ProjectSchema::prepare(db, true);
    QCOMPARE(again.access, SchemaAccess::AsItIs);
    QCOMPARE(fileHash(copy), copyHash);
}

void TestSchemaUpgrade::newerFileIsOnlyRead()
{
    TestProject project;
    testerSignsOn(project.context());
    const qint64 ref = project.addCard({{"Owning_Panel", 1}, {"Kiv_Start", Day.toString(Qt::ISODate)}, {"Kiv3", "Boiler"}});
    const int newer = SchemaVersion::Program + 1;
    // user_version is set one past the program's version, so the file reads as made by a newer
    // build.
    project.db().exec(QStringLiteral("PRAGMA user_version = %1").arg(newer));
    project.db().close();
    const QByteArray before = fileHash(project.path());

    QMainWindow frame;
    BoardWindow board(project.context(), frame);
    // Loading still succeeds, showing exactly one message that names the file's version, and the
    // database is left read-only.
    QCOMPARE(board.load(Day), BoardLoadOutcome::Loaded);
    const QString notice = QStringLiteral(
        "This project was made by a newer version of KivCards (version %1); it is opened read-only.").arg(newer);
    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().text, notice);
    QVERIFY(project.db().isReadOnly());

    // Every write is refused as for a read-only project.
    try {
        // The write must throw; reaching QFAIL means it went through.
        CardWriter writer(project.db(), CardHistory::Kind::Update);
        writer.update(ref, {{QStringLiteral("Kiv3"), QStringLiteral("Changed")}});
        writer.commit();
        QFAIL("a newer file was written");
    } catch (const KivError &error) {
        // The refusal is the read-only error, and its text gives the newer version as the reason.
        QCOMPARE(error.number(), ErrorNumber::ProjectReadOnly);
        QVERIFY2(error.description().contains(QStringLiteral("newer version")), qPrintable(error.description()));
    }

    // The command line says the same and changes nothing either.
    const CliRun info = m_cli.run({QStringLiteral("info"), project.path()});
    QCOMPARE(info.exitCode, 0);
    QCOMPARE(info.json().value(QStringLiteral("schemaVersion")).toInt(), newer);
    QCOMPARE(info.json().value(QStringLiteral("readOnly")).toBool(), true);
    QCOMPARE(info.json().value(QStringLiteral("needsUpgrade")).toBool(), false);
    // upgrade refuses a newer file with exit 1 and exactly one line of error containing the same
    // notice.
    const CliRun upgrade = m_cli.run({QStringLiteral("upgrade"), project.path()});
    QCOMPARE(upgrade.exitCode, 1);
    QVERIFY2(upgrade.err.contains(notice.toUtf8()), upgrade.err.constData());
    QCOMPARE(upgrade.err.count('\n'), 1);
    // board still shows the file, exit 0, with the notice on standard error.
    const CliRun shown = m_cli.run({QStringLiteral("board"), project.path(), QStringLiteral("--date"), Day.toString(Qt::ISODate)});
    QCOMPARE(shown.exitCode, 0);
    QVERIFY(shown.err.contains(notice.toUtf8()));

    board.unload();
    project.db().close();
    // Unloaded and closed before hashing. The hash must match, so neither the window nor the
    // commands wrote anything.
    QCOMPARE(fileHash(project.path()), before);
}

void TestSchemaUpgrade::readOnlyUserReadsAnOlderFileAsItIs()
{
    TestProject project;
    project.db().close();
    QFile::remove(project.path());
    OlderProject::make(project.path(), 2);
    {
        ProjectDatabase plain(project.path());
        addCards(plain);
    }
    const QByteArray before = fileHash(project.path());
    testerSignsOn(project.context());
    // The rights are lowered after signing on, so the board's load sees a read-only user.
    project.session().userStrength = UserRights::ReadOnly;

    QMainWindow frame;
    BoardWindow board(project.context(), frame);
    QCOMPARE(board.load(Day), BoardLoadOutcome::Loaded);
    QCOMPARE(project.dialogs.messages.size(), 1);
    // The one notice is ProjectSchema's text for an older file read without an upgrade.
    QCOMPARE(project.dialogs.last().text, ProjectSchema::olderReadOnlyNotice());
    QVERIFY(project.db().isReadOnly());
    // Read as it is: the board's cards are there.
    QCOMPARE(project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 5);
    board.unload();
    project.db().close();
    QCOMPARE(fileHash(project.path()), before);
    // No upgrade was made, so no copy was taken.
    QVERIFY(!QFile::exists(SchemaUpgrade::copyPathFor(project.path(), SchemaVersion::Program)));

    // A full user then brings it up to date.
    project.session().userStrength = UserRights::Full;
    project.dialogs.messages.clear();
    // The same board loaded by a full user upgrades without a message.
    QCOMPARE(board.load(Day), BoardLoadOutcome::Loaded);
    QVERIFY(project.dialogs.messages.isEmpty());
    QCOMPARE(SchemaVersion::stamped(project.db()), SchemaVersion::Program);
}

void TestSchemaUpgrade::commandsThatOnlyReadLeaveAnOlderFileAlone()
{
    const QString path = m_cli.file(QStringLiteral("Reads.mdb"));
    OlderProject::make(path, 1);
    {
        ProjectDatabase plain(path);
        addCards(plain);
    }
    const QByteArray before = fileHash(path);
    const CliRun info = m_cli.run({QStringLiteral("info"), path});
    QCOMPARE(info.exitCode, 0);
    // info on the version 1 file reports needsUpgrade and an absent word index, with members in
    // this fixed order. The program's version is written here as the literal 8.
    QCOMPARE(info.out,
             QByteArray("{\"schemaVersion\": 1, \"programSchemaVersion\": 8, \"needsUpgrade\": true, \"readOnly\": false, "
                        "\"cards\": 5, \"panels\": 8, \"wordIndex\": \"absent\", \"journalMode\": \"delete\"}\n"));
    const CliRun found = m_cli.run({QStringLiteral("find"), path, QStringLiteral("boiler")});
    QCOMPARE(found.exitCode, 0);
    // Two of the five cards start with "Boiler", and find matches them on the old file, which has
    // no word index.
    QCOMPARE(found.json().value(QStringLiteral("count")).toInt(), 2);
    QCOMPARE(m_cli.run({QStringLiteral("board"), path, QStringLiteral("--date"), Day.toString(Qt::ISODate)}).exitCode, 0);
    // info, find and board left every byte of the file as it was.
    QCOMPARE(fileHash(path), before);

    // The upgrade itself, then the file is today's.
    const CliRun upgrade = m_cli.run({QStringLiteral("upgrade"), path});
    QCOMPARE(upgrade.exitCode, 0);
    QCOMPARE(upgrade.json().value(QStringLiteral("fromVersion")).toInt(), 1);
    QCOMPARE(upgrade.json().value(QStringLiteral("toVersion")).toInt(), SchemaVersion::Program);
    // upgrade also builds the word index and reports it ready.
    QCOMPARE(upgrade.json().value(QStringLiteral("wordIndex")).toString(), QStringLiteral("ready"));
    const CliRun after = m_cli.run({QStringLiteral("info"), path});
    QCOMPARE(after.json().value(QStringLiteral("needsUpgrade")).toBool(), false);
    QCOMPARE(after.json().value(QStringLiteral("wordIndex")).toString(), QStringLiteral("ready"));
}

void TestSchemaUpgrade::twoUsersOpeningAtOnceMakeOneUpgrade()
{
    const QString path = m_cli.file(QStringLiteral("Shared.mdb"));
    OlderProject::make(path, 1);
    {
        ProjectDatabase plain(path);
        // 2000 extra cards, 2005 in all.
        addCards(plain, 2000);
    }
    // Another user is saving: both openings wait for the lock, then race.
    ProjectDatabase saver(path);
    // The saver's transaction is held in an optional so it can be committed and ended at a chosen
    // moment. Until then both upgrade threads wait for the lock.
    std::optional<Transaction> saving(std::in_place, saver);
    UpgradeResult results[2];
    QString failures[2];
    QList<QThread *> users;
    for (int i = 0; i < 2; ++i) {
        // Each thread opens its own ProjectDatabase on the file and records either its
        // UpgradeResult or the KivError text. Slot i belongs to thread i alone.
        users << QThread::create([&, i] {
            try {
                ProjectDatabase db(path);
                results[i] = SchemaUpgrade(db).run();
            } catch (const KivError &error) {
                failures[i] = error.description();
            }
        });
        users.last()->start();
    }
    // 300 ms for both threads to reach the lock before it is let go.
    QTest::qWait(300);
    saving->commit();
    saving.reset();
    for (QThread *user : users) {
        // Each thread gets up to 20 seconds to finish.
        QVERIFY(user->wait(20000));
        delete user;
    }
    QCOMPARE(failures[0], QString());
    QCOMPARE(failures[1], QString());
    // Exactly one thread reports an upgrade. Both end at the program's version, and the one copy
    // is still version 1.
    QCOMPARE(int(results[0].upgraded()) + int(results[1].upgraded()), 1);
    for (const UpgradeResult &result : results)
        QCOMPARE(result.toVersion, SchemaVersion::Program);
    QCOMPARE(versionOfFile(SchemaUpgrade::copyPathFor(path, SchemaVersion::Program)), 1);
    QCOMPARE(versionOfFile(path), SchemaVersion::Program);
}

void TestSchemaUpgrade::killedUpgradeLeavesOneVersionOrTheOther()
{
    const QString original = m_cli.file(QStringLiteral("Original.mdb"));
    OlderProject::make(original, 1);
    {
        ProjectDatabase plain(original);
        addCards(plain, 40000);
    }
    // The program binary from KIVCARDS_BIN_DIR, run through QProcess so it can be killed.
    const QString program = QDir(qEnvironmentVariable("KIVCARDS_BIN_DIR")).filePath(QStringLiteral("kivcards-cli"));
    const QString path = m_cli.file(QStringLiteral("Killed.mdb"));

    // How long a whole upgrade takes here; kills land all over it.
    QFile::copy(original, path);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_cli.run({QStringLiteral("upgrade"), path}).exitCode, 0);
    const qint64 whole = std::max<qint64>(timer.elapsed(), 50);
    QFile::remove(path);

    QList<int> seen;
    // Six attempts kill the upgrade at 0, 1/5, 2/5 and so on up to the whole measured time. With
    // whole at 1000 ms, the sleeps are 0, 200, 400, 600, 800 and 1000 ms.
    for (int attempt = 0; attempt < 6; ++attempt) {
        QFile::remove(path);
        QVERIFY(QFile::copy(original, path));
        QProcess upgrade;
        upgrade.start(program, {QStringLiteral("upgrade"), path});
        QVERIFY(upgrade.waitForStarted());
        QThread::msleep(quint64(whole * attempt / 5));
        upgrade.kill();
        upgrade.waitForFinished();

        {
            ProjectDatabase db(path);
            // After a kill the file passes the integrity check and is at version 1 or the
            // program's version, and its shape agrees with its version.
            QCOMPARE(integrity(db), QStringLiteral("ok"));
            const int version = SchemaVersion::of(db);
            QVERIFY2(version == 1 || version == SchemaVersion::Program, qPrintable(QString::number(version)));
            QCOMPARE(SchemaVersion::fromShape(db), version);
            seen << version;
        }
        // A later opening finishes it.
        const CliRun again = m_cli.run({QStringLiteral("upgrade"), path});
        QCOMPARE(again.exitCode, 0);
        ProjectDatabase db(path);
        QCOMPARE(SchemaVersion::of(db), SchemaVersion::Program);
        QVERIFY(FullTextIndex::isPresent(db));
        checkIndexAgrees(db);
        // 40000 extra cards plus the five make 40005, so no kill lost a card.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 40005);
    }
    // Only reports how many kills left version 1; which version a kill leaves depends on timing,
    // so it is not checked.
    qInfo("after a kill: version 1 %d times of 6, version %d otherwise", int(seen.count(1)), SchemaVersion::Program);
}

KIVCARDS_TEST_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
