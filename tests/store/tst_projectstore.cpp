// A new project file: its tables, columns, defaults, constraints and how the
// shared connection turns database failures into the program's errors.
#include "support/testmain.h"
#include "common/errorreport.h"
#include "common/kiverror.h"
#include "store/orgsettings.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "support/clirunner.h"
#include "support/dialogvalues.h"
#include "support/testproject.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// Each private slot is a Qt Test function run in declaration order; a slot ending in _data fills
// the rows for the slot of the same name without it, which then runs once per row.
class ProjectStoreTest : public QObject {
    Q_OBJECT

private slots:
    void newProjectHasEveryTableAndColumn_data();
    void newProjectHasEveryTableAndColumn();
    void newProjectHoldsAliasesPanelsAndDefaults();
    void newProjectRefusesAnExistingFile();
    void cardReferencesAreNeverReused();
    void overLongCardFieldIsRefusedByTheDatabase_data();
    void overLongCardFieldIsRefusedByTheDatabase();
    void oddTextRoundTripsUnchanged();
    void findItViewSearchesTheCardTexts();
    void errorsBecomeProgramNumbers_data();
    void errorsBecomeProgramNumbers();
    void notAProjectFileIsRefusedAndLeftUntouched();
    void missingFileIsNotCreated();
    void lockHeldByAnotherConnectionGives541();
    void lockMetWhileOpeningIs541();
    void replacedConnectionReopensLazily();
    void projectRowIsTheLowestIdWhateverTheOrder();
    void coloursDatabaseHasUniqueNamedColours();
};

// Each row names a table or view and the columns it must at least hold; tblKivCards and qryAllRecs
// both take Schema::cardColumns, so the table and that view are checked against one list.
void ProjectStoreTest::newProjectHasEveryTableAndColumn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("tblKivCards") << "tblKivCards" << Schema::cardColumns();
    QTest::newRow("tblPanel") << "tblPanel" << QStringList{"Panel", "Display_name", "Slots_Number"};
    QTest::newRow("tblOrg") << "tblOrg"
                            << QStringList{"System_name", "Owner", "Organisation", "Address1", "Address2", "Address3",
                                           "Address4", "PostCode", "Telno", "Faxno", "email_address", "Card_Colour",
                                           "Card_Disp", "Time_banding", "Time_banding_int", "Time_banding_units",
                                           "Start_Time", "End_Time", "UseSticky", "BackColour", "PanelColour",
                                           "PanellblColour", "SlotColour", "CardCompColour", "Reload", "Slots_Num",
                                           "Panels_Num", "Allow_Retro", "Warn_NoCards", "Use_Date", "Use_CustomQry",
                                           "CustomQry", "UserVerofQry"};
    QTest::newRow("tblTCA") << "tblTCA" << QStringList{"Kiv_Cardname", "Display_name", "Showme", "Combome"};
    QTest::newRow("tblFlip") << "tblFlip" << QStringList{"flipfield", "rank"};
    QTest::newRow("tblColours") << "tblColours" << QStringList{"ColNum", "ColDesc"};
    QTest::newRow("tblUsers") << "tblUsers" << QStringList{"userId", "userdate", "kivrefopen"};
    QTest::newRow("qryAllRecs") << "qryAllRecs" << Schema::cardColumns();
    QTest::newRow("qryFindit") << "qryFindit"
                               << QStringList{"Owning_Panel", "Kiv_Start", "Kiv3", "Kiv4", "Kiv5", "Kiv_Ref", "Colour",
                                              "Alltext"};
}

// A fresh project is built for every row. Names compare case-insensitively, so a column created as
// "kiv3" passes for "Kiv3"; extra columns are allowed, and only a missing one fails, with the
// message naming it as table.column.
void ProjectStoreTest::newProjectHasEveryTableAndColumn()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    TestProject project;
    QVERIFY(project.db().tableExists(table));
    const QStringList present = project.db().columns(table);
    for (const QString &column : columns)
        QVERIFY2(present.contains(column, Qt::CaseInsensitive), qPrintable(table + "." + column));
}

void ProjectStoreTest::newProjectHoldsAliasesPanelsAndDefaults()
{
    // The user name "jo" given here reappears in the default Owner text checked below.
    TestProject project(QStringLiteral("jo"));
    const OrgSettings s = OrgSettingsStore::load(project.db());

    // The 25 aliases are checked in stored order: the first eight by name, and the list must end
    // at lblKiv20. Every alias starts with no display name and with both Showme and Combome off.
    QCOMPARE(s.aliases.size(), 25);
    QStringList names;
    for (const FieldAlias &alias : s.aliases) {
        names << alias.kivCardname;
        QVERIFY(alias.displayName.isEmpty());
        QVERIFY(!alias.showme && !alias.combome);
    }
    QCOMPARE(names.mid(0, 8), (QStringList{"lblKiv_Start", "lblKiv_End", "lblStart_Time", "lblEnd_Time",
                                           "lblOwning_Panel", "lblRemoved", "lblCompleted", "lblKiv3"}));
    QCOMPARE(names.last(), QStringLiteral("lblKiv20"));

    // There are eight panel rows, numbered from 1, each named "Panel n" with 30 slots; for
    // example, index 0 must be panel 1, "Panel 1".
    QCOMPARE(s.panels.size(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(s.panels.at(i).panel, i + 1);
        QCOMPARE(s.panels.at(i).displayName, QStringLiteral("Panel %1").arg(i + 1));
        QCOMPARE(s.panels.at(i).slotsNumber, 30);
    }

    QCOMPARE(s.systemName, QStringLiteral("KivCard System"));
    // Only the prefix of Owner is fixed; the remainder follows "on ", and the whole value must
    // stay within 50 characters however long the user name is.
    QVERIFY(s.owner.startsWith(QStringLiteral("Default board by jo on ")));
    QVERIFY(s.owner.size() <= 50);
    QCOMPARE(s.organisation, QStringLiteral("Widgets R Us"));
    QCOMPARE(s.address1, QStringLiteral("Line Address 1"));
    QCOMPARE(s.address4, QStringLiteral("Line Address 4"));
    QCOMPARE(s.postCode, QStringLiteral("Post or Zip Code"));
    QCOMPARE(s.telno, QStringLiteral("Telephone Number"));
    QCOMPARE(s.faxno, QStringLiteral("Fax Number"));
    QVERIFY(s.emailAddress.contains(QLatin1Char('@')));
    // Colours are held as the decimal text of the number: QString::number(0xFF80FF) gives
    // "16744703".
    QCOMPARE(s.cardColour, QString::number(0xFF80FF));
    QCOMPARE(s.cardDisp, QStringLiteral("Kiv3"));
    QVERIFY(!s.timeBanding);
    QCOMPARE(s.timeBandInterval, QTime(0, 30));
    QCOMPARE(s.timeBandUnits, 1);
    QCOMPARE(s.startTime, QTime(9, 0));
    QCOMPARE(s.endTime, QTime(17, 0));
    QVERIFY(!s.useSticky);
    QCOMPARE(s.backColour, QString::number(0xFFFFFF));
    QCOMPARE(s.panelColour, QString::number(0xEFEFEF));
    QCOMPARE(s.panelLabelColour, QString::number(0xFFFFFF));
    QCOMPARE(s.slotColour, QString::number(0x404040));
    QCOMPARE(s.cardCompColour, QString::number(0xDFDFDF));
    QVERIFY(!s.reload);
    QCOMPARE(s.slotsNum, 0);
    // panelsNum is a separate setting from the panel rows: it defaults to 20 while eight rows are
    // created.
    QCOMPARE(s.panelsNum, 20);
    QVERIFY(s.allowRetro);
    QVERIFY(!s.warnNoCards && !s.useDate && !s.useCustomQry);
    QVERIFY(s.customQry.isEmpty() && s.userVerofQry.isEmpty());

    // The colour table starts seeded with more than 100 rows, while tblUsers starts empty.
    QVERIFY(project.db().scalar(QStringLiteral("SELECT count(*) FROM tblColours")).toInt() > 100);
    QCOMPARE(project.db().scalar(QStringLiteral("SELECT count(*) FROM tblUsers")).toInt(), 0);
}

void ProjectStoreTest::newProjectRefusesAnExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.mdb"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    // createProject must throw on a path that already exists, and the read below proves the old
    // bytes were not overwritten.
    QVERIFY_THROWS_EXCEPTION(KivError, Schema::createProject(path, QStringLiteral("jo")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("precious"));
}

// addCard returns the new Kiv_Ref. Deleting the highest reference and inserting again must still
// give a larger value, so the number of a deleted card never comes back.
void ProjectStoreTest::cardReferencesAreNeverReused()
{
    TestProject project;
    const qint64 first = project.addCard({{"Kiv3", "one"}});
    const qint64 second = project.addCard({{"Kiv3", "two"}});
    project.db().exec(QStringLiteral("DELETE FROM tblKivCards WHERE Kiv_Ref = ?"), {second});
    const qint64 third = project.addCard({{"Kiv3", "three"}});
    QVERIFY(second > first);
    QVERIFY(third > second);
}

void ProjectStoreTest::overLongCardFieldIsRefusedByTheDatabase_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Kiv3 30") << "Kiv3" << 30 << true;
    QTest::newRow("Kiv3 31") << "Kiv3" << 31 << false;
    QTest::newRow("Kiv20 31") << "Kiv20" << 31 << false;
    // A negative length means that many é characters: 30 of them (60 bytes in UTF-8) must be
    // accepted, and 31 refused.
    QTest::newRow("Kiv12 30 non-ASCII") << "Kiv12" << -30 << true;
    QTest::newRow("Kiv12 31 non-ASCII") << "Kiv12" << -31 << false;
}

void ProjectStoreTest::overLongCardFieldIsRefusedByTheDatabase()
{
    QFETCH(QString, column);
    QFETCH(int, length);
    QFETCH(bool, accepted);
    TestProject project;
    // Negative lengths use a character outside ASCII: the limit counts characters, not bytes.
    const QString value = length > 0 ? QString(length, QLatin1Char('x')) : QString(-length, QChar(0x00E9));
    const qint64 ref = project.addCard({{"Kiv3", "start"}});
    try {
        // The column name is spliced into the SQL with arg because a placeholder cannot stand for
        // a column; only the value and the reference are bound.
        project.db().exec(QStringLiteral("UPDATE tblKivCards SET %1 = ? WHERE Kiv_Ref = ?").arg(column), {value, ref});
        // This is reached only if exec did not throw, so a row that should have been refused fails
        // here.
        QVERIFY(accepted);
    } catch (const KivError &error) {
        QVERIFY(!accepted);
        QCOMPARE(error.number(), ErrorNumber::ValueRejected);
    }
    // Whatever happened, the stored value is read back. A refused update must leave the row as it
    // was: Kiv3 keeps "start", and other columns, which addCard never set, read back empty.
    const QString stored = project.db().scalar(QStringLiteral("SELECT %1 FROM tblKivCards WHERE Kiv_Ref = ?").arg(column),
                                               {ref}).toString();
    QCOMPARE(stored, accepted ? value : (column == QStringLiteral("Kiv3") ? QStringLiteral("start") : QString()));
}

void ProjectStoreTest::oddTextRoundTripsUnchanged()
{
    // The text mixes quotes, %, _, a semicolon, comment dashes and non-ASCII characters, and must
    // come back exactly through a card insert, a settings save and a reload; the user name carries
    // a quote and % as well.
    const QString odd = QStringLiteral("O'Brien \"50%\" _x_ ; -- ü€");
    TestProject project(QStringLiteral("o'neil%"));

    const qint64 ref = project.addCard({{"Kiv3", odd}, {"Kiv_memo", odd + odd}});
    QCOMPARE(project.db().scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString(), odd);

    // completeDialogValues(8, 30) gives a full set of dialog fields. The checks below show that
    // keys 501 and 503 feed the system name and organisation, and key 408 feeds alias index 7,
    // which gets only the first 24 characters.
    SettingsDialogValues values = completeDialogValues(8, 30);
    values.txtMain[501] = odd;
    values.txtMain[503] = odd;
    values.txtMain[408] = odd.left(24);
    project.session().settings.panelsMax = 20;
    QVERIFY(OrgSettingsStore::saveSettings(project.db(), project.session().settings, values, project.dialogs));
    const OrgSettings s = OrgSettingsStore::load(project.db());
    QCOMPARE(s.systemName, odd);
    QCOMPARE(s.organisation, odd);
    QCOMPARE(s.aliases.at(7).displayName, odd.left(24));
}

void ProjectStoreTest::findItViewSearchesTheCardTexts()
{
    TestProject project;
    const qint64 hit = project.addCard({{"Kiv3", "Alpha"}, {"Kiv17", "50% off"}});
    project.addCard({{"Kiv3", "Beta"}, {"Kiv17", "full price"}});
    const QVariant found = project.db().scalar(
        QStringLiteral("SELECT Kiv_Ref FROM qryFindit WHERE Alltext LIKE ? ESCAPE '\\'"), {QStringLiteral("%50\\% off%")});
    QCOMPARE(found.toLongLong(), hit);
}

// Each statement fails in a different way and must reach the caller as a KivError whose number
// tells these failures apart.
void ProjectStoreTest::errorsBecomeProgramNumbers_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<qint32>("number");
    QTest::newRow("missing table") << "SELECT * FROM tblNothing" << ErrorNumber::TableMissing;
    QTest::newRow("missing column") << "SELECT Kiv99 FROM tblKivCards" << ErrorNumber::ColumnMissing;
    QTest::newRow("syntax") << "SELEC * FROM tblKivCards" << ErrorNumber::SyntaxError;
}

void ProjectStoreTest::errorsBecomeProgramNumbers()
{
    QFETCH(QString, sql);
    QFETCH(qint32, number);
    TestProject project;
    try {
        project.db().exec(sql);
        // QFAIL returns from the test function; reaching it means exec did not throw.
        QFAIL("the statement should have failed");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), number);
        QVERIFY(!error.description().isEmpty());
    }
}

void ProjectStoreTest::notAProjectFileIsRefusedAndLeftUntouched()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.mdb"));
    // The file is plain text, not a database, repeated to give it some size.
    const QByteArray content = QByteArray("These are my notes, not a database.\n").repeated(50);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Constructing a ProjectDatabase on the text file does not fail; the first statement is what
    // throws, with the Unspecified number.
    ProjectDatabase db(path);
    try {
        db.exec(QStringLiteral("SELECT * FROM tblOrg"));
        QFAIL("a text file opened as a project");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::Unspecified);
    }
    db.close();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    // After close, the bytes must be unchanged and no SQLite -journal file may remain beside the
    // project.
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
}

void ProjectStoreTest::missingFileIsNotCreated()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.mdb"));
    ProjectDatabase db(path);
    try {
        db.ensureOpen();
        QFAIL("a missing project opened");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::FileNotFound);
    }
    // The failed open must not leave an empty file at the missing path.
    QVERIFY(!QFile::exists(path));
}

void ProjectStoreTest::lockHeldByAnotherConnectionGives541()
{
    TestProject project;
    ProjectDatabase other(project.path());
    // other opens a write transaction and updates a row, so it holds the write lock. The optional
    // lets the test commit and release it at a chosen point after the failed attempt.
    std::optional<Transaction> holding(std::in_place, other);
    other.exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'held' WHERE Panel = 1"));

    // A short wait is enough to show the mapping; the real timeout is longer.
    project.db().exec(QStringLiteral("PRAGMA busy_timeout = 50"));
    try {
        // With busy_timeout at 50 ms, the Transaction constructor waits that long for the lock and
        // then throws, so QFAIL is never reached.
        Transaction second(project.db());
        QFAIL("two writers held the project at once");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::RecordLocked);
        // The program's sentence; SQLite's words only as the report's detail.
        QCOMPARE(error.description(), QStringLiteral("The project is locked by another user; try again in a moment."));
        QCOMPARE(error.detail(), QStringLiteral("database is locked"));
        // unexpectedErrorText joins the program's sentence and number, the SQLite detail and the
        // module name, with CRLF line ends.
        QCOMPARE(ErrorReport::unexpectedErrorText(error, QStringLiteral("KivTop Done")),
                 QStringLiteral("An unexpected error has occurred.\r\n"
                                "If the problem persists contact the On Site Administrator.\r\n\r\n"
                                "The project is locked by another user; try again in a moment., 541\r\n"
                                "Detail: database is locked\r\n\r\n"
                                "Error found during module KivTop Done"));
    }
    // The commit releases the lock before reset destroys the Transaction. After that, project's
    // own connection can write, and other reads the committed value.
    holding->commit();
    holding.reset();

    Transaction afterwards(project.db());
    project.db().exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'mine' WHERE Panel = 1"));
    afterwards.commit();
    QCOMPARE(other.scalar(QStringLiteral("SELECT Display_name FROM tblPanel WHERE Panel = 1")).toString(),
             QStringLiteral("mine"));
}

// Another user is in the middle of a write (an exclusive lock): opening the
// project meets the lock as every statement does, error 541, and the command
// line says so and exits 1 (not 2, the code for a bad argument).
void ProjectStoreTest::lockMetWhileOpeningIs541()
{
    TestProject project;
    project.addCard({{"Kiv3", "Boiler"}});
    ProjectDatabase other(project.path());
    // BEGIN EXCLUSIVE holds the lock until the ROLLBACK below, so both the in-process open and the
    // command-line run meet it.
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));

    ProjectDatabase opening(project.path());
    try {
        opening.ensureOpen();
        QFAIL("the project opened through another user's exclusive lock");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::RecordLocked);
        QCOMPARE(error.description(), QStringLiteral("The project is locked by another user; try again in a moment."));
    }

    const CliRun run = CliRunner().run({QStringLiteral("find"), project.path(), QStringLiteral("Boiler")});
    QCOMPARE(run.exitCode, 1);
    // The error line is the tool name, the project path and the program's sentence, with no SQLite
    // wording.
    QCOMPARE(QString::fromUtf8(run.err).trimmed(),
             QStringLiteral("kivcards-cli: %1: The project is locked by another user; try again in a moment.")
                 .arg(project.path()));

    // Once ROLLBACK releases the lock, the same ProjectDatabase object opens, so a failed
    // ensureOpen leaves it usable.
    other.exec(QStringLiteral("ROLLBACK"));
    opening.ensureOpen();
    QVERIFY(opening.isOpen());
}

void ProjectStoreTest::replacedConnectionReopensLazily()
{
    TestProject project;
    project.db().ensureOpen();
    QVERIFY(project.db().isOpen());
    const int before = project.db().generation();
    // replace closes the connection and raises generation by one. The next statement reopens it by
    // itself, here reading the eight panel rows.
    project.db().replace();
    QVERIFY(!project.db().isOpen());
    QCOMPARE(project.db().generation(), before + 1);
    QCOMPARE(project.db().scalar(QStringLiteral("SELECT count(*) FROM tblPanel")).toInt(), 8);
    QVERIFY(project.db().isOpen());
}

void ProjectStoreTest::projectRowIsTheLowestIdWhateverTheOrder()
{
    TestProject project;
    // A view row written with a lower-sorting name and then the project row
    // updated: neither changes which row is the project's.
    project.db().exec(QStringLiteral("INSERT INTO tblOrg (System_name, Organisation) VALUES ('aaaa', ' <= ')"));
    project.db().exec(QStringLiteral("UPDATE tblOrg SET Telno = '1' WHERE Org_Id = 1"));
    project.db().exec(QStringLiteral("VACUUM"));
    QCOMPARE(OrgSettingsStore::load(project.db()).systemName, QStringLiteral("KivCard System"));
}

void ProjectStoreTest::coloursDatabaseHasUniqueNamedColours()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Colours.vlx"));
    Schema::createColoursDatabase(path);
    ProjectDatabase db(path);
    // Each ColNum appears only once: the total count must equal the count of distinct numbers.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblColours")).toInt(),
             db.scalar(QStringLiteral("SELECT count(DISTINCT ColNum) FROM tblColours")).toInt());
    // 0x0000FF is named Red and 0xFF0000 Blue, so these numbers keep red in the lowest byte.
    QCOMPARE(db.scalar(QStringLiteral("SELECT ColDesc FROM tblColours WHERE ColNum = ?"), {0x0000FF}).toString(),
             QStringLiteral("Red"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT ColDesc FROM tblColours WHERE ColNum = ?"), {0xFF0000}).toString(),
             QStringLiteral("Blue"));
    QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM tblColours WHERE ColDesc = 'Cornflowerblue'")).toInt() == 1);
}

// The moc include after this is needed because the Q_OBJECT class is declared in this .cpp file.
KIVCARDS_TEST_GUILESS_MAIN(ProjectStoreTest)
#include "tst_projectstore.moc"
