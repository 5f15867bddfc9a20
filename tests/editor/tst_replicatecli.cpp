// kivcards-cli replicate, run as the real program on a real project file:
// the copies it makes and reports, the checks that stop it, and its answers
// to bad arguments.
#include "support/testmain.h"
#include "store/projectdatabase.h"
#include "support/clirunner.h"
#include "support/testproject.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Each test builds its own Fixture, so each starts from a fresh project holding only the source
// card. The program is then started against that project's file.
class Fixture {
public:
    Fixture()
    {
        // The source card is on Wednesday 2030-06-12 from 09:00 to 10:00 on panel 2, with Kiv3
        // "Alpha". Its reference is kept so tests can pass it as --ref.
        source = qint32(project.addCard({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv_End", "2030-06-12"},
                                         {"Start_Time", "09:00:00"}, {"End_Time", "10:00:00"}, {"Kiv3", "Alpha"}}));
        // Retro is allowed by default, so a run is not refused just for its dates.
        // retroSettingStopsTheRun turns it off to see the refusal.
        setOrg(QStringLiteral("Allow_Retro = 1"));
        // These arguments go on the end of every run, so the copies are written as this user.
        // writesTheCopiesAndReportsThem checks that User_Id on a copy reads "planner".
        planner = cli.addUser(QStringLiteral("planner"), QStringLiteral("planner-pass"));
    }

    // The text is put into the SET clause as it stands, so callers pass comma-separated "Column =
    // value" pairs. Only the Org_Id = 1 row changes.
    void setOrg(const QString &assignments)
    {
        project.db().exec(QStringLiteral("UPDATE tblOrg SET %1 WHERE Org_Id = 1").arg(assignments));
    }

    // The command line comes out as "replicate <project path> <arguments> <user arguments>". The
    // path is prepended first and "replicate" second, so the verb ends up in front.
    CliRun run(QStringList arguments) const
    {
        arguments.prepend(project.path());
        arguments.prepend(QStringLiteral("replicate"));
        return cli.run(arguments + planner);
    }

    // This counts every card row. The fixture leaves one, so a run that writes nothing keeps the
    // count at 1.
    int cardCount() { return project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(); }

    CliRunner cli;
    QStringList planner;
    TestProject project;
    qint32 source = 0;
};

// Each element goes through QVariant, so both numbers and strings come back as text. A value that
// is not an array gives an empty list.
QStringList texts(const QJsonValue &array)
{
    QStringList list;
    for (const QJsonValue &value : array.toArray())
        list << value.toVariant().toString();
    return list;
}

}  // namespace

class TestReplicateCli : public QObject {
    Q_OBJECT

private slots:
    void writesTheCopiesAndReportsThem();
    void weeksAheadCountsFromTheCard();
    void badArgumentsAndMissingCards_data();
    void badArgumentsAndMissingCards();
    void retroSettingStopsTheRun();
    void aBookingQuestionCountsAsNo();
    void copiesPastTheLastDateWriteNothing();
};

void TestReplicateCli::writesTheCopiesAndReportsThem()
{
    Fixture f;
    // 2030-06-14 is a Friday. Three weekdays from it skip Saturday the 15th and Sunday the 16th,
    // giving the 14th, the 17th and the 18th.
    const CliRun run = f.run({"--ref", QString::number(f.source), "--option", "weekdays", "--count", "3", "--from",
                              "2030-06-14"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject json = run.json();
    // QJsonObject keeps its keys sorted, so this exact list also shows that the answer has no
    // other keys.
    QCOMPARE(json.keys(), (QStringList{"created", "dates", "message"}));
    QCOMPARE(texts(json.value("dates")), (QStringList{"2030-06-14", "2030-06-17", "2030-06-18"}));
    QCOMPARE(json.value("message").toString(), QStringLiteral("KivCards added for 3 Weekdays"));
    const QJsonArray created = json.value("created").toArray();
    QCOMPARE(created.size(), 3);
    // The project now holds the source card plus the three copies.
    QCOMPARE(f.cardCount(), 4);
    // The last created reference is the copy for the last date. It must carry the source's Kiv3
    // and the running user.
    const auto copy = f.project.db().first(QStringLiteral("SELECT Kiv3, User_Id, Kiv_Start FROM tblKivCards WHERE Kiv_Ref = ?"),
                                           {created.at(2).toInt()});
    QVERIFY(copy);
    QCOMPARE(copy->value(0).toString(), QStringLiteral("Alpha"));
    QCOMPARE(copy->value(1).toString(), QStringLiteral("planner"));
    QCOMPARE(copy->value(2).toString(), QStringLiteral("2030-06-18"));
}

void TestReplicateCli::weeksAheadCountsFromTheCard()
{
    Fixture f;
    // No --from is given, and the date counts from the card's own 2030-06-12. Two weeks ahead is
    // 2030-06-26, which makes a single copy.
    const CliRun run = f.run({"--ref", QString::number(f.source), "--option", "weeks-ahead", "--count", "2"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(texts(run.json().value("dates")), QStringList{"2030-06-26"});
    QCOMPARE(run.json().value("message").toString(), QStringLiteral("KivCards added for 2 Weeks ahead"));
}

void TestReplicateCli::badArgumentsAndMissingCards_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    // Each row pairs bad arguments with a piece of the expected error text. A count of 0 gets the
    // same answer as a count that is not a number. The largest count allowed is 999, and --from
    // must fall from 0001-01-01 to 9999-12-31.
    QTest::newRow("no such card") << QStringList{"--ref", "999", "--option", "once"} << "there is no KivCard 999";
    QTest::newRow("unknown option") << QStringList{"--ref", "1", "--option", "yearly"} << "--option must be one of";
    QTest::newRow("count not a number") << QStringList{"--ref", "1", "--option", "daily", "--count", "ten"}
                                        << "You must supply Numbers";
    QTest::newRow("count too big") << QStringList{"--ref", "1", "--option", "daily", "--count", "1000"}
                                   << "Sorry a Maximum of 999 Replications is allowed";
    QTest::newRow("impossible date") << QStringList{"--ref", "1", "--option", "once", "--from", "2030-02-30"}
                                     << "--from must be a real date";
    QTest::newRow("no reference") << QStringList{"--option", "once"} << "--ref missing";
    QTest::newRow("count nought") << QStringList{"--ref", "1", "--option", "daily", "--count", "0"}
                                  << "You must supply Numbers";
    QTest::newRow("year before 1") << QStringList{"--ref", "1", "--option", "once", "--from", "-0001-01-01"}
                                   << "--from must be a real date written YYYY-MM-DD, from 0001-01-01 to 9999-12-31";
    QTest::newRow("year 10000") << QStringList{"--ref", "1", "--option", "once", "--from", "10000-01-01"}
                                << "--from must be a real date";
}

void TestReplicateCli::badArgumentsAndMissingCards()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    Fixture f;
    const CliRun run = f.run(arguments);
    // Exit code 2 marks argument and lookup errors. If the check fails, the program's stderr is
    // shown, and nothing may have been written.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(QString::fromUtf8(run.err).contains(said), run.err.constData());
    QCOMPARE(f.cardCount(), 1);
}

void TestReplicateCli::retroSettingStopsTheRun()
{
    Fixture f;
    f.setOrg(QStringLiteral("Allow_Retro = 0"));
    // This is yesterday as the clock stands when the test runs. With Allow_Retro set to 0, that is
    // enough to be refused.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    const CliRun run = f.run({"--ref", QString::number(f.source), "--option", "daily", "--count", "3", "--from", yesterday});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(QString::fromUtf8(run.err).contains(QStringLiteral("OOOOOpppps: You are trying to add a job prior to todays date")));
    // The refusal takes up a single line of stderr.
    QVERIFY(!run.err.trimmed().contains('\n'));
    // The run covers yesterday, today and tomorrow, yet none of the copies is written, including
    // those not in the past.
    QCOMPARE(f.cardCount(), 1);
}

void TestReplicateCli::aBookingQuestionCountsAsNo()
{
    Fixture f;
    f.setOrg(QStringLiteral("Time_banding = 1, Time_banding_units = 1, Time_banding_int = '01:00:00'"));
    // This second card, on 2030-07-03 from 08:30 to 09:30, overlaps the source's 09:00 to 10:00.
    // The third daily copy from 2030-07-01 therefore conflicts with it.
    f.project.addCard({{"Owning_Panel", 2}, {"Kiv_Start", "2030-07-03"}, {"Kiv_End", "2030-07-03"},
                       {"Start_Time", "08:30:00"}, {"End_Time", "09:30:00"}});
    const QStringList arguments{"--ref", QString::number(f.source), "--option", "daily", "--count", "5", "--from",
                                "2030-07-01"};

    CliRun run = f.run(QStringList(arguments) << "--warn-conflicts");
    // When the conflict question is asked during the run, it is taken as "no". The copies for
    // 07-01 and 07-02, made before the conflict, are reported and kept, the message is empty and
    // the exit code is 1.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(texts(run.json().value("dates")), (QStringList{"2030-07-01", "2030-07-02"}));
    QCOMPARE(run.json().value("message").toString(), QString());
    QVERIFY(QString::fromUtf8(run.err).contains(QStringLiteral("Replicate - Earlier Bookings with later finishes")));
    // The count is the source, the overlapping card and the two copies made before the stop.
    QCOMPARE(f.cardCount(), 4);

    // Without the warning every copy is written.
    run = f.run(arguments);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json().value("created").toArray().size(), 5);
    // Here all five daily copies are written on top of the four cards already there, 4 + 5 = 9.
    QCOMPARE(f.cardCount(), 9);
}

void TestReplicateCli::copiesPastTheLastDateWriteNothing()
{
    Fixture f;
    // Ten daily copies from 9999-12-27 fill the 27th to the 31st, and the sixth would fall on
    // 10000-01-01. That one date is enough for nothing at all to be written.
    const CliRun run = f.run({"--ref", QString::number(f.source), "--option", "daily", "--count", "10", "--from",
                              "9999-12-27"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(QStringLiteral(
                 "Date Out of Range: A copy dated 10000-01-01 is outside the dates KivCards can hold")),
             run.err.constData());
    QCOMPARE(f.cardCount(), 1);
}

KIVCARDS_TEST_MAIN(TestReplicateCli)
#include "tst_replicatecli.moc"
