// A server that asks for a password: the program asks the user in its
// password box, again after a wrong one, gives up on Cancel, and keeps what
// was typed in memory for reconnecting, where it never asks.
#include "support/testmain.h"
#include "common/errornumbers.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "store/serverconnection.h"
#include "support/privateserver.h"
#include "support/scripteddialogs.h"

#include <QtTest>

class TestServerPassword : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { ServerConnection::setPasswordPrompt({}); }
    void askedUntilRightThenKeptForReconnecting();
    void cancelledPromptOpensNothing();

private:
    std::unique_ptr<PrivateServer> m_server;
    QString m_plannerUri;
    ScriptedDialogs m_dialogs;
};

const QString Password = QStringLiteral("s3cret 'pass' %1");

void TestServerPassword::initTestCase()
{
    m_server = std::make_unique<PrivateServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    const QString uri = m_server->newDatabase(QStringLiteral("kivpassword"));
    QVERIFY2(!uri.isEmpty(), qPrintable(m_server->error()));
    Schema::createProject(uri, QStringLiteral("tester"));
    QVERIFY2(m_server->addPasswordLogin(QStringLiteral("planner"), Password), qPrintable(m_server->error()));
    m_plannerUri = QString(uri).replace(QStringLiteral("user=kivcards"), QStringLiteral("user=planner"));
    QVERIFY(m_plannerUri.contains(QStringLiteral("user=planner")));
    ServerConnection::askPasswordsIn(m_dialogs);
}

void TestServerPassword::askedUntilRightThenKeptForReconnecting()
{
    m_dialogs.clear();
    m_dialogs.texts = {QStringLiteral("wrong"), Password};
    ProjectDatabase db(m_plannerUri);
    db.ensureOpen();
    QCOMPARE(db.scalar(QStringLiteral("SELECT current_user")).toString(), QStringLiteral("planner"));
    QCOMPARE(m_dialogs.titles(), QStringList(2, ServerConnection::PasswordTitle));
    QVERIFY(m_dialogs.texts.empty());
    QVERIFY(!db.displayName().contains(Password));

    // Reconnecting (after a lost connection) uses what was typed and never
    // asks; a wrong remembered password is simply not an answer.
    QVERIFY(db.serverProbe()());
    db.replace();
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 0);
    QCOMPARE(m_dialogs.titles().size(), 2);
    ProjectDatabase unasked(m_plannerUri);
    QVERIFY(!unasked.serverProbe()());
    QCOMPARE(m_dialogs.titles().size(), 2);
}

void TestServerPassword::cancelledPromptOpensNothing()
{
    m_dialogs.clear();
    m_dialogs.texts = {std::nullopt};
    ProjectDatabase db(m_plannerUri);
    try {
        db.ensureOpen();
        QFAIL("opened without a password");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::DialogCancelled);
    }
    QVERIFY(!db.isOpen());
    QCOMPARE(m_dialogs.titles(), QStringList{ServerConnection::PasswordTitle});
}

KIVCARDS_TEST_MAIN(TestServerPassword)
#include "tst_serverpassword.moc"
