// Another file renamed over the open project (a backup copy restored, a
// synchronising tool): writes never go on into the old, unlinked file, the
// user is told, and the file now at the path is opened again.
#include "support/testmain.h"
#include "board/commandrunner.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/projectdatabase.h"
#include "support/recordingboard.h"
#include "support/testproject.h"

#include <QFile>
#include <QtTest>

#include <cstdio>

namespace {

const QString Replaced =
    QStringLiteral("The project file has been replaced by another file; KivCards will open it again.");

int cardsIn(const QString &path)
{
    ProjectDatabase db(path);
    return db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt();
}

// A project with one card, its connection open, and a copy of it with a
// second card ready to be renamed over it.
struct SwapFixture {
    TestProject project;
    QString restored;

    SwapFixture()
    {
        project.addCard({{QStringLiteral("Owning_Panel"), 1}, {QStringLiteral("Kiv3"), QStringLiteral("first")}});
        restored = project.filePath(QStringLiteral("restored.mdb"));
        QFile::copy(project.path(), restored);
        ProjectDatabase copy(restored);
        copy.exec(QStringLiteral("INSERT INTO tblKivCards (Owning_Panel, Kiv3) VALUES (2, 'restored')"));
        project.db().ensureOpen();
    }

    // rename(2): the path names the other file at once; the connection
    // still holds the old one.
    bool swap() { return std::rename(QFile::encodeName(restored).constData(), QFile::encodeName(project.path()).constData()) == 0; }

    void addCard(const QString &text)
    {
        Transaction transaction(project.db());
        project.db().exec(QStringLiteral("INSERT INTO tblKivCards (Owning_Panel, Kiv3) VALUES (3, ?)"), {text});
        transaction.commit();
    }
};

void expectReplaced(const std::function<void()> &write)
{
    try {
        write();
        QFAIL("the write was reported as done");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::ProjectReplaced);
        QCOMPARE(error.description(), Replaced);
    }
}

}  // namespace

class TestReplacedFile : public QObject {
    Q_OBJECT
private slots:
    void writeAfterTheSwapIsRefusedThenGoesToTheNewFile();
    void swapDuringTheWriteIsNotReportedAsDone();
    void theRefreshNoticesTheSwap();
    void aCommandSaysSoAndLoadsTheBoardAgain();
};

void TestReplacedFile::writeAfterTheSwapIsRefusedThenGoesToTheNewFile()
{
    SwapFixture fixture;
    QVERIFY(fixture.swap());
    expectReplaced([&] { fixture.addCard(QStringLiteral("lost")); });
    QCOMPARE(cardsIn(fixture.project.path()), 2);

    // The connection has let go of the old file: the next write reaches the
    // file at the path.
    fixture.addCard(QStringLiteral("kept"));
    QCOMPARE(cardsIn(fixture.project.path()), 3);
    ProjectDatabase check(fixture.project.path());
    QCOMPARE(check.scalar(QStringLiteral("SELECT group_concat(Kiv3, ',') FROM (SELECT Kiv3 FROM tblKivCards ORDER BY Kiv_Ref)"))
                 .toString(),
             QStringLiteral("first,restored,kept"));
}

void TestReplacedFile::swapDuringTheWriteIsNotReportedAsDone()
{
    SwapFixture fixture;
    ProjectDatabase &db = fixture.project.db();
    expectReplaced([&] {
        CardWriter writer(db, CardHistory::Kind::Update);
        writer.update(1, {{QStringLiteral("Kiv3"), QStringLiteral("changed")}});
        QVERIFY(fixture.swap());
        writer.commit();
    });
    QVERIFY(!db.inWriteTransaction());
    ProjectDatabase check(fixture.project.path());
    QCOMPARE(check.scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = 1")).toString(),
             QStringLiteral("first"));
    QCOMPARE(cardsIn(fixture.project.path()), 2);
}

void TestReplacedFile::theRefreshNoticesTheSwap()
{
    SwapFixture fixture;
    ProjectDatabase &db = fixture.project.db();
    db.dataVersion();
    const int generation = db.generation();
    QVERIFY(fixture.swap());
    expectReplaced([&] { db.dataVersion(); });
    QCOMPARE(db.generation(), generation + 1);
    db.dataVersion();  // said once; now on the new file
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 2);
}

void TestReplacedFile::aCommandSaysSoAndLoadsTheBoardAgain()
{
    SwapFixture fixture;
    RecordingBoard board;
    QVERIFY(fixture.swap());
    bool done = false;
    CommandRunner(fixture.project.context(), board).run(QStringLiteral("Replace Click"), [&] {
        fixture.addCard(QStringLiteral("lost"));
        done = true;
    });
    QVERIFY(!done);
    QCOMPARE(fixture.project.dialogs.titles(), QStringList{QStringLiteral("KivCards")});
    QCOMPARE(fixture.project.dialogs.last().text, Replaced);
    QCOMPARE(fixture.project.dialogs.last().icon, MessageIcon::Warning);
    QCOMPARE(board.calls, (QStringList{"suspend", "reload"}));
    QCOMPARE(cardsIn(fixture.project.path()), 2);
}

KIVCARDS_TEST_MAIN(TestReplacedFile)
#include "tst_replacedfile.moc"
