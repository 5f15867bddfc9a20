/*
 * Data-driven Qt tests check how UserRights turns a session's userStrength string into
 * permissions, a board caption, a rights name and refusal dialogs. Each test slot reads the rows
 * of its matching _data slot through QFETCH, so each row runs as its own case. rightsByStrength
 * needs only a bare ProjectSession. refusalMessages uses a TestProject whose dialogs record each
 * message raised, so a refusal can be checked by title, text and icon.
 */
#include "support/testmain.h"
#include "users/userrights.h"

#include "support/testproject.h"

#include <QApplication>
#include <QTest>

class TestUserRights : public QObject {
    Q_OBJECT
private slots:
    void rightsByStrength_data();
    void rightsByStrength();
    void refusalMessages_data();
    void refusalMessages();
};

void TestUserRights::rightsByStrength_data()
{
    QTest::addColumn<QString>("strength");
    QTest::addColumn<bool>("canChange");
    QTest::addColumn<bool>("fullUser");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("rightsName");
    // Strength "3" may change things, counts as a full user and leaves the caption exactly as
    // passed in.
    QTest::newRow("full") << QStringLiteral("3") << true << true << QStringLiteral("Acme Ltd") << QStringLiteral("Full User");
    // For strength "1" the caption gains the " - Read Only User" suffix.
    QTest::newRow("read-only") << QStringLiteral("1") << false << false << QStringLiteral("Acme Ltd - Read Only User")
                               << QStringLiteral("Read Only");
    // Only "1" is held back; any other strength may change things, but only
    // "3" shows as a full user.
    QTest::newRow("other strength") << QStringLiteral("2") << true << false << QStringLiteral("Acme Ltd")
                                    << QStringLiteral("Read Only");
}

void TestUserRights::rightsByStrength()
{
    QFETCH(QString, strength);
    QFETCH(bool, canChange);
    QFETCH(bool, fullUser);
    QFETCH(QString, caption);
    QFETCH(QString, rightsName);
    ProjectSession session;
    // Only the strength is set, so each result below depends on this string alone.
    session.userStrength = strength;
    QCOMPARE(UserRights::canChange(session), canChange);
    QCOMPARE(UserRights::isFullUser(session), fullUser);
    QCOMPARE(UserRights::boardCaption(QStringLiteral("Acme Ltd"), session), caption);
    QCOMPARE(UserRights::rightsName(session), rightsName);
}

void TestUserRights::refusalMessages_data()
{
    // Enum values are stored as plain ints in the action and icon columns and cast back in the
    // test slot.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    // Multi-line refusal texts join their lines with CRLF, and the administrator line always comes
    // last.
    const QString crlf = QStringLiteral("\r\n");
    const QString admin = QStringLiteral("If this is incorrect please contact your administrator.");
    // The first three actions give a one-sentence text with no icon; moving cards and saving
    // settings give three CRLF-joined lines with a Warning icon.
    QTest::newRow("Edit menu") << int(UserRights::Guarded::EditMenu) << QStringLiteral("Edit Menu Options Rejection")
                               << QStringLiteral("Sorry your administrator has decided you are Read Only")
                               << int(MessageIcon::None);
    QTest::newRow("replace") << int(UserRights::Guarded::Replace) << QStringLiteral("Sorry No Replace in Read Only Mode")
                             << QStringLiteral("Sorry you are designated as Read Only you can not Replace")
                             << int(MessageIcon::None);
    QTest::newRow("panel rename") << int(UserRights::Guarded::PanelRename) << QStringLiteral("Change Panel Label Denied")
                                  << QStringLiteral("You are a Read Only user so you can't change the label")
                                  << int(MessageIcon::None);
    QTest::newRow("drop a card") << int(UserRights::Guarded::MoveCards) << QStringLiteral("Move KivCards Denied")
                                 << QStringLiteral("Your permissions are for Read Only") + crlf
                                        + QStringLiteral("You can not move KivCards around") + crlf + admin
                                 << int(MessageIcon::Warning);
    QTest::newRow("save settings") << int(UserRights::Guarded::SaveSettings) << QStringLiteral("Save Settings Denied")
                                   << QStringLiteral("Your permissions are for Read Only") + crlf
                                          + QStringLiteral("You can not amend these Settings") + crlf + admin
                                   << int(MessageIcon::Warning);
}

void TestUserRights::refusalMessages()
{
    QFETCH(int, action);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, icon);
    TestProject project;
    // Converts the int from the data row back into the Guarded enum that refuse takes.
    const auto guarded = UserRights::Guarded(action);

    // A full user comes first: refuse returns false and must raise no dialog.
    project.session().userStrength = QStringLiteral("3");
    QVERIFY(!UserRights::refuse(project.context(), guarded));
    QVERIFY(project.dialogs.messages.isEmpty());

    // The same project is reused, and messages was empty before this step, so a size of 1 shows
    // that one refusal raises exactly one dialog.
    project.session().userStrength = QStringLiteral("1");
    QVERIFY(UserRights::refuse(project.context(), guarded));
    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().title, title);
    QCOMPARE(project.dialogs.last().text, text);
    // The recorded icon is cast to int to match the int column.
    QCOMPARE(int(project.dialogs.last().icon), icon);
}

KIVCARDS_TEST_MAIN(TestUserRights)
#include "tst_userrights.moc"
