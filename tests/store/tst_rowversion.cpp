// The change marker of a card row: raised by every update whoever makes it,
// and added to project files made before it existed when they are opened.
#include "support/testmain.h"
#include "mainwindow/boardwindow.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "support/testproject.h"

#include <QtTest>

namespace {

qint64 versionOf(ProjectDatabase &db, qint64 ref)
{
    return db.scalar(QStringLiteral("SELECT Row_Version FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toLongLong();
}

}  // namespace

class TestRowVersion : public QObject {
    Q_OBJECT
private slots:
    void everyUpdateRaisesIt_data();
    void everyUpdateRaisesIt();
    void olderProjectsGetItWhenOpened();
};

void TestRowVersion::everyUpdateRaisesIt_data()
{
    addBothBackendRows();
}

void TestRowVersion::everyUpdateRaisesIt()
{
    KIVCARDS_FETCH_BACKEND(backend);
    TestProject project(backend);
    const qint64 first = project.addCard({{QStringLiteral("Owning_Panel"), 1}, {QStringLiteral("Kiv3"), QStringLiteral("A")}});
    const qint64 second = project.addCard({{QStringLiteral("Owning_Panel"), 2}, {QStringLiteral("Kiv3"), QStringLiteral("B")}});
    ProjectDatabase &db = project.db();
    QCOMPARE(versionOf(db, first), 0);

    db.exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'A2' WHERE Kiv_Ref = ?"), {first});
    QCOMPARE(versionOf(db, first), 1);
    QCOMPARE(versionOf(db, second), 0);

    // A bulk change raises each row it touches once.
    db.exec(QStringLiteral("UPDATE tblKivCards SET Owning_Panel = Owning_Panel + 1"));
    QCOMPARE(versionOf(db, first), 2);
    QCOMPARE(versionOf(db, second), 1);

    // Another user's connection: its change shows here.
    {
        ProjectDatabase other(project.path());
        Transaction transaction(other);
        other.exec(QStringLiteral("UPDATE tblKivCards SET Y_Coord = 2000 WHERE Kiv_Ref = ?"), {second});
        transaction.commit();
    }
    QCOMPARE(versionOf(db, second), 2);

    // An update that sets the marker itself keeps the value it set.
    db.exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'A3', Row_Version = 7 WHERE Kiv_Ref = ?"), {first});
    QCOMPARE(versionOf(db, first), 7);
}

void TestRowVersion::olderProjectsGetItWhenOpened()
{
    TestProject project(QStringLiteral("ann"));
    const qint64 ref = project.addCard({{QStringLiteral("Owning_Panel"), 3}, {QStringLiteral("Kiv3"), QStringLiteral("Old")}});
    // A file from before the marker: the table without the column or trigger.
    ProjectDatabase &db = project.db();
    db.exec(QStringLiteral("DROP TRIGGER trgKivCardsRowVersion"));
    db.exec(QStringLiteral("ALTER TABLE tblKivCards DROP COLUMN Row_Version"));
    // Such files were stamped 1, whatever their shape.
    db.exec(QStringLiteral("PRAGMA user_version = 1"));
    QVERIFY(!db.columns(QStringLiteral("tblKivCards")).contains(Schema::RowVersionColumn));
    db.close();

    BoardLoadSequence(project.context()).openProject(QDate(2008, 3, 3));
    QVERIFY(db.columns(QStringLiteral("tblKivCards")).contains(Schema::RowVersionColumn));
    QCOMPARE(versionOf(db, ref), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString(),
             QStringLiteral("Old"));
    db.exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'New' WHERE Kiv_Ref = ?"), {ref});
    QCOMPARE(versionOf(db, ref), 1);

    // Already there: nothing more to do.
    QVERIFY(!Schema::addRowVersion(db));
}

KIVCARDS_TEST_MAIN(TestRowVersion)
#include "tst_rowversion.moc"
