// The soak's short form, run as the real program: three planners' processes
// work on one project for a minute while one of them is killed (and on a
// file the file is locked from outside now and then; on a private server
// the server is stopped the hard way and started again), and the soak's own
// check of what they left must pass: no committed change lost or written
// over unseen, nothing doubled or half-written, the project sound and its
// word index in agreement with a scan.
#include "support/clirunner.h"
#include "support/privateserver.h"
#include "support/testmain.h"
#include "support/testserver.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

enum class Where { File, Server, RestartedServer };

// The soak itself takes a minute; the check and the workers' end take more.
constexpr int SoakTimeoutMs = 400'000;

}  // namespace

Q_DECLARE_METATYPE(Where)

class TestSoakRun : public QObject {
    Q_OBJECT
private slots:
    void shortSoakPassesItsCheck_data();
    void shortSoakPassesItsCheck();

private:
    // A generated project of a few thousand cards whose busy fortnight is
    // the next one, as a file.
    QString generatedFile(const CliRunner &cli);
};

QString TestSoakRun::generatedFile(const CliRunner &cli)
{
    const QString path = cli.file(QStringLiteral("office.mdb"));
    const CliRun generated = cli.run({QStringLiteral("generate"), path, QStringLiteral("--cards"), QStringLiteral("5000"),
                                      QStringLiteral("--days"), QStringLiteral("60"), QStringLiteral("--end"),
                                      QDate::currentDate().addDays(14).toString(Qt::ISODate)});
    return generated.exitCode == 0 ? path : QString();
}

void TestSoakRun::shortSoakPassesItsCheck_data()
{
    QTest::addColumn<Where>("where");
    QTest::newRow("file, killed and locked") << Where::File;
    QTest::newRow("server, killed") << Where::Server;
    QTest::newRow("private server, killed and restarted") << Where::RestartedServer;
}

void TestSoakRun::shortSoakPassesItsCheck()
{
    QFETCH(Where, where);
    CliRunner cli;
    const QString file = generatedFile(cli);
    QVERIFY(!file.isEmpty());

    QStringList faults{QStringLiteral("--kill-every"), QStringLiteral("40")};
    QString project = file;
    std::unique_ptr<TestServer::FreshDatabase> shared;
    std::unique_ptr<PrivateServer> own;
    if (where == Where::File) {
        faults << QStringLiteral("--lock-every") << QStringLiteral("25");
    } else if (where == Where::Server) {
        KIVCARDS_REQUIRE_TEST_SERVER();
        shared = std::make_unique<TestServer::FreshDatabase>();
        QVERIFY2(shared->isValid(), qPrintable(TestServer::lastError()));
        project = shared->uri();
    } else {
        own = std::make_unique<PrivateServer>();
        QVERIFY2(own->isRunning(), qPrintable(own->error()));
        project = own->newDatabase(QStringLiteral("soak"));
        QVERIFY2(!project.isEmpty(), qPrintable(own->error()));
        faults << QStringLiteral("--restart-server-every") << QStringLiteral("35") << QStringLiteral("--server-data")
               << own->recordFolder();
    }
    if (project != file) {
        const CliRun copied = cli.run({QStringLiteral("copy"), file, project, QStringLiteral("--replace")});
        QVERIFY2(copied.exitCode == 0, copied.err.constData());
    }

    const QString json = cli.file(QStringLiteral("soak.json"));
    const CliRun soak = cli.run(QStringList{QStringLiteral("soak"), project, QStringLiteral("--workers"), QStringLiteral("3"),
                                            QStringLiteral("--seconds"), QStringLiteral("60"), QStringLiteral("--json"), json}
                                    + faults,
                                {}, SoakTimeoutMs);
    QFile written(json);
    QVERIFY2(written.open(QIODevice::ReadOnly), soak.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(written.readAll()).object();
    const QByteArray said = soak.out + soak.err;

    // The oracle.
    QCOMPARE(result.value(QStringLiteral("lostUpdates")).toInt(-1), 0);
    QCOMPARE(result.value(QStringLiteral("corrupt")).toInt(-1), 0);
    QCOMPARE(result.value(QStringLiteral("unexplainedChanges")).toInt(-1), 0);
    QCOMPARE(result.value(QStringLiteral("integrity")).toString(), QStringLiteral("ok"));
    QVERIFY2(result.value(QStringLiteral("indexAgrees")).toBool(), said.constData());
    QVERIFY2(result.value(QStringLiteral("unexplainedErrors")).toObject().isEmpty(), said.constData());
    QCOMPARE(result.value(QStringLiteral("locksHeldAtEnd")).toInt(-1), 0);
    QVERIFY2(result.value(QStringLiteral("passed")).toBool(), said.constData());
    QVERIFY2(soak.exitCode == 0, said.constData());

    // The faults happened, and the planners worked through them.
    QCOMPARE(result.value(QStringLiteral("kills")).toInt(), 1);
    if (where == Where::File)
        QVERIFY(result.value(QStringLiteral("fileLocks")).toInt() >= 1);
    if (where == Where::RestartedServer) {
        QCOMPARE(result.value(QStringLiteral("restarts")).toInt(), 1);
        QVERIFY(result.value(QStringLiteral("reconnects")).toInt() >= 1);
    }
    QVERIFY(result.value(QStringLiteral("committedWrites")).toInt() >= 30);
    const QJsonObject latency = result.value(QStringLiteral("latencyMs")).toObject();
    for (const char *kind : {"board", "open", "save", "drop", "find", "fast create", "refresh"})
        QVERIFY2(latency.value(QLatin1String(kind)).toObject().value(QStringLiteral("count")).toInt() > 0, kind);
}

KIVCARDS_TEST_GUILESS_MAIN(TestSoakRun)
#include "tst_soakrun.moc"
