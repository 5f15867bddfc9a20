// The card lock across users: two processes, each with its own connection to
// the same project file, open the same card. This program is also the other
// user: started with KIVCARDS_LOCK_PEER set, it opens the card and then
// saves or leaves it on the commands it reads.
#include "editor/carddraft.h"
#include "editor/cardexit.h"
#include "editor/cardloader.h"
#include "editor/cardsave.h"
#include "store/appcontext.h"
#include "store/cardlock.h"
#include "store/orgsettings.h"
#include "support/scripteddialogs.h"
#include "support/testproject.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const char *const PeerVariable = "KIVCARDS_LOCK_PEER";
const QDate Day(2030, 6, 12);

void prepare(AppContext &context, const QString &user)
{
    context.state.userId = user;
    context.state.userStrength = QStringLiteral("3");
    OrgSettingsStore::loadInto(context.db, context.state);
    context.state.panelsMax = 20;
}

CardDraft openCard(AppContext &context, qint32 ref)
{
    context.state.openCardRef = ref;
    EditorLoad loaded;
    CardLoader(context, QDate::currentDate()).load({Day, {"One", "Two"}}, loaded);
    return loaded.draft;
}

// The other user: "<project>|<login>|<card>" in the environment; answers
// each command line with one line.
int runPeer()
{
    const QStringList parts = qEnvironmentVariable(PeerVariable).split(QLatin1Char('|'));
    QTemporaryDir folder;
    SettingsStore settings(folder.filePath(QStringLiteral("settings.ini")));
    ScriptedDialogs dialogs;
    AppContext context(settings, dialogs);
    context.useProject(parts.value(0));
    prepare(context, parts.value(1));
    CardDraft draft = openCard(context, parts.value(2).toInt());

    auto reply = [](const QString &line) {
        std::cout << line.toStdString() << std::endl;
    };
    reply(QStringLiteral("opened"));
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line);
        if (command.startsWith(QStringLiteral("save "))) {
            dialogs.clear();
            draft.text(3) = command.mid(5);
            const SaveOutcome outcome = CardSave(context, QDate::currentDate()).save(draft);
            reply(outcome.saved() ? QStringLiteral("saved")
                                  : QStringLiteral("refused: ") + (dialogs.messages.isEmpty() ? QString() : dialogs.last().text));
        } else if (command == QStringLiteral("exit")) {
            reply(CardExit::run(context, QDate::currentDate()).closed ? QStringLiteral("exited")
                                                                      : QStringLiteral("stayed"));
        } else if (command == QStringLiteral("quit")) {
            return 0;
        }
    }
    return 0;
}

class Peer {
public:
    Peer(const QString &project, const QString &user, qint32 ref)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(PeerVariable),
                           project + QLatin1Char('|') + user + QLatin1Char('|') + QString::number(ref));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Peer()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(5000))
                m_process.kill();
        }
    }

    QString read()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000))
                return QStringLiteral("(no answer)");
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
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
    void openCardRefusesTheOtherUsersSave();
    void lockIsOnlyTheOtherUsers();
};

void TestCardLock::openCardRefusesTheOtherUsersSave()
{
    TestProject project(QStringLiteral("bob"));
    prepare(project.context(), QStringLiteral("bob"));
    const qint32 ref = qint32(project.addCard({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv3", "original"}}));
    auto kiv3 = [&] {
        return project.db().scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString();
    };

    Peer alice(project.path(), QStringLiteral("alice"), ref);
    QCOMPARE(alice.read(), QStringLiteral("opened"));

    CardDraft mine = openCard(project.context(), ref);
    mine.text(3) = QStringLiteral("bob's version");
    SaveOutcome outcome = CardSave(project.context(), QDate::currentDate()).save(mine);
    QCOMPARE(outcome.status, SaveOutcome::Status::Stopped);
    QCOMPARE(project.dialogs.last().title, QString());
    QCOMPARE(project.dialogs.last().text,
             QStringLiteral("alice has this KivCard open, try again later or ask the other user to exit"));
    QCOMPARE(kiv3(), QStringLiteral("original"));

    // While both have it open, each save is refused.
    QCOMPARE(alice.ask(QStringLiteral("save alice's version")),
             QStringLiteral("refused: bob has this KivCard open, try again later or ask the other user to exit"));
    QCOMPARE(kiv3(), QStringLiteral("original"));

    // Once alice has left, bob's save wins.
    QCOMPARE(alice.ask(QStringLiteral("exit")), QStringLiteral("exited"));
    project.dialogs.clear();
    outcome = CardSave(project.context(), QDate::currentDate()).save(mine);
    QVERIFY(outcome.saved());
    QVERIFY(project.dialogs.messages.isEmpty());
    QCOMPARE(kiv3(), QStringLiteral("bob's version"));
    QCOMPARE(project.db()
                 .scalar(QStringLiteral("SELECT count(*) FROM tblUsers WHERE kivrefopen <> 0"))
                 .toInt(),
             0);
}

void TestCardLock::lockIsOnlyTheOtherUsers()
{
    TestProject project(QStringLiteral("bob"));
    ProjectDatabase &db = project.db();
    const QDate today = QDate::currentDate();
    CardLock::hold(db, QStringLiteral("bob"), 7, today);
    QVERIFY(!CardLock::heldElsewhere(db, 7, QStringLiteral("bob")));
    QVERIFY(!CardLock::heldElsewhere(db, 7, QStringLiteral("BOB")));  // logins match without regard to case
    QCOMPARE(CardLock::heldElsewhere(db, 7, QStringLiteral("carol")).value_or(QString()), QStringLiteral("bob"));

    // A held card is refused without touching the user's own row.
    CardLock::hold(db, QStringLiteral("carol"), 9, today);
    QCOMPARE(CardLock::checkAndRelease(db, 7, QStringLiteral("carol"), today).value_or(QString()),
             QStringLiteral("bob"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT kivrefopen FROM tblUsers WHERE userId = 'carol'")).toInt(), 9);

    CardLock::release(db, QStringLiteral("bob"), today);
    QVERIFY(!CardLock::checkAndRelease(db, 7, QStringLiteral("carol"), today));
    QCOMPARE(db.scalar(QStringLiteral("SELECT kivrefopen FROM tblUsers WHERE userId = 'carol'")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblUsers")).toInt(), 2);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(PeerVariable))
        return runPeer();
    TestCardLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cardlock.moc"
