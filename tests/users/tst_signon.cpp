/*
 * Tests the start-up sign-on. SignOnDialog checks a login and password against the settings and
 * fills in the project session. runSignOn shows that dialog or the first-timer dialog, depending
 * on whether the workstation has an "iconpath" setting. Each test starts from a new test project
 * where Ann is a full user, her password is stored as a hash and the session is signed off. The
 * tests open a fresh dialog, type into its boxes and press its buttons, and messages are recorded
 * in the project's dialogs list. Outcomes are read from the dialog's result and failed-attempt
 * count, and from the session's userId, userStrength, assistMode and abortStartup.
 */
#include "support/testmain.h"
#include "users/firsttimerdialog.h"
#include "users/passwordhash.h"
#include "users/passwordstore.h"
#include "users/scramble.h"
#include "users/signon.h"
#include "users/signondialog.h"

#include "support/dialogdriving.h"
#include "support/testproject.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString Login = QStringLiteral("Ann");
const QString Password = QStringLiteral("Secret");  // exactly 6 characters

// Fills the sign-on's boxes and presses OK.
void signOn(QWidget *dialog, const QString &login, const QString &password)
{
    typeInto(box(dialog, "txtLogin"), login);
    typeInto(box(dialog, "txtPass1"), password);
    // cmdMain(1) is OK; cmdMain(0) is Cancel.
    QTest::mouseClick(button(dialog, "cmdMain(1)"), Qt::LeftButton);
}

// The remaining count and its wording follow this prefix and are compared exactly, spacing
// included.
const QString Invalid = QStringLiteral("Sorry this password seems to be incorrect. You have ");

}  // namespace

class TestSignOn : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void showsItsCaptionsAndStartsInTheLogin();
    void passwordLengthAtSignOn_data();
    void passwordLengthAtSignOn();
    void missingLoginIsNotAnAttempt();
    void unknownLoginIsNotAnAttempt();
    void programSectionIsNoLogin();
    void threeWrongPasswordsEndStartUp();
    void passwordsAreCaseSensitiveLoginsAreNot_data();
    void passwordsAreCaseSensitiveLoginsAreNot();
    void oldScrambledPasswordIsAcceptedOnceThenHashed();
    void rightsAndAssistModeAfterSignOn_data();
    void rightsAndAssistModeAfterSignOn();
    void commandLineFillsTheBoxesOnly();
    void cancelEndsStartUp_data();
    void cancelEndsStartUp();
    void runSignOnChoosesTheDialog_data();
    void runSignOnChoosesTheDialog();

private:
    std::unique_ptr<TestProject> m_project;
    std::unique_ptr<SignOnDialog> m_dialog;
    // Hashing is slow by design: each password is hashed once for all tests.
    QHash<QString, QString> m_hashes;

    AppContext &context() { return m_project->context(); }
    void addUser(const QString &login, const QString &password, const QString &strength);
    SignOnDialog *openDialog();
};

void TestSignOn::initTestCase()
{
    // Only these two passwords have hashes, so addUser must be given one of them.
    for (const QString &password : {Password, QStringLiteral("Dee-pass")})
        m_hashes.insert(password, PasswordHash::make(password));
}

void TestSignOn::init()
{
    // The old dialog goes before the project whose context it was built on is replaced.
    m_dialog.reset();
    m_project = std::make_unique<TestProject>();
    // A workstation that has been set up, with one full user.
    m_project->settings().setProgram(QStringLiteral("iconpath"), m_project->folder() + QLatin1Char('/'));
    addUser(Login, Password, QStringLiteral("3"));
    ProjectSession &session = context().session;
    // Every test starts signed off, so a filled userId after a test can only come from the
    // sign-on.
    session.userId.clear();
    session.userStrength.clear();
}

void TestSignOn::addUser(const QString &login, const QString &password, const QString &strength)
{
    // The stored value is the hash from initTestCase, never the password itself.
    m_project->settings().setUser(login, PasswordStore::PasswordKey, m_hashes.value(password));
    // A null strength writes no Strength value at all, which the third row of the rights test
    // needs.
    if (!strength.isNull())
        m_project->settings().setUser(login, PasswordStore::StrengthKey, strength);
}

SignOnDialog *TestSignOn::openDialog()
{
    // Each call replaces and destroys the previous dialog, so every sign-on starts with a new
    // attempt count.
    m_dialog = std::make_unique<SignOnDialog>(context());
    m_dialog->show();
    m_dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(m_dialog.get()))
        qWarning("the sign-on did not become active");
    return m_dialog.get();
}

void TestSignOn::showsItsCaptionsAndStartsInTheLogin()
{
    SignOnDialog *dialog = openDialog();
    QCOMPARE(dialog->objectName(), QStringLiteral("frmSignOn"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("KivCards Lite Sign On"));
    QCOMPARE(dialog->findChild<QGroupBox *>(QStringLiteral("fraMain"))->title(), QStringLiteral("Please Login"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblMain"))->text(),
             QStringLiteral("Please provide your Username and Password. Remember the Password is Case Sensitive and "
                            "must be at least 6 Characters "));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblLogin"))->text(), QStringLiteral("Login ID"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblPass1"))->text(), QStringLiteral("Password"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblAssist"))->text(), QStringLiteral("Assist Mode"));
    QCOMPARE(dialog->findChild<QCheckBox *>(QStringLiteral("chkAssist"))->toolTip(), QStringLiteral("No Cards Displayed"));
    QCOMPARE(button(dialog, "cmdMain(0)")->text(), QStringLiteral("Cancel"));
    QCOMPARE(button(dialog, "cmdMain(1)")->text(), QStringLiteral("OK"));
    // OK is the default button, so pressing Return in a box signs on.
    QVERIFY(button(dialog, "cmdMain(1)")->isDefault());
    QCOMPARE(box(dialog, "txtPass1")->echoMode(), QLineEdit::Password);
    QVERIFY(box(dialog, "txtLogin")->text().isEmpty());
    QVERIFY(box(dialog, "txtPass1")->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtLogin"));
    // Every control lies inside the dialog.
    for (QWidget *child : dialog->findChildren<QWidget *>()) {
        const QRect inDialog(child->mapTo(dialog, QPoint(0, 0)), child->size());
        QVERIFY2(dialog->rect().contains(inDialog), qPrintable(child->objectName()));
    }
}

void TestSignOn::programSectionIsNoLogin()
{
    SignOnDialog *dialog = openDialog();
    // The name of the program's own settings section is refused as a login, even with a right
    // password.
    signOn(dialog, QStringLiteral("kivcardsettings"), Password);
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("Login Not Allowed"));
    QCOMPARE(m_project->dialogs.last().text,
             QStringLiteral("The login kivcardsettings can not be used,\r\n"
                            "it is the name of the program's own settings.\r\n"
                            "Please choose another login."));
    QCOMPARE(m_project->dialogs.last().icon, MessageIcon::Warning);
    QVERIFY(dialog->isVisible());
    // The refusal is a warning: nobody is signed on, and focus returns to the login.
    QVERIFY(context().session.userId.isEmpty());
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtLogin"));
}

void TestSignOn::passwordLengthAtSignOn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("signedOn");
    QTest::newRow("none") << QString() << false;
    // 5 characters are one short of the minimum. The password is refused with a message but not
    // counted as an attempt.
    QTest::newRow("5 characters") << Password.left(5) << false;
    // Exactly 6 characters, the minimum, signs on.
    QTest::newRow("6 characters") << Password << true;
}

void TestSignOn::passwordLengthAtSignOn()
{
    QFETCH(QString, typed);
    QFETCH(bool, signedOn);
    SignOnDialog *dialog = openDialog();
    signOn(dialog, Login, typed);

    // An accepted sign-on closes the dialog; a refused password leaves it open.
    QCOMPARE(dialog->result() == QDialog::Accepted, signedOn);
    QCOMPARE(dialog->isVisible(), !signedOn);
    if (signedOn) {
        QVERIFY(m_project->dialogs.messages.isEmpty());
        QCOMPARE(context().session.userId, Login);
        return;
    }
    QCOMPARE(m_project->dialogs.messages.size(), 1);
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("Password not Present or Invalid"));
    QCOMPARE(m_project->dialogs.last().text, QStringLiteral("You must provide a password with a minimum of 6 characters"));
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtPass1"));
    QCOMPARE(dialog->failedAttempts(), 0);
    QVERIFY(context().session.userId.isEmpty());
}

void TestSignOn::missingLoginIsNotAnAttempt()
{
    SignOnDialog *dialog = openDialog();
    signOn(dialog, QString(), Password);
    QCOMPARE(m_project->dialogs.titles(), QStringList{QStringLiteral("Login Missing")});
    QCOMPARE(m_project->dialogs.last().text, QStringLiteral("You must provide a Login"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->failedAttempts(), 0);
}

void TestSignOn::unknownLoginIsNotAnAttempt()
{
    SignOnDialog *dialog = openDialog();
    // Four tries with an unknown login: one more than the three wrong passwords allowed.
    for (int i = 0; i < 4; ++i)
        signOn(dialog, QStringLiteral("Bob"), Password);

    QCOMPARE(m_project->dialogs.messages.size(), 4);
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("KivCards Lite Sign On"));
    QCOMPARE(m_project->dialogs.last().text, QStringLiteral("Your logon appears to be incorrect, please check it"));
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtLogin"));
    // Unknown logins count no attempt and never end start-up.
    QCOMPARE(dialog->failedAttempts(), 0);
    QVERIFY(dialog->isVisible());
    QVERIFY(!context().session.abortStartup);

    // The right login still signs on after those.
    signOn(dialog, Login, Password);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void TestSignOn::threeWrongPasswordsEndStartUp()
{
    SignOnDialog *dialog = openDialog();
    signOn(dialog, Login, QStringLiteral("Wrong-1"));
    // After a wrong password the password box is cleared and takes the focus, while the login is
    // kept.
    QVERIFY(box(dialog, "txtPass1")->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtPass1"));
    QCOMPARE(box(dialog, "txtLogin")->text(), Login);
    signOn(dialog, Login, QStringLiteral("Wrong-2"));
    QVERIFY(dialog->isVisible());
    QVERIFY(!context().session.abortStartup);
    // The third wrong password ends start-up.
    signOn(dialog, Login, QStringLiteral("Wrong-3"));

    const QList<RecordedMessage> &messages = m_project->dialogs.messages;
    // Three wrong-password messages are followed by the lock-out message.
    QCOMPARE(messages.size(), 4);
    QCOMPARE(messages.at(0).text, Invalid + QStringLiteral("2  attempts remaining"));
    QCOMPARE(messages.at(1).text, Invalid + QStringLiteral("1 attempt remaining"));
    QCOMPARE(messages.at(2).text, Invalid + QStringLiteral("0  attempts remaining"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(messages.at(i).title, QStringLiteral("Invalid Password Supplied"));
    QCOMPARE(messages.at(3).title, QStringLiteral("More than 3 attempts at Sign On"));
    QCOMPARE(messages.at(3).text, QStringLiteral("Please contact your administrator"));

    QVERIFY(!dialog->isVisible());
    // The dialog is rejected and abortStartup is set, so start-up stops with nobody signed on.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(context().session.abortStartup);
    QVERIFY(context().session.userId.isEmpty());
}

void TestSignOn::passwordsAreCaseSensitiveLoginsAreNot_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("signedOn");
    QTest::newRow("as stored") << Login << Password << true;
    // Logins match whatever their case.
    QTest::newRow("login in capitals") << QStringLiteral("ANN") << Password << true;
    // Any change of case in the password is a wrong attempt.
    QTest::newRow("password in lower case") << Login << Password.toLower() << false;
    QTest::newRow("password in capitals") << Login << Password.toUpper() << false;
}

void TestSignOn::passwordsAreCaseSensitiveLoginsAreNot()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, signedOn);
    SignOnDialog *dialog = openDialog();
    signOn(dialog, login, password);
    QCOMPARE(dialog->result() == QDialog::Accepted, signedOn);
    QCOMPARE(dialog->failedAttempts(), signedOn ? 0 : 1);
    if (!signedOn)
        QCOMPARE(m_project->dialogs.last().title, QStringLiteral("Invalid Password Supplied"));
}

void TestSignOn::oldScrambledPasswordIsAcceptedOnceThenHashed()
{
    // The quote, the percent sign and the accented letters must survive the old scrambled form
    // too.
    const QString password = QStringLiteral("O'Neil%\u00e9t\u00e9");
    // The old form is made with "lanterns", the same key as the default.
    const QString old = Scramble::scrambleString(QStringLiteral("E"), QStringLiteral("lanterns"), password);
    m_project->settings().setUser(QStringLiteral("Cy"), PasswordStore::PasswordKey, old);
    m_project->settings().setUser(QStringLiteral("Cy"), PasswordStore::StrengthKey, QStringLiteral("3"));

    // A wrong password leaves the old form as it was.
    signOn(openDialog(), QStringLiteral("Cy"), QStringLiteral("oneil%\u00e9t\u00e9"));
    QCOMPARE(m_project->settings().user(QStringLiteral("Cy"), PasswordStore::PasswordKey), old);

    SignOnDialog *dialog = openDialog();
    signOn(dialog, QStringLiteral("Cy"), password);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    const QString stored = m_project->settings().user(QStringLiteral("Cy"), PasswordStore::PasswordKey);
    // After the first right sign-on, the stored value is rewritten as a hash.
    QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
    // The new hash matches the same password, so upgrading the stored form does not change the
    // password.
    QVERIFY(PasswordHash::matches(stored, password));

    // The next sign-on goes by the hash.
    dialog = openDialog();
    signOn(dialog, QStringLiteral("Cy"), password);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    dialog = openDialog();
    // The check by hash is still case-sensitive, so this counts one failed attempt.
    signOn(dialog, QStringLiteral("Cy"), password.toUpper());
    QCOMPARE(dialog->failedAttempts(), 1);
}

void TestSignOn::rightsAndAssistModeAfterSignOn_data()
{
    QTest::addColumn<QString>("storedStrength");  // null: no Strength value
    QTest::addColumn<bool>("assist");
    QTest::addColumn<QString>("strength");
    QTest::newRow("full user") << QStringLiteral("3") << false << QStringLiteral("3");
    QTest::newRow("read-only user, assist mode") << QStringLiteral("1") << true << QStringLiteral("1");
    // With no Strength value stored, the session gets "1".
    QTest::newRow("no Strength value") << QString() << false << QStringLiteral("1");
}

void TestSignOn::rightsAndAssistModeAfterSignOn()
{
    QFETCH(QString, storedStrength);
    QFETCH(bool, assist);
    QFETCH(QString, strength);
    addUser(QStringLiteral("Dee"), QStringLiteral("Dee-pass"), storedStrength);

    SignOnDialog *dialog = openDialog();
    // Assist mode is copied from this checkbox into the session.
    dialog->findChild<QCheckBox *>(QStringLiteral("chkAssist"))->setChecked(assist);
    signOn(dialog, QStringLiteral("Dee"), QStringLiteral("Dee-pass"));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(context().session.userId, QStringLiteral("Dee"));
    QCOMPARE(context().session.userStrength, strength);
    QCOMPARE(context().session.assistMode, assist);
    QVERIFY(!context().session.abortStartup);
}

void TestSignOn::commandLineFillsTheBoxesOnly()
{
    // These values stand for a login and password given on the command line.
    context().session.cmdLineUser = Login;
    context().session.cmdLinePassword = Password;
    SignOnDialog *dialog = openDialog();
    QCOMPARE(box(dialog, "txtLogin")->text(), Login);
    QCOMPARE(box(dialog, "txtPass1")->text(), Password);
    // They only fill the boxes: the dialog stays open and nobody is signed on until OK is pressed.
    QVERIFY(dialog->isVisible());
    QVERIFY(context().session.userId.isEmpty());

    QTest::mouseClick(button(dialog, "cmdMain(1)"), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(context().session.userId, Login);
}

void TestSignOn::cancelEndsStartUp_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

void TestSignOn::cancelEndsStartUp()
{
    QFETCH(bool, byEscape);
    SignOnDialog *dialog = openDialog();
    typeInto(box(dialog, "txtLogin"), Login);
    if (byEscape)
        QTest::keyClick(box(dialog, "txtLogin"), Qt::Key_Escape);
    else
        QTest::mouseClick(button(dialog, "cmdMain(0)"), Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // Either way start-up ends, with one warning that a logon and password are needed.
    QVERIFY(context().session.abortStartup);
    QCOMPARE(m_project->dialogs.messages.size(), 1);
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("KivCards Lite Sign On"));
    QCOMPARE(m_project->dialogs.last().text,
             QStringLiteral("You must supply a logon and password for the system to work"));
    QCOMPARE(m_project->dialogs.last().icon, MessageIcon::Warning);
}

void TestSignOn::runSignOnChoosesTheDialog_data()
{
    QTest::addColumn<bool>("setUp");  // "iconpath" is set
    QTest::addColumn<bool>("cancel");
    QTest::newRow("set-up workstation, signed on") << true << false;
    QTest::newRow("set-up workstation, cancelled") << true << true;
    QTest::newRow("new workstation, set up") << false << false;
    QTest::newRow("new workstation, cancelled") << false << true;
}

void TestSignOn::runSignOnChoosesTheDialog()
{
    QFETCH(bool, setUp);
    QFETCH(bool, cancel);
    // These program and user-data folders are handed to runSignOn and removed when the test ends.
    QTemporaryDir program;
    QTemporaryDir userData;
    if (!setUp)
        m_project->settings().setProgram(QStringLiteral("iconpath"), QString());

    QString shownDialog;
    // The zero timer fires once runSignOn's modal dialog runs its own event loop. It then answers
    // whichever dialog is active, as a user would.
    QTimer::singleShot(0, this, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        shownDialog = dialog->objectName();
        if (cancel) {
            QTest::mouseClick(button(dialog, "cmdMain(0)"), Qt::LeftButton);
            return;
        }
        typeInto(box(dialog, "txtLogin"), Login);
        typeInto(box(dialog, "txtPass1"), Password);
        // The first-timer dialog asks for the password a second time.
        if (!setUp)
            typeInto(box(dialog, "txtPass2"), Password);
        QTest::mouseClick(button(dialog, "cmdMain(1)"), Qt::LeftButton);
    });
    // runSignOn returns true when someone signed on and false when the dialog was cancelled.
    const bool signedOn = runSignOn(context(), nullptr, {program.path(), userData.path()});

    QCOMPARE(shownDialog, setUp ? QStringLiteral("frmSignOn") : QStringLiteral("frmFirstTimer"));
    QCOMPARE(signedOn, !cancel);
    QCOMPARE(context().session.abortStartup, cancel);
    QCOMPARE(context().session.userId, cancel ? QString() : Login);
    // After the first-timer set-up, the session's project path exists on disk.
    if (!setUp && !cancel)
        QVERIFY(QFile::exists(context().session.projectPath));
}

KIVCARDS_TEST_MAIN(TestSignOn)
#include "tst_signon.moc"
