// A change the program reported as saved is still there after the server
// stops at once (pg_ctl stop -m immediate, what a crash of the server's
// machine does to its processes) and starts again, even on a server that
// commits asynchronously by its own setting. The soak found saves lost this
// way: the test server runs with synchronous_commit off, and each of those
// saves had been committed a moment before a restart.
#include "soak/soakfaults.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/projectdatabase.h"
#include "support/clirunner.h"
#include "support/privateserver.h"
#include "support/testmain.h"

#include <QtTest>

class TestServerStop : public QObject {
    Q_OBJECT
private slots:
    void savedChangesOutliveAnImmediateStop();
};

void TestServerStop::savedChangesOutliveAnImmediateStop()
{
    PrivateServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    // The server's own choice: commits acknowledged before they are on disk,
    // and its log written out only every ten seconds.
    QVERIFY2(server.exec(QStringLiteral("ALTER SYSTEM SET synchronous_commit = off")), qPrintable(server.error()));
    QVERIFY2(server.exec(QStringLiteral("ALTER SYSTEM SET wal_writer_delay = '10s'")), qPrintable(server.error()));
    QVERIFY2(server.exec(QStringLiteral("SELECT pg_reload_conf()")), qPrintable(server.error()));
    const QString uri = server.newDatabase(QStringLiteral("durable"));
    QVERIFY2(!uri.isEmpty(), qPrintable(server.error()));
    const CliRun made = CliRunner().run({QStringLiteral("new"), uri});
    QVERIFY2(made.exitCode == 0, made.err.constData());

    ProjectDatabase db(uri);
    db.setUserLogin(QStringLiteral("tester"));
    qint64 ref = 0;
    {
        CardWriter writer(db, CardHistory::Kind::Save);
        ref = writer.insert(CardColumns{{QStringLiteral("Owning_Panel"), 1}, {QStringLiteral("Kiv3"), QStringLiteral("before")}});
        writer.commit();
    }
    const int saves = 5;
    for (int save = 1; save <= saves; ++save) {
        CardWriter writer(db, CardHistory::Kind::Save);
        QCOMPARE(writer.update(ref, {{QStringLiteral("Kiv3"), QStringLiteral("saved %1").arg(save)}}), 1);
        writer.commit();
    }

    SoakServerControl control(server.recordFolder());
    QVERIFY2(control.isValid(), qPrintable(control.error()));
    QVERIFY2(control.stopImmediately(), qPrintable(control.error()));
    QVERIFY2(control.start(), qPrintable(control.error()));

    db.replace();
    QCOMPARE(db.scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString(),
             QStringLiteral("saved %1").arg(saves));
    QCOMPARE(CardHistory::forCard(db, ref).size(), saves + 1);
}

KIVCARDS_TEST_GUILESS_MAIN(TestServerStop)
#include "tst_serverstop.moc"
