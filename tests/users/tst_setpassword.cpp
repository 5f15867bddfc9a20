/*
 * Drives the non-modal change-password dialog through its three steps: login and current password,
 * then the new password, then the same new password again to confirm it. Each test starts from its
 * own test project. There, Ann's stored password is a hash of Secret1 and her Strength is 3, and
 * the dialog is opened with a fresh main window as parent. The tests type into the dialog's boxes
 * and click its buttons as a user would. Messages the dialog raises are recorded in the project's
 * dialogs list, where the tests count and read them. signOnCheck runs the real sign-on check to
 * show which password the settings now accept.
 */
#include "support/testmain.h"
#include "users/passwordhash.h"
#include "users/passwordstore.h"
#include "users/scramble.h"
#include "users/setpassworddialog.h"
#include "users/signoncheck.h"

#include "support/dialogdriving.h"
#include "support/testproject.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Current is 7 characters, one over the minimum of 6 that the dialog demands.
const QString Login = QStringLiteral("Ann");
const QString Current = QStringLiteral("Secret1");
// The new password holds a quote, a percent sign and an accented letter, so the change must store
// characters beyond plain ASCII letters.
const QString NewPassword = QStringLiteral("N\u00e9w'50%pass");

QLabel *label(QWidget *dialog, const char *name) { return dialog->findChild<QLabel *>(QLatin1String(name)); }

// cmdMain(1) is the OK button; cmdMain(0) is Cancel, as the cancel test shows.
void pressOk(QWidget *dialog)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdMain(1)")), Qt::LeftButton);
}

// Login and current password, then OK.
void giveCurrent(QWidget *dialog, const QString &login, const QString &current)
{
    typeInto(box(dialog, "txtLogin"), login);
    typeInto(box(dialog, "txtPass1"), current);
    pressOk(dialog);
}

// The new-password box, then OK.
void giveNew(QWidget *dialog, const QString &text)
{
    typeInto(box(dialog, "txtPass2"), text);
    pressOk(dialog);
}

// This is the fixed start of the wrong-password message. The remaining count and its wording
// follow and are compared exactly, spacing included.
const QString Invalid = QStringLiteral("Sorry this password seems to be incorrect. You have ");

}  // namespace

class TestSetPassword : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheSignedOnUsersRights_data();
    void showsTheSignedOnUsersRights();
    void refusesBeforeTheCurrentPasswordIsRight_data();
    void refusesBeforeTheCurrentPasswordIsRight();
    void changedPasswordSignsOnAndTheOldOneNoLonger_data();
    void changedPasswordSignsOnAndTheOldOneNoLonger();
    void newPasswordSameAsOldOrTooShortStaysAtItsStep();
    void mismatchedConfirmationKeepsTheOldPassword();
    void wrongAttemptsOutliveReopening();
    void cancelChangesNothingAndReopeningStartsAgain();

private:
    std::unique_ptr<TestProject> m_project;
    std::unique_ptr<QWidget> m_mainWindow;
    // This is the hash of Current, made once in initTestCase because hashing is slow. Each init
    // writes it back, so every test starts from the same stored password.
    QString m_currentHash;

    AppContext &context() { return m_project->context(); }
    SetPasswordDialog *open();
    PasswordStore::Check signOnCheck(const QString &password);
};

void TestSetPassword::initTestCase() { m_currentHash = PasswordHash::make(Current); }

void TestSetPassword::init()
{
    // Each test gets a new project signed on as Login, so settings written in one test never reach
    // the next.
    m_project = std::make_unique<TestProject>(Login);
    m_project->settings().setUser(Login, PasswordStore::PasswordKey, m_currentHash);
    m_project->settings().setUser(Login, PasswordStore::StrengthKey, QStringLiteral("3"));
    m_mainWindow = std::make_unique<QWidget>();
}

void TestSetPassword::cleanup() { m_mainWindow.reset(); }

SetPasswordDialog *TestSetPassword::open()
{
    // Reopening after a close can hand back the same dialog object, as
    // wrongAttemptsOutliveReopening checks.
    SetPasswordDialog *dialog = showChangePassword(context(), m_mainWindow.get());
    // A slow activation only warns here. The focus checks in the tests still fail if the dialog
    // never became active.
    if (!QTest::qWaitForWindowActive(dialog))
        qWarning("the change-password dialog did not become active");
    return dialog;
}

PasswordStore::Check TestSetPassword::signOnCheck(const QString &password)
{
    // A separate session is used, so checking a password never signs anyone on in the project's
    // own session.
    ProjectSession session;
    SignOnCheck check(m_project->settings(), session);
    const SignOnCheck::Result result = check.submit(Login, password, false).result;
    if (result == SignOnCheck::Result::SignedOn)
        return PasswordStore::Check::Right;
    // Any result other than signed on or wrong password is reported as UnknownLogin.
    return result == SignOnCheck::Result::WrongPassword ? PasswordStore::Check::Wrong
                                                        : PasswordStore::Check::UnknownLogin;
}

void TestSetPassword::showsTheSignedOnUsersRights_data()
{
    QTest::addColumn<QString>("strength");
    QTest::addColumn<bool>("readOnlyShown");
    QTest::newRow("full user") << QStringLiteral("3") << false;
    QTest::newRow("read-only user") << QStringLiteral("1") << true;
}

void TestSetPassword::showsTheSignedOnUsersRights()
{
    QFETCH(QString, strength);
    QFETCH(bool, readOnlyShown);
    // The rights shown come from the session's strength. The stored Strength value is 3 for both
    // rows.
    context().session.userStrength = strength;
    SetPasswordDialog *dialog = open();

    QCOMPARE(dialog->objectName(), QStringLiteral("frmSetPassword"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("KivCards Lite Change Password"));
    // The dialog is not modal, so the main window stays usable while it is open.
    QVERIFY(!dialog->isModal());
    QCOMPARE(label(dialog, "lblMain")->text(),
             QStringLiteral("Change Passwords remember to choose something unique. Please supply your login ID and "
                            "your existing Password "));
    QCOMPARE(label(dialog, "lblPass1")->text(), QStringLiteral("Current Password"));
    // The new-password row stays hidden until the current password has been accepted.
    QVERIFY(!label(dialog, "lblPass2")->isVisible());
    QVERIFY(!box(dialog, "txtPass2")->isVisible());
    auto *full = dialog->findChild<QRadioButton *>(QStringLiteral("optFullUser"));
    auto *readOnly = dialog->findChild<QRadioButton *>(QStringLiteral("optReadOnly"));
    QCOMPARE(readOnly->text(), QStringLiteral("Read Only"));
    QCOMPARE(readOnly->isChecked(), readOnlyShown);
    QCOMPARE(full->isChecked(), !readOnlyShown);
    // Both rights buttons only show the rights; they cannot be changed in this dialog.
    QVERIFY(!full->isEnabled());
    QVERIFY(!readOnly->isEnabled());
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtLogin"));
    // Each child widget, mapped into dialog coordinates, must lie wholly inside the dialog. The
    // name of any child that does not is printed.
    for (QWidget *child : dialog->findChildren<QWidget *>()) {
        const QRect inDialog(child->mapTo(dialog, QPoint(0, 0)), child->size());
        QVERIFY2(dialog->rect().contains(inDialog), qPrintable(child->objectName()));
    }
}

void TestSetPassword::refusesBeforeTheCurrentPasswordIsRight_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("failures");
    QTest::newRow("no login") << QString() << Current << QStringLiteral("Login Missing")
                              << QStringLiteral("You must provide a Login") << QStringLiteral("txtLogin") << 0;
    // Current.left(5) is one short of the 6-character minimum. Like a missing login, it is refused
    // before any check and counts no attempt.
    QTest::newRow("current too short") << Login << Current.left(5) << QStringLiteral("Password not Present or Invalid")
                                       << QStringLiteral("You must provide a password with a minimum of 6 characters")
                                       << QStringLiteral("txtPass1") << 0;
    // An unknown login is not a wrong attempt, so failures stays at 0.
    QTest::newRow("unknown login") << QStringLiteral("Bob") << Current << QStringLiteral("KivCards Lite Sign On")
                                   << QStringLiteral("Your logon appears to be incorrect, please check it")
                                   << QStringLiteral("txtLogin") << 0;
    // The upper-case form differs only in case, yet it is a wrong password: the first of three
    // attempts, leaving 2.
    QTest::newRow("current in other case") << Login << Current.toUpper() << QStringLiteral("Invalid Password Supplied")
                                           << Invalid + QStringLiteral("2  attempts remaining")
                                           << QStringLiteral("txtPass1") << 1;
}

void TestSetPassword::refusesBeforeTheCurrentPasswordIsRight()
{
    QFETCH(QString, login);
    QFETCH(QString, current);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    QFETCH(int, failures);
    SetPasswordDialog *dialog = open();
    giveCurrent(dialog, login, current);

    // Each refusal raises exactly one message and leaves the dialog open at the first step.
    QCOMPARE(m_project->dialogs.messages.size(), 1);
    QCOMPARE(m_project->dialogs.last().title, title);
    QCOMPARE(m_project->dialogs.last().text, text);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(dialog->failedAttempts(), failures);
    QVERIFY(dialog->isVisible());
    QVERIFY(!box(dialog, "txtPass2")->isVisible());
    QVERIFY(box(dialog, "txtLogin")->isEnabled());
}

void TestSetPassword::changedPasswordSignsOnAndTheOldOneNoLonger_data()
{
    QTest::addColumn<bool>("oldForm");
    QTest::newRow("hashed password") << false;
    QTest::newRow("password in the old scrambled form") << true;
}

void TestSetPassword::changedPasswordSignsOnAndTheOldOneNoLonger()
{
    QFETCH(bool, oldForm);
    // This row replaces the hash with the old scrambled form of the same password, made with the
    // default key.
    if (oldForm)
        m_project->settings().setUser(Login, PasswordStore::PasswordKey,
                                      Scramble::scrambleString(QStringLiteral("E"), Scramble::DefaultKey, Current));
    SetPasswordDialog *dialog = open();

    // The login is typed in lower case and still matches Ann.
    giveCurrent(dialog, QStringLiteral("ann"), Current);
    QVERIFY(m_project->dialogs.messages.isEmpty());
    // Once the current password is right, the first step's boxes are locked and the new-password
    // box appears.
    QVERIFY(!box(dialog, "txtLogin")->isEnabled());
    QVERIFY(!box(dialog, "txtPass1")->isEnabled());
    QVERIFY(box(dialog, "txtPass2")->isVisible());
    QCOMPARE(label(dialog, "lblPass2")->text(), QStringLiteral("New Password"));
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtPass2"));

    giveNew(dialog, NewPassword);
    QVERIFY(m_project->dialogs.messages.isEmpty());
    QCOMPARE(label(dialog, "lblPass2")->text(), QStringLiteral("Confirm"));
    // The box is cleared so that the confirmation is typed afresh.
    QVERIFY(box(dialog, "txtPass2")->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtPass2"));
    // Nothing is written before the confirmation.
    QCOMPARE(signOnCheck(Current), PasswordStore::Check::Right);

    giveNew(dialog, NewPassword);
    QCOMPARE(m_project->dialogs.messages.size(), 1);
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("Change Passwords"));
    QCOMPARE(m_project->dialogs.last().text, QStringLiteral("Password Changed Successfully"));
    // Success raises one message and closes the dialog.
    QVERIFY(!dialog->isVisible());

    // Whatever form the old password was stored in, the new one is stored as a hash.
    QVERIFY(m_project->settings().user(Login, PasswordStore::PasswordKey).startsWith(PasswordHash::Prefix));
    QCOMPARE(signOnCheck(NewPassword), PasswordStore::Check::Right);
    QCOMPARE(signOnCheck(Current), PasswordStore::Check::Wrong);
}

void TestSetPassword::newPasswordSameAsOldOrTooShortStaysAtItsStep()
{
    SetPasswordDialog *dialog = open();
    giveCurrent(dialog, Login, Current);

    // The same password as the current one is refused with a message, and the step stays at New
    // Password.
    giveNew(dialog, Current);
    QCOMPARE(m_project->dialogs.messages.size(), 1);
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("Same Password used"));
    QCOMPARE(m_project->dialogs.last().text, QStringLiteral("New Password is the same as the old"));
    QCOMPARE(label(dialog, "lblPass2")->text(), QStringLiteral("New Password"));

    // Too short: no message, still asking for the new password.
    giveNew(dialog, QStringLiteral("short"));
    // Still one message: the 5-character password adds none and is just not taken.
    QCOMPARE(m_project->dialogs.messages.size(), 1);
    QCOMPARE(label(dialog, "lblPass2")->text(), QStringLiteral("New Password"));
    QVERIFY(dialog->isVisible());

    giveNew(dialog, NewPassword);
    QCOMPARE(label(dialog, "lblPass2")->text(), QStringLiteral("Confirm"));
}

void TestSetPassword::mismatchedConfirmationKeepsTheOldPassword()
{
    const QString before = m_project->settings().user(Login, PasswordStore::PasswordKey);
    SetPasswordDialog *dialog = open();
    giveCurrent(dialog, Login, Current);
    giveNew(dialog, NewPassword);
    // The upper-case form differs from the new password, so the confirmation does not match.
    giveNew(dialog, NewPassword.toUpper());

    QCOMPARE(m_project->dialogs.messages.size(), 1);
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("Passwords do not agree"));
    QCOMPARE(m_project->dialogs.last().text,
             QStringLiteral("Passwords have not been changed\r\nYou are the weakest link Goodbye!!!"));
    // A mismatch ends the change. The dialog closes, and the stored value equals the one read
    // before opening.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_project->settings().user(Login, PasswordStore::PasswordKey), before);
    QCOMPARE(signOnCheck(Current), PasswordStore::Check::Right);
}

void TestSetPassword::wrongAttemptsOutliveReopening()
{
    SetPasswordDialog *dialog = open();
    // Three wrong current passwords in a row are given, and the dialog must still be open before
    // each one.
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(dialog->isVisible());
        giveCurrent(dialog, Login, QStringLiteral("Wrong-%1").arg(i));
    }
    const QList<RecordedMessage> &messages = m_project->dialogs.messages;
    // Three wrong-password messages are followed by the lock-out message.
    QCOMPARE(messages.size(), 4);
    QCOMPARE(messages.at(0).text, Invalid + QStringLiteral("2  attempts remaining"));
    QCOMPARE(messages.at(1).text, Invalid + QStringLiteral("1 attempt remaining"));
    QCOMPARE(messages.at(2).text, Invalid + QStringLiteral("0  attempts remaining"));
    QCOMPARE(messages.at(3).title, QStringLiteral("More than 3 attempts at Sign On"));
    QCOMPARE(messages.at(3).text, QStringLiteral("Please contact your administrator"));
    QVERIFY(!dialog->isVisible());

    // Opened again from the menu: the count carries on, so one more wrong
    // password closes it at once.
    m_project->dialogs.clear();
    SetPasswordDialog *again = open();
    // The same dialog object comes back and keeps its count of failed attempts.
    QCOMPARE(again, dialog);
    // Reopening empties the password box but keeps the count.
    QVERIFY(box(again, "txtPass1")->text().isEmpty());
    // A fourth wrong password makes the count 4. It is reported as 0 remaining and followed at
    // once by the lock-out.
    giveCurrent(again, Login, QStringLiteral("Wrong-4"));
    QCOMPARE(m_project->dialogs.titles(),
             (QStringList{QStringLiteral("Invalid Password Supplied"), QStringLiteral("More than 3 attempts at Sign On")}));
    QCOMPARE(m_project->dialogs.messages.at(0).text, Invalid + QStringLiteral("0  attempts remaining"));
    QVERIFY(!again->isVisible());
    QCOMPARE(again->failedAttempts(), 4);
    // The lock-out leaves the stored password as it was.
    QCOMPARE(signOnCheck(Current), PasswordStore::Check::Right);
}

void TestSetPassword::cancelChangesNothingAndReopeningStartsAgain()
{
    const QString before = m_project->settings().user(Login, PasswordStore::PasswordKey);
    SetPasswordDialog *dialog = open();
    giveCurrent(dialog, Login, Current);
    giveNew(dialog, NewPassword);
    // Cancel is pressed at the confirm step, after a new password has already been given.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdMain(0)")), Qt::LeftButton);

    QCOMPARE(m_project->dialogs.messages.size(), 1);
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("KivCards Lite Change Password Cancelled"));
    QCOMPARE(m_project->dialogs.last().text, QStringLiteral("Your Password has not been changed"));
    QCOMPARE(m_project->dialogs.last().icon, MessageIcon::Warning);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_project->settings().user(Login, PasswordStore::PasswordKey), before);

    // Shown again: back at the first step with empty boxes.
    open();
    QVERIFY(box(dialog, "txtLogin")->isEnabled());
    QVERIFY(box(dialog, "txtLogin")->text().isEmpty());
    QVERIFY(box(dialog, "txtPass1")->text().isEmpty());
    QVERIFY(!box(dialog, "txtPass2")->isVisible());
    QCOMPARE(label(dialog, "lblPass2")->text(), QStringLiteral("New Password"));
    // The steps start again from the current password.
    giveCurrent(dialog, Login, Current);
    QVERIFY(box(dialog, "txtPass2")->isVisible());
    // The label reads New Password, not Confirm, so the new password given before the cancel was
    // dropped.
    QCOMPARE(label(dialog, "lblPass2")->text(), QStringLiteral("New Password"));
}

KIVCARDS_TEST_MAIN(TestSetPassword)
#include "tst_setpassword.moc"
