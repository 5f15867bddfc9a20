// The card lock across users: two processes, each with its own connection to
// the same project file, open the same card. This program is also the other
// user: started with KIVCARDS_LOCK_PEER set, it opens the card and then
// saves or leaves it on the commands it reads.
#include "support/testmain.h"
#include "editor/carddraft.h"
#include "editor/cardexit.h"
#include "editor/cardloader.h"
#include "editor/cardsave.h"
#include "store/appcontext.h"
#include "store/cardlock.h"
#include "editor/cardeditor.h"
#include "store/orgsettings.h"
#include "store/schemaupgrade.h"
#include "store/userregistry.h"
#include "support/scripteddialogs.h"
#include "support/testproject.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QSqlQuery>
#include <QTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Its presence alone makes cardLockMain run this program as the other user instead of the tests;
// Peer's constructor puts it into the child's environment and never into the parent's own.
const char *const PeerVariable = "KIVCARDS_LOCK_PEER";
// Board date handed to the loader with the two labels on every open in this file; it matches the
// Kiv_Start of the cards the tests add.
const QDate Day(2030, 6, 12);

// Loads the organisation settings from the project first and only then sets panelsMax to 20, so
// the override is not replaced by the stored value. The tests and the peer both call it, so both
// users load cards with the same settings.
void prepare(AppContext &context, const QString &user)
{
    context.session.userId = user;
    context.session.userStrength = QStringLiteral("3");
    OrgSettingsStore::loadInto(context.db, context.session.settings);
    context.session.settings.panelsMax = 20;
}

// Keeps only the draft from the load. In the peer this is the step after which the login's
// kivrefopen holds the card's ref, as the tests check with lockOf after reading "opened".
CardDraft openCard(AppContext &context, qint64 ref)
{
    EditorRequest request = EditorRequest::card(ref);
    EditorLoad loaded;
    CardLoader(context, QDate::currentDate()).load(request, {Day, {"One", "Two"}}, loaded);
    return loaded.draft;
}

// The other user: "<project>|<login>|<card>" in the environment; answers
// each command line with one line.
int runPeer()
{
    // QStringList::value gives an empty string for a missing part, so a short variable yields an
    // empty project path or login and card 0 rather than an out-of-range read.
    const QStringList parts = qEnvironmentVariable(PeerVariable).split(QLatin1Char('|'));
    // A fresh settings file for each peer, so the other user shares no settings with the parent;
    // the folder is removed when runPeer returns.
    QTemporaryDir folder;
    SettingsStore settings(folder.filePath(QStringLiteral("settings.ini")));
    ScriptedDialogs dialogs;
    // useProject gives this context its own connection to the project file, separate from the
    // parent's; that is what makes the lock cross users here.
    AppContext context(settings, dialogs);
    context.useProject(parts.value(0));
    prepare(context, parts.value(1));
    CardDraft draft = openCard(context, parts.value(2).toInt());

    // std::endl flushes each line, so the parent's waitForReadyRead sees it at once; a line left
    // in the buffer would make Peer::read give up with "(no answer)".
    auto reply = [](const QString &line) {
        std::cout << line.toStdString() << std::endl;
    };
    // Written only after openCard has returned, so the parent's first read blocks until the lock
    // is held.
    reply(QStringLiteral("opened"));
    std::string line;
    // The loop ends when the parent closes stdin or ends. A command it does not know gets no
    // answer, and the parent's read then waits out its timeout.
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line);
        if (command.startsWith(QStringLiteral("save "))) {
            // Cleared so that a refusal reports this save's message, not one left from the load.
            dialogs.clear();
            // "save " is five characters, so "save alice's version" stores "alice's version" as
            // text 3.
            draft.text(3) = command.mid(5);
            const SaveOutcome outcome = CardSave(context, QDate::currentDate()).save(draft);
            // On a refusal the reply carries the last dialog's text, or nothing after the colon if
            // the save showed no dialog.
            reply(outcome.saved() ? QStringLiteral("saved")
                                  : QStringLiteral("refused: ") + (dialogs.messages.isEmpty() ? QString() : dialogs.last().text));
        } else if (command == QStringLiteral("exit")) {
            reply(CardExit::run(context, QDate::currentDate()).closed ? QStringLiteral("exited")
                                                                      : QStringLiteral("stayed"));
        } else if (command == QStringLiteral("quit")) {
            // Peer's destructor sends this; returning leaves the editor without CardExit, so any
            // lock the peer holds stays in the table.
            return 0;
        }
    }
    return 0;
}

// Runs this same executable with the arguments the test run was given, plus the variable, and
// talks to it one line per command over stdin and stdout. stderr is forwarded, so the peer's
// warnings appear in the parent's output.
class Peer {
public:
    Peer(const QString &project, const QString &user, qint64 ref)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(PeerVariable),
                           project + QLatin1Char('|') + user + QLatin1Char('|') + QString::number(ref));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // start does not wait; the first read is what waits for the peer to have opened the card.
        m_process.start(QCoreApplication::applicationFilePath(), TestMain::selfArguments());
    }
    // Sends quit if the peer still runs and kills it after five seconds. Ending this way never
    // exits the editor, which staleLockMayBeTakenOver relies on to leave a lock behind.
    ~Peer()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(5000))
                m_process.kill();
        }
    }

    // Loops because data can arrive without a whole line. Each wait is capped at 20 s, and the
    // "(no answer)" text makes the following QCOMPARE fail with a readable value instead of
    // hanging. trimmed drops the line end.
    QString read()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000))
                return QStringLiteral("(no answer)");
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // One command gives exactly one answer line, so every command sent must be one the peer
    // replies to, or this waits out the timeout.
    QString ask(const QString &command)
    {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        return read();
    }

private:
    QProcess m_process;
};

}  // namespace

class TestCardLock : public QObject {
    Q_OBJECT

private slots:
    void secondUserIsToldAtOnceAndMayOnlyLook_data();
    void secondUserIsToldAtOnceAndMayOnlyLook();
    void secondUserMayWaitForTheCard_data();
    void secondUserMayWaitForTheCard();
    void staleLockMayBeTakenOver_data();
    void staleLockMayBeTakenOver();
    void onlyLiveLocksOfOtherUsersBind();
    void openEditorKeepsItsLockAlive();
    void olderProjectGetsTheStampColumn();
};

namespace {

// Read through the caller's connection, so it shows what the peer committed.
QString kiv3Of(ProjectDatabase &db, qint64 ref)
{
    return db.scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString();
}

// kivrefopen is the ref of the card the user holds; 0 means none. A missing user row also reads as
// 0, because toInt of a null gives 0.
int lockOf(ProjectDatabase &db, const QString &user)
{
    return db.scalar(QStringLiteral("SELECT kivrefopen FROM tblUsers WHERE userId = ?"), {user}).toInt();
}

// Unlike openCard, this keeps the whole EditorLoad, so the tests can check doneAllowed,
// replicateAllowed and viewOnlyText.
EditorLoad loadCard(AppContext &context, qint64 ref)
{
    EditorRequest request = EditorRequest::card(ref);
    return CardLoader(context, QDate::currentDate()).run(request, {Day, {"One", "Two"}});
}

// The question Bob sees while Alice's lock is live, with \r\n between its lines.
const QString AliceHasIt = QStringLiteral(
    "alice has this KivCard open.\r\n"
    "You may look at it, but only alice can save it until they have finished.\r\n"
    "Click Retry to wait until they have finished and try again, or Cancel to look at it without saving.");

}  // namespace

void TestCardLock::secondUserIsToldAtOnceAndMayOnlyLook_data() { addBothBackendRows(); }

// Alice opens the card first (her own process); Bob, opening it next, is told
// at once and looks without saving; Alice's save goes through.
void TestCardLock::secondUserIsToldAtOnceAndMayOnlyLook()
{
    KIVCARDS_FETCH_BACKEND(backend);
    // The project is made with "bob" as its user, and prepare sets the same login in the session.
    TestProject project(QStringLiteral("bob"), nullptr, backend);
    prepare(project.context(), QStringLiteral("bob"));
    const qint64 ref = qint64(project.addCard({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv3", "original"}}));

    // Alice's peer opens the same file through its own connection; the read blocks until she holds
    // the lock.
    Peer alice(project.path(), QStringLiteral("alice"), ref);
    QCOMPARE(alice.read(), QStringLiteral("opened"));

    // Cancel to the Retry/Cancel question means Bob only looks at the card.
    project.dialogs.answers = {DialogAnswer::Cancel};
    const EditorLoad bobs = loadCard(project.context(), ref);
    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().title, QStringLiteral("KivCard Open"));
    QCOMPARE(project.dialogs.last().text, AliceHasIt);
    QCOMPARE(project.dialogs.last().buttons, MessageButtons::RetryCancel);
    QCOMPARE(bobs.draft.text(3), QStringLiteral("original"));
    QVERIFY(!bobs.doneAllowed);
    QVERIFY(!bobs.replicateAllowed);
    QCOMPARE(bobs.viewOnlyText,
             QStringLiteral("alice has this KivCard open: you may look at it but not save it."));
    // Only Alice holds the lock; Bob's look-only open took none.
    QCOMPARE(lockOf(project.db(), QStringLiteral("alice")), ref);
    QCOMPARE(lockOf(project.db(), QStringLiteral("bob")), 0);

    QCOMPARE(alice.ask(QStringLiteral("save alice's version")), QStringLiteral("saved"));
    QCOMPARE(kiv3Of(project.db(), ref), QStringLiteral("alice's version"));
    // No user, Alice or Bob, holds a lock after her save, so a save lets its lock go.
    QCOMPARE(project.db().scalar(QStringLiteral("SELECT count(*) FROM tblUsers WHERE kivrefopen <> 0")).toInt(), 0);
}

void TestCardLock::secondUserMayWaitForTheCard_data() { addBothBackendRows(); }

// Bob chooses to wait: once Alice has saved, his next try takes the card,
// with her change in it.
void TestCardLock::secondUserMayWaitForTheCard()
{
    KIVCARDS_FETCH_BACKEND(backend);
    TestProject project(QStringLiteral("bob"), nullptr, backend);
    prepare(project.context(), QStringLiteral("bob"));
    const qint64 ref = qint64(project.addCard({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv3", "original"}}));
    Peer alice(project.path(), QStringLiteral("alice"), ref);
    QCOMPARE(alice.read(), QStringLiteral("opened"));

    QString aliceSaid;
    // Runs while the question is on screen, before the scripted Retry is returned, so Alice saves
    // and lets go of her lock in between. aliceSaid makes her save only once if further dialogs
    // appear.
    project.dialogs.whileShown = [&](const RecordedMessage &) {
        if (aliceSaid.isEmpty())
            aliceSaid = alice.ask(QStringLiteral("save alice's version"));
    };
    project.dialogs.answers = {DialogAnswer::Retry};
    EditorLoad bobs = loadCard(project.context(), ref);

    QCOMPARE(aliceSaid, QStringLiteral("saved"));
    // A single question: the retry found the card free and did not ask again.
    QCOMPARE(project.dialogs.titles(), QStringList{"KivCard Open"});
    QVERIFY(bobs.doneAllowed);
    QVERIFY(bobs.viewOnlyText.isEmpty());
    // The card is read after the retry, so Bob's draft already carries Alice's text, and his own
    // save below meets no "KivCard Changed" question.
    QCOMPARE(bobs.draft.text(3), QStringLiteral("alice's version"));
    QCOMPARE(lockOf(project.db(), QStringLiteral("bob")), ref);

    bobs.draft.text(3) = QStringLiteral("bob's version");
    project.dialogs.clear();
    QVERIFY(CardSave(project.context(), QDate::currentDate()).save(bobs.draft).saved());
    QVERIFY(project.dialogs.messages.isEmpty());
    QCOMPARE(kiv3Of(project.db(), ref), QStringLiteral("bob's version"));
}

void TestCardLock::staleLockMayBeTakenOver_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes: taken over") << int(DialogAnswer::Yes);
    QTest::newRow("No: looked at") << int(DialogAnswer::No);
}

// Alice's program stops with the card open (it never leaves the editor and
// its stamp ages); Bob is told who held it and since when, and may take it.
void TestCardLock::staleLockMayBeTakenOver()
{
    QFETCH(int, answer);
    TestProject project(QStringLiteral("bob"));
    prepare(project.context(), QStringLiteral("bob"));
    const qint64 ref = qint64(project.addCard({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv3", "original"}}));
    {
        // Alice is made inside a block so her process ends here without leaving the card.
        Peer alice(project.path(), QStringLiteral("alice"), ref);
        QCOMPARE(alice.read(), QStringLiteral("opened"));
    }  // gone without leaving the card
    QCOMPARE(lockOf(project.db(), QStringLiteral("alice")), ref);
    // One minute past the stale limit. The stamp is written in UTC as its first 19 ISO characters,
    // which cuts off any zone suffix.
    const QDateTime lastSeen = QDateTime::currentDateTimeUtc().addSecs(-CardLock::StaleAfterSeconds - 60);
    project.db().exec(QStringLiteral("UPDATE tblUsers SET lockstamp = ? WHERE userId = 'alice'"),
                      {lastSeen.toString(Qt::ISODate).left(19)});

    project.dialogs.answers = {DialogAnswer(answer)};
    const EditorLoad bobs = loadCard(project.context(), ref);

    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().title, QStringLiteral("KivCard Open"));
    // The question shows the stamp in local time to the minute.
    QCOMPARE(project.dialogs.last().text,
             QStringLiteral("alice opened this KivCard and was last seen working on it at %1; their program may "
                            "have stopped.\r\nClick Yes to take the KivCard over, or No to look at it without saving.")
                 .arg(lastSeen.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"))));
    QCOMPARE(project.dialogs.last().buttons, MessageButtons::YesNo);
    // No: Bob only looks, and no lock is written for him.
    if (answer == int(DialogAnswer::No)) {
        QVERIFY(!bobs.doneAllowed);
        QCOMPARE(lockOf(project.db(), QStringLiteral("bob")), 0);
        return;
    }
    // Yes: Bob's login now holds the card, and his save goes through.
    QVERIFY(bobs.doneAllowed);
    QCOMPARE(lockOf(project.db(), QStringLiteral("bob")), ref);
    CardDraft draft = bobs.draft;
    draft.text(3) = QStringLiteral("bob's version");
    project.dialogs.clear();
    QVERIFY(CardSave(project.context(), QDate::currentDate()).save(draft).saved());
    QCOMPARE(kiv3Of(project.db(), ref), QStringLiteral("bob's version"));
}

void TestCardLock::onlyLiveLocksOfOtherUsersBind()
{
    TestProject project(QStringLiteral("bob"));
    ProjectDatabase &db = project.db();
    const QDate today = QDate::currentDate();
    // Each hold stamps the lock with today: bob on 7, carol on 8, dave on 9.
    CardLock::hold(db, QStringLiteral("bob"), 7, today);
    CardLock::hold(db, QStringLiteral("carol"), 8, today);
    CardLock::hold(db, QStringLiteral("dave"), 9, today);
    // An old stamp makes carol's lock stale, and a NULL stamp (dave) still counts as live (checked
    // for 9 below).
    db.exec(QStringLiteral("UPDATE tblUsers SET lockstamp = '2001-01-01T00:00:00' WHERE userId = 'carol'"));
    db.exec(QStringLiteral("UPDATE tblUsers SET lockstamp = NULL WHERE userId = 'dave'"));  // written before stamps

    // A user's own lock never binds that user, whatever the case of the login.
    QVERIFY(!CardLock::heldElsewhere(db, 7, QStringLiteral("bob")));
    QVERIFY(!CardLock::heldElsewhere(db, 7, QStringLiteral("BOB")));  // logins match without regard to case
    QCOMPARE(CardLock::heldElsewhere(db, 7, QStringLiteral("erin")).value_or(QString()), QStringLiteral("bob"));
    // A stale lock does not bind, yet holder still reports it, flagged stale.
    QVERIFY(!CardLock::heldElsewhere(db, 8, QStringLiteral("erin")));
    QVERIFY(CardLock::holder(db, 8, QStringLiteral("erin"))->stale);
    QCOMPARE(CardLock::heldElsewhere(db, 9, QStringLiteral("erin")).value_or(QString()), QStringLiteral("dave"));

    // The subquery takes one bound value, the asking user, and yields the refs held live by
    // others: 7 and 9, not carol's stale 8. ORDER BY 1 makes the list order fixed.
    QSqlQuery held = db.exec(QStringLiteral("SELECT * FROM ") + CardLock::heldByOthersSubquery(db)
                                 + QStringLiteral(" ORDER BY 1"),
                             {QStringLiteral("erin")});
    QList<int> refs;
    while (held.next())
        refs << held.value(0).toInt();
    QCOMPARE(refs, (QList<int>{7, 9}));

    // The holder's refresh keeps a lock alive, and fails once it is lost.
    db.exec(QStringLiteral("UPDATE tblUsers SET lockstamp = '2001-01-01T00:00:00' WHERE userId = 'bob'"));
    QVERIFY(!CardLock::heldElsewhere(db, 7, QStringLiteral("erin")));
    // refresh renews the stamp of the user's own lock and reports success; it returns false for
    // ref 8, which bob does not hold.
    QVERIFY(CardLock::refresh(db, QStringLiteral("bob"), 7));
    QCOMPARE(CardLock::heldElsewhere(db, 7, QStringLiteral("erin")).value_or(QString()), QStringLiteral("bob"));
    QVERIFY(!CardLock::refresh(db, QStringLiteral("bob"), 8));
}

// The editor refreshes its lock while it is open (every minute in use).
void TestCardLock::openEditorKeepsItsLockAlive()
{
    TestProject project(QStringLiteral("bob"));
    prepare(project.context(), QStringLiteral("bob"));
    const qint64 ref = qint64(project.addCard({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}}));
    // QPointer becomes null once the editor is deleted, which the last step checks.
    QPointer<CardEditor> editor = CardEditor::openCard(project.context(), nullptr, {Day, {"One", "Two"}}, ref);
    QVERIFY(editor);
    // The timer is found by its object name, so that name must stay as it is for this check.
    auto *timer = editor->findChild<QTimer *>(QStringLiteral("tmrLockRefresh"));
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), CardLock::RefreshIntervalMs);

    // Every user's stamp is aged, so as alice sees it the editor's own lock is stale until a
    // refresh runs.
    project.db().exec(QStringLiteral("UPDATE tblUsers SET lockstamp = '2001-01-01T00:00:00'"));
    QVERIFY(CardLock::holder(project.db(), ref, QStringLiteral("alice"))->stale);
    // A 10 ms interval lets the refresh fire within QTRY_VERIFY's wait.
    timer->setInterval(10);
    QTRY_VERIFY(!CardLock::holder(project.db(), ref, QStringLiteral("alice"))->stale);
    editor->exitEditor();
    // QTRY because the editor may be deleted later from the event loop, not within exitEditor.
    QTRY_VERIFY(!editor);
}

// A project made before locks carried a stamp: its locks count as live, and
// its upgrade on opening adds the column (once).
void TestCardLock::olderProjectGetsTheStampColumn()
{
    TestProject project(QStringLiteral("bob"));
    ProjectDatabase &db = project.db();
    // Dropping the column and setting user_version 1 makes the file look like one from before lock
    // stamps.
    db.exec(QStringLiteral("ALTER TABLE tblUsers DROP COLUMN lockstamp"));
    db.exec(QStringLiteral("PRAGMA user_version = 1"));  // as such files were stamped
    db.exec(QStringLiteral("INSERT INTO tblUsers (userId, userdate, kivrefopen) VALUES ('carol', '2001-01-01', 5)"));
    // A lock row with no stamp column still binds other users.
    QCOMPARE(CardLock::heldElsewhere(db, 5, QStringLiteral("bob")).value_or(QString()), QStringLiteral("carol"));
    // Before the column is added (an older file opened read-only cannot get
    // it) the bulk commands still see who holds what.
    QSqlQuery held = db.exec(QStringLiteral("SELECT * FROM ") + CardLock::heldByOthersSubquery(db),
                             {QStringLiteral("bob")});
    QVERIFY(held.next());
    QCOMPARE(held.value(0).toInt(), 5);
    // Ends the open read, so no statement on tblUsers is left active when the upgrade changes the
    // table.
    held.finish();

    const QDate today = QDate::currentDate();
    // recordOpen must work on the file before the column exists and again after.
    UserRegistry::recordOpen(db, QStringLiteral("bob"), today);
    // The first prepare reports Upgrade and the second AsItIs, so the column is added once; the
    // following count checks that it is there exactly once.
    QCOMPARE(ProjectSchema::prepare(db, true).access, SchemaAccess::Upgrade);
    QCOMPARE(ProjectSchema::prepare(db, true).access, SchemaAccess::AsItIs);
    UserRegistry::recordOpen(db, QStringLiteral("bob"), today);
    QCOMPARE(db.columns(QStringLiteral("tblUsers")).count(QStringLiteral("lockstamp")), 1);
    // Carol's row has a NULL stamp after the upgrade and so still binds.
    QCOMPARE(CardLock::heldElsewhere(db, 5, QStringLiteral("bob")).value_or(QString()), QStringLiteral("carol"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 0);
}

// The QApplication is made in both roles; the variable is checked before the test object exists,
// so the peer runs no tests.
int cardLockMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(PeerVariable))
        return runPeer();
    TestCardLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

KIVCARDS_TEST_OWN_MAIN(cardLockMain)

#include "tst_cardlock.moc"
