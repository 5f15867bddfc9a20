// The soak's oracle finds what it is there to find. A small office on a real
// project (file and server): planners' journals written line by line as a
// worker writes them, and the cards changed through the program's card
// writer, or behind its back where a fault is to be shown. Each row is one
// story and what the oracle must make of it.
#include "soak/soakjournal.h"
#include "soak/soakoracle.h"
#include "soak/soakstart.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "support/testmain.h"
#include "support/testproject.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

namespace {

// A project with three cards and the journals of the planners at work on it.
class Office {
public:
    // Adds three cards on panel 1, starting 2030-01-01, 2030-01-02 and 2030-01-03 with texts
    // "Customer 0" to "Customer 2". It then takes the start snapshot after them, so the oracle
    // counts these cards as the project as found and not as changes a journal must explain.
    explicit Office(TestProject::Backend backend) : project(backend)
    {
        for (int card = 0; card < 3; ++card)
            cards << project.addCard({{QStringLiteral("Owning_Panel"), 1},
                                      {QStringLiteral("Kiv_Start"), QStringLiteral("2030-01-0%1").arg(card + 1)},
                                      {QStringLiteral("Kiv3"), QStringLiteral("Customer %1").arg(card)}});
        start = SoakStart::take(project.db());
    }

    ProjectDatabase &db() { return project.db(); }

    // The journal of a planner's process, begun the first time it is needed.
    SoakJournalWriter &journal(const QString &login)
    {
        // Process numbers are handed out in order of first use, and each login gets its own
        // journal file under the temporary folder.
        auto found = m_processOf.find(login);
        if (found == m_processOf.end()) {
            // For example, Anna's first line makes her process 1. Ben's first line then makes his
            // process 2, because the map already holds one entry.
            const int process = int(m_processOf.size()) + 1;
            found = m_processOf.emplace(login, process).first;
            auto writer = std::make_unique<SoakJournalWriter>(SoakJournal::fileName(m_folder.path(), process));
            // The Begin line, with process and login, is written before any other line of the
            // file, so the reader can tie the whole journal to one login.
            writer->write(SoakJournal::Begin, {{QStringLiteral("process"), process}, {QStringLiteral("login"), login}});
            m_journals.emplace(process, std::move(writer));
        }
        // The lookup by process never misses, because both maps are filled together in the branch
        // above.
        return *m_journals.at(found->second);
    }

    // The line is taken by value, so the caller's object is untouched. The seq written here is
    // what ties this intent to the note and outcome of the same operation in this journal.
    void intent(const QString &login, qint64 seq, const QString &kind, QJsonObject line)
    {
        line.insert(QStringLiteral("seq"), seq);
        line.insert(QStringLiteral("kind"), kind);
        journal(login).write(SoakJournal::Intent, line);
    }
    // A note carries only its seq and what the caller puts in it, such as "asked" or "count".
    void note(const QString &login, qint64 seq, QJsonObject line)
    {
        line.insert(QStringLiteral("seq"), seq);
        journal(login).write(SoakJournal::Note, line);
    }
    // Every outcome gets the same fixed duration of 1.0 ms, so a story never depends on timing.
    void outcome(const QString &login, qint64 seq, const QString &kind, const QString &result, QJsonObject line = {})
    {
        line.insert(QStringLiteral("seq"), seq);
        line.insert(QStringLiteral("kind"), kind);
        line.insert(QStringLiteral("result"), result);
        line.insert(QStringLiteral("ms"), 1.0);
        journal(login).write(SoakJournal::Outcome, line);
    }

    // A card change through the program's card writer, as login.
    void write(const QString &login, const QString &kind, qint64 ref, const CardColumns &columns, qint64 guard = -1)
    {
        // The login is set before the writer is made, so the change is made as that planner.
        db().setUserLogin(login);
        CardWriter writer(db(), kind);
        // Exactly one row must change. A guard that does not match the card's version makes the
        // update change nothing, and the test fails here. A guard of -1 means no version check.
        QCOMPARE(writer.update(ref, columns, guard), 1);
        // Without the commit, the writer's changes do not stay in the project.
        writer.commit();
    }
    qint64 insert(const QString &login, const QString &kind, const CardColumns &columns)
    {
        db().setUserLogin(login);
        CardWriter writer(db(), kind);
        const qint64 ref = writer.insert(columns);
        writer.commit();
        return ref;
    }
    // A planner's save as a worker journals and makes it.
    void save(const QString &login, qint64 seq, qint64 ref, qint64 read, const QString &result = SoakJournal::Done)
    {
        const QString token = tokenOf(login, seq);
        intent(login, seq, SoakJournal::Save,
               {{QStringLiteral("ref"), ref}, {QStringLiteral("read"), read}, {QStringLiteral("token"), token}});
        write(login, CardHistory::Kind::Save, ref, saveColumns(token), read);
        outcome(login, seq, SoakJournal::Save, result, {{QStringLiteral("ref"), ref}, {QStringLiteral("guard"), read}});
    }
    // For example, Anna's seq 2 gives "soak01s2".
    static QString tokenOf(const QString &login, qint64 seq) { return login + QStringLiteral("s%1").arg(seq); }
    // The save's values carry its token: the memo as "memo " followed by the token, and Kiv8 as
    // the bare token.
    static CardColumns saveColumns(const QString &token)
    {
        return {{QStringLiteral("Kiv_memo"), QStringLiteral("memo ") + token}, {QStringLiteral("Kiv8"), token}};
    }

    // The soak starts now: what was done so far is the project as found.
    void startNow() { start = SoakStart::take(db()); }

    // Reads each journal back from its file through the reader, not from the writers in memory.
    // The files are read in process-number order, since m_journals is a std::map.
    SoakFindings check()
    {
        QList<SoakJournalContents> journals;
        for (const auto &[process, writer] : m_journals)
            journals << SoakJournalReader::read(SoakJournal::fileName(m_folder.path(), process));
        return SoakOracle(db(), start, journals).check();
    }

    TestProject project;
    QList<qint64> cards;
    // Public so that startNow can move the starting point after a story's own setup.
    SoakStart start;

private:
    // m_folder is declared before the two maps, so they are destroyed first. The journal writers
    // therefore close before the folder and its files are removed.
    QTemporaryDir m_folder;
    std::map<int, std::unique_ptr<SoakJournalWriter>> m_journals;
    std::map<QString, int> m_processOf;
};

using Story = std::function<void(Office &)>;

// The two planners' logins. The torn-line test checks that the reader gives back Anna as the
// journal's login.
const QString Anna = QStringLiteral("soak01");
const QString Ben = QStringLiteral("soak02");

}  // namespace

// Lets a std::function story be held in a QTest data column.
Q_DECLARE_METATYPE(Story)

class TestSoakOracle : public QObject {
    Q_OBJECT
private slots:
    void findsWhatHappened_data();
    void findsWhatHappened();
    void aTornLastLineIsPassedOver();
};

// The last four columns are the counts the oracle must report: lost updates, corrupt, unexplained,
// and uncertain but committed.
void TestSoakOracle::findsWhatHappened_data()
{
    QTest::addColumn<TestProject::Backend>("backend");
    QTest::addColumn<Story>("story");
    QTest::addColumn<int>("lost");
    QTest::addColumn<int>("corrupt");
    QTest::addColumn<int>("unexplained");
    QTest::addColumn<int>("uncertainCommitted");

    const QList<QPair<QString, TestProject::Backend>> backends{{QStringLiteral("file"), TestProject::Backend::File},
                                                               {QStringLiteral("server"), TestProject::Backend::Server}};
    for (const auto &[backendName, backend] : backends) {
        // backendName and backend are copied by init-capture because a structured binding cannot
        // be captured by a C++17 lambda. Rows are named like "file: saves one after the other, …".
        const auto row = [&, backendName = backendName, backend = backend](const char *name, Story story, int lost,
                                                                           int corrupt, int unexplained, int uncertain) {
            QTest::newRow(qPrintable(backendName + QStringLiteral(": ") + QLatin1String(name)))
                << backend << story << lost << corrupt << unexplained << uncertain;
        };
        // Anna saves card 0 over version 0, and it becomes 1. Ben saves over 1, which he read.
        // Anna's second save is on another card, so nothing is lost.
        row("saves one after the other, each over what it read", [](Office &office) {
            office.save(Anna, 1, office.cards.at(0), 0);
            office.save(Ben, 1, office.cards.at(0), 1);
            office.save(Anna, 2, office.cards.at(1), 0);
        }, 0, 0, 0, 0);
        row("a save over a change its planner never saw", [](Office &office) {
            office.save(Anna, 1, office.cards.at(0), 0);
            // Ben read the card before Anna's save and wrote without the guard.
            const QString token = Office::tokenOf(Ben, 1);
            office.intent(Ben, 1, SoakJournal::Save, {{QStringLiteral("ref"), office.cards.at(0)}, {QStringLiteral("read"), 0},
                                                      {QStringLiteral("token"), token}});
            // No guard is passed here, so the write lands on version 1 though Ben journalled a
            // read of 0. That is the one lost update.
            office.write(Ben, CardHistory::Kind::Save, office.cards.at(0), Office::saveColumns(token));
            office.outcome(Ben, 1, SoakJournal::Save, SoakJournal::Done, {{QStringLiteral("guard"), 0}});
        }, 1, 0, 0, 0);
        row("a save over a change its planner was asked about", [](Office &office) {
            office.save(Anna, 1, office.cards.at(0), 0);
            const QString token = Office::tokenOf(Ben, 1);
            office.intent(Ben, 1, SoakJournal::Save, {{QStringLiteral("ref"), office.cards.at(0)}, {QStringLiteral("read"), 0},
                                                      {QStringLiteral("token"), token}});
            // The "asked" note, together with a guard of 1, shows Ben went over Anna's change
            // knowingly, so nothing counts as lost.
            office.note(Ben, 1, {{QStringLiteral("asked"), 1}});
            office.write(Ben, CardHistory::Kind::Save, office.cards.at(0), Office::saveColumns(token), 1);
            office.outcome(Ben, 1, SoakJournal::Save, SoakJournal::Done, {{QStringLiteral("guard"), 1}});
        }, 0, 0, 0, 0);
        // Done is journalled but no write is made, so the project lacks a committed save.
        row("a save journalled as committed that is not in the project", [](Office &office) {
            office.intent(Anna, 1, SoakJournal::Save, {{QStringLiteral("ref"), office.cards.at(0)}, {QStringLiteral("read"), 0},
                                                       {QStringLiteral("token"), Office::tokenOf(Anna, 1)}});
            office.outcome(Anna, 1, SoakJournal::Save, SoakJournal::Done, {{QStringLiteral("guard"), 0}});
        }, 1, 0, 0, 0);
        row("a save journalled as refused that is in the project", [](Office &office) {
            // The change is made, but its outcome says Refused, so it is left unexplained.
            office.save(Anna, 1, office.cards.at(0), 0, SoakJournal::Refused);
        }, 0, 0, 1, 0);
        // No outcome line follows the write, so the save is uncertain and is found committed.
        row("an unfinished save that was committed", [](Office &office) {
            const QString token = Office::tokenOf(Anna, 1);
            office.intent(Anna, 1, SoakJournal::Save, {{QStringLiteral("ref"), office.cards.at(0)}, {QStringLiteral("read"), 0},
                                                       {QStringLiteral("token"), token}});
            office.write(Anna, CardHistory::Kind::Save, office.cards.at(0), Office::saveColumns(token), 0);
        }, 0, 0, 0, 1);
        // An intent with nothing written and no outcome adds to no count. The later save at seq 2
        // is a normal one.
        row("an unfinished save that was not", [](Office &office) {
            office.intent(Anna, 1, SoakJournal::Save, {{QStringLiteral("ref"), office.cards.at(0)}, {QStringLiteral("read"), 0},
                                                       {QStringLiteral("token"), Office::tokenOf(Anna, 1)}});
            office.save(Anna, 2, office.cards.at(1), 0);
        }, 0, 0, 0, 0);
        row("a card changed with its history switched off", [](Office &office) {
            office.save(Anna, 1, office.cards.at(0), 0);
            // The transaction is opened before recording is paused, so the pause, the direct
            // update and the resume commit together, and the card changes with no history of it.
            Transaction transaction(office.db());
            CardHistory::pauseRecording(office.db());
            office.db().exec(QStringLiteral("UPDATE tblKivCards SET Kiv4 = 'behind its back' WHERE Kiv_Ref = ?"),
                             {office.cards.at(0)});
            CardHistory::resumeRecording(office.db());
            transaction.commit();
        }, 0, 1, 0, 0);
        // This login has no journal at all, so its drop cannot be matched to any intent.
        row("a change nobody journalled", [](Office &office) {
            office.write(QStringLiteral("soak09"), CardHistory::Kind::Drop, office.cards.at(2),
                         {{QStringLiteral("Owning_Panel"), 2}}, 0);
        }, 0, 0, 1, 0);
        // Anna's drop goes over version 0 as read. Ben also read 0 but writes with no guard over
        // Anna's version 1, which is the one lost update.
        row("a drop over the version its board showed, and one over a later one", [](Office &office) {
            office.intent(Anna, 1, SoakJournal::Drop, {{QStringLiteral("ref"), office.cards.at(2)}, {QStringLiteral("read"), 0}});
            office.write(Anna, CardHistory::Kind::Drop, office.cards.at(2), {{QStringLiteral("Y_Coord"), 1200.5}}, 0);
            office.outcome(Anna, 1, SoakJournal::Drop, SoakJournal::Done);
            office.intent(Ben, 1, SoakJournal::Drop, {{QStringLiteral("ref"), office.cards.at(2)}, {QStringLiteral("read"), 0}});
            office.write(Ben, CardHistory::Kind::Drop, office.cards.at(2), {{QStringLiteral("Y_Coord"), 1300.25}});
            office.outcome(Ben, 1, SoakJournal::Drop, SoakJournal::Done);
        }, 1, 0, 0, 0);
        row("a replace that changed one of the two cards it counted", [](Office &office) {
            // Both cards get "rare" before startNow, so the oracle treats them as found and not as
            // changes to explain.
            for (const qint64 ref : {office.cards.at(0), office.cards.at(1)})
                office.write(Anna, CardHistory::Kind::Save, ref, {{QStringLiteral("Kiv7"), QStringLiteral("rare")}});
            office.startNow();
            office.intent(Ben, 1, SoakJournal::Replace, {{QStringLiteral("find"), QStringLiteral("rare")},
                                                         {QStringLiteral("replace"), QStringLiteral("soak02r1")}});
            office.note(Ben, 1, {{QStringLiteral("count"), 2}});
            // The note and outcome both count 2, but only card 0 is changed, which is the one
            // corrupt finding.
            office.write(Ben, CardHistory::Kind::Replace, office.cards.at(0), {{QStringLiteral("Kiv7"), QStringLiteral("soak02r1")}});
            office.outcome(Ben, 1, SoakJournal::Replace, SoakJournal::Done, {{QStringLiteral("count"), 2}});
        }, 0, 1, 0, 0);
        row("a fast create written twice", [](Office &office) {
            const QString token = QStringLiteral("soak01f1");
            office.intent(Anna, 1, SoakJournal::FastCreate, {{QStringLiteral("token"), token}});
            const CardColumns card{{QStringLiteral("Owning_Panel"), 3}, {QStringLiteral("Kiv_memo"), token},
                                   {QStringLiteral("Kiv7"), token}, {QStringLiteral("Kiv8"), token}};
            // The same columns are inserted twice, while the outcome names only the first
            // reference, so the doubled card is the one corrupt finding.
            const qint64 ref = office.insert(Anna, CardHistory::Kind::FastCreate, card);
            office.insert(Anna, CardHistory::Kind::FastCreate, card);
            office.outcome(Anna, 1, SoakJournal::FastCreate, SoakJournal::Done, {{QStringLiteral("ref"), ref}});
        }, 0, 1, 0, 0);
        row("a replicate whose outcome nobody saw, all its copies made", [](Office &office) {
            // Both copies are inserted and committed in one writer, but no outcome is journalled,
            // so the replicate is uncertain and is found committed.
            office.intent(Anna, 1, SoakJournal::Replicate, {{QStringLiteral("ref"), office.cards.at(1)}, {QStringLiteral("count"), 2}});
            office.db().setUserLogin(Anna);
            CardWriter writer(office.db(), CardHistory::Kind::Replicate);
            for (int copy = 0; copy < 2; ++copy)
                writer.insert(CardColumns{{QStringLiteral("Owning_Panel"), 1}, {QStringLiteral("Kiv3"), QStringLiteral("Customer 1")}});
            writer.commit();
        }, 0, 0, 0, 1);
    }
}

// Runs the row's story on a fresh Office and compares the oracle's counts. The oracle's problems
// are joined as the failure message.
void TestSoakOracle::findsWhatHappened()
{
    KIVCARDS_FETCH_BACKEND(backend);
    QFETCH(Story, story);
    QFETCH(int, lost);
    QFETCH(int, corrupt);
    QFETCH(int, unexplained);
    QFETCH(int, uncertainCommitted);
    Office office(backend);
    story(office);
    const SoakFindings found = office.check();
    const QByteArray problems = found.problems.join(QLatin1Char('\n')).toUtf8();
    QVERIFY2(found.lostUpdates == lost, problems.constData());
    QVERIFY2(found.corrupt == corrupt, problems.constData());
    QVERIFY2(found.unexplained == unexplained, problems.constData());
    QCOMPARE(found.uncertainCommitted, uncertainCommitted);
    // Only the three fault counts decide passed(). Uncertain but committed writes do not make a
    // run fail.
    QCOMPARE(found.passed(), lost + corrupt + unexplained == 0);
}

// A journal whose final line was cut off mid-write is still read: the cut line is counted, and the
// lines before it are kept.
void TestSoakOracle::aTornLastLineIsPassedOver()
{
    QTemporaryDir folder;
    const QString path = SoakJournal::fileName(folder.path(), 7);
    {
        SoakJournalWriter journal(path);
        journal.write(SoakJournal::Begin, {{QStringLiteral("process"), 7}, {QStringLiteral("login"), Anna}});
        journal.write(SoakJournal::Intent, {{QStringLiteral("seq"), 1}, {QStringLiteral("kind"), SoakJournal::Save},
                                            {QStringLiteral("token"), QStringLiteral("t1")}});
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    // The fragment has no closing brace and no line end, like a line cut off mid-write.
    file.write(R"({"t":"outcome","seq":1,"kind":"save","res)");
    file.close();

    const SoakJournalContents read = SoakJournalReader::read(path);
    QCOMPARE(read.tornLines, 1);
    QCOMPARE(read.login, Anna);
    QCOMPARE(read.writes.size(), 1);
    // The intent has lost its outcome to the torn line, so it reads as uncertain.
    QVERIFY(read.writes.first().uncertain());
    QCOMPARE(read.writes.first().intent.value(QStringLiteral("token")).toString(), QStringLiteral("t1"));
}

KIVCARDS_TEST_GUILESS_MAIN(TestSoakOracle)
#include "tst_soakoracle.moc"
