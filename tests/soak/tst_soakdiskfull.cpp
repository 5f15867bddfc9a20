// The soak on a project whose disk fills up under the planners: saves,
// copies and new cards are refused with the program's error once there is
// no room, and nothing committed before is lost or left half-written; the
// file stays sound. The disk is a tmpfs a little larger than the project
// (root only: elsewhere the test skips).
#include "support/clirunner.h"
#include "support/smalldisk.h"
#include "support/testmain.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class TestSoakDiskFull : public QObject {
    Q_OBJECT
private slots:
    void aFullDiskLosesNothingCommitted();
};

void TestSoakDiskFull::aFullDiskLosesNothingCommitted()
{
    CliRunner cli;
    const QString made = cli.file(QStringLiteral("small.mdb"));
    const CliRun generated = cli.run({QStringLiteral("generate"), made, QStringLiteral("--cards"), QStringLiteral("300"),
                                      QStringLiteral("--days"), QStringLiteral("20"), QStringLiteral("--end"),
                                      QDate::currentDate().addDays(14).toString(Qt::ISODate)});
    QVERIFY2(generated.exitCode == 0, generated.err.constData());
    // The word index is built while there is room.
    QCOMPARE(cli.run({QStringLiteral("find"), made, QStringLiteral("Road")}).exitCode, 0);

    QTemporaryDir mountPoint;
    const int room = 64;  // kilobytes beyond the project
    SmallDisk disk(mountPoint.path(), int(QFileInfo(made).size() / 1024) + room);
    if (!disk.mounted())
        QSKIP("a small disk can only be mounted by root");
    const QString project = QDir(mountPoint.path()).filePath(QStringLiteral("small.mdb"));
    QVERIFY(QFile::copy(made, project));

    const QString json = cli.file(QStringLiteral("soak.json"));
    const CliRun soak = cli.run({QStringLiteral("soak"), project, QStringLiteral("--workers"), QStringLiteral("3"),
                                 QStringLiteral("--seconds"), QStringLiteral("25"), QStringLiteral("--pause-ms"),
                                 QStringLiteral("100"), QStringLiteral("--think-ms"), QStringLiteral("200"),
                                 QStringLiteral("--journals"), cli.file(QStringLiteral("journals")), QStringLiteral("--json"),
                                 json},
                                {}, 300'000);
    QFile written(json);
    QVERIFY2(written.open(QIODevice::ReadOnly), soak.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(written.readAll()).object();
    const QByteArray said = soak.out + soak.err;

    // The disk did fill: writes were refused with the error of a full disk,
    // and only with it.
    const int errors = result.value(QStringLiteral("errors")).toInt();
    QVERIFY2(errors > 0, said.constData());
    QCOMPARE(result.value(QStringLiteral("explainedErrors")).toInt(), errors);
    // What was committed before is all there, whole and once.
    QVERIFY(result.value(QStringLiteral("committedWrites")).toInt() > 0);
    QCOMPARE(result.value(QStringLiteral("lostUpdates")).toInt(-1), 0);
    QCOMPARE(result.value(QStringLiteral("corrupt")).toInt(-1), 0);
    QCOMPARE(result.value(QStringLiteral("unexplainedChanges")).toInt(-1), 0);
    QCOMPARE(result.value(QStringLiteral("integrity")).toString(), QStringLiteral("ok"));
    QVERIFY2(result.value(QStringLiteral("indexAgrees")).toBool(), said.constData());
    QCOMPARE(result.value(QStringLiteral("locksHeldAtEnd")).toInt(-1), 0);
    QVERIFY2(soak.exitCode == 0, said.constData());
}

KIVCARDS_TEST_GUILESS_MAIN(TestSoakDiskFull)
#include "tst_soakdiskfull.moc"
