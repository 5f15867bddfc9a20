/*
 * Drives the first-time set-up dialog through its widgets and checks what it writes: the new
 * user's section and hashed password, the program settings and recent-file slots, the session
 * fields, and the starter project file it creates or keeps. Before every test, init gives a fresh
 * TestProject and two fresh temporary folders. openDialog then builds the dialog on them, and fill
 * submits it by clicking cmdMain(1), while cmdMain(0) cancels. Messages the dialog shows land in
 * the project's dialogs list, where tests read their titles, texts and icons. One test signs the
 * created read-only user on again and checks the rights it gets.
 */
#include "support/testmain.h"
#include "users/firsttimerdialog.h"
#include "users/passwordstore.h"
#include "users/signondialog.h"
#include "users/userrights.h"

#include "mainwindow/panelrename.h"
#include "support/dialogdriving.h"
#include "support/testproject.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Holds an apostrophe, a percent sign, a literal %1 that nothing fills in, and non-ASCII letters,
// so the settings written and read back must keep all of them unchanged.
const QString Login = QStringLiteral("O'Hara %1 \u00c5sa");
// Mixes a quote, a percent sign and a non-ASCII letter; its 10 characters lie inside the accepted
// range of 6 to 24.
const QString Password = QStringLiteral("Pa'ss%w\u00f6rd");

}  // namespace

class TestFirstTimer : public QObject {
    Q_OBJECT
private slots:
    void init();

    void showsItsCaptions();
    void passwordLengthAtSetUp_data();
    void passwordLengthAtSetUp();
    void missingLoginAndMismatchWriteNothing();
    void programSectionIsRefusedAsALogin();
    void writesTheUserAndTheProgramSettings();
    void keepsAnExistingStarterProject();
    void usesTheUserDataFolderWhenTheProgramFolderIsNotWritable();
    void reportsWhenNoFolderCanHoldTheProject();
    void readOnlyFirstUserIsRefusedEveryRight();
    void cancelEndsStartUp();

private:
    // Owns the settings file, the session context and the recorded messages every test inspects.
    std::unique_ptr<TestProject> m_project;
    // Temporary folder passed as the program folder; it is removed when init replaces it.
    std::unique_ptr<QTemporaryDir> m_program;
    // Temporary folder passed as the user data folder, where the starter project is expected under
    // Data.
    std::unique_ptr<QTemporaryDir> m_userData;
    // Kept as a member so the dialog outlives the test body and is destroyed in init before its
    // project is replaced.
    std::unique_ptr<FirstTimerDialog> m_dialog;

    AppContext &context() { return m_project->context(); }
    // The program folder comes first and the user data folder second, the same order as the
    // InstallFolders braces later in this file.
    InstallFolders folders() const { return {m_program->path(), m_userData->path()}; }
    FirstTimerDialog *openDialog(const InstallFolders &installFolders);
    FirstTimerDialog *openDialog() { return openDialog(folders()); }
    void fill(QWidget *dialog, const QString &login, const QString &password, const QString &confirmation);
};

// Qt Test runs this before every test function and before each data row.
void TestFirstTimer::init()
{
    // Destroys the previous test's dialog first, while the context it was built on still exists.
    m_dialog.reset();
    m_project = std::make_unique<TestProject>();
    m_program = std::make_unique<QTemporaryDir>();
    m_userData = std::make_unique<QTemporaryDir>();
    // Empties the signed-on user, strength and project path so no test sees a sign-on left over
    // from the one before.
    ProjectSession &session = context().session;
    session.userId.clear();
    session.userStrength.clear();
    session.projectPath.clear();
}

// Replaces any open dialog and waits until it is the active window, because the focus checks
// compare against QApplication::focusWidget. If the window never activates, the test goes on after
// a warning.
FirstTimerDialog *TestFirstTimer::openDialog(const InstallFolders &installFolders)
{
    m_dialog = std::make_unique<FirstTimerDialog>(context(), installFolders);
    m_dialog->show();
    m_dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(m_dialog.get()))
        qWarning("the set-up did not become active");
    return m_dialog.get();
}

// Types the three fields in order, then clicks the default button; that click runs the dialog's
// checks and writes.
void TestFirstTimer::fill(QWidget *dialog, const QString &login, const QString &password, const QString &confirmation)
{
    typeInto(box(dialog, "txtLogin"), login);
    typeInto(box(dialog, "txtPass1"), password);
    typeInto(box(dialog, "txtPass2"), confirmation);
    QTest::mouseClick(button(dialog, "cmdMain(1)"), Qt::LeftButton);
}

void TestFirstTimer::showsItsCaptions()
{
    FirstTimerDialog *dialog = openDialog();
    QCOMPARE(dialog->objectName(), QStringLiteral("frmFirstTimer"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("KivCards Lite Initial Set Up"));
    QCOMPARE(dialog->findChild<QGroupBox *>(QStringLiteral("fraMain"))->title(), QStringLiteral("First Time"));
    auto *full = dialog->findChild<QRadioButton *>(QStringLiteral("optFullUser"));
    auto *readOnly = dialog->findChild<QRadioButton *>(QStringLiteral("optReadOnly"));
    QCOMPARE(full->text(), QStringLiteral("Full User"));
    QCOMPARE(readOnly->text(), QStringLiteral("Read Only"));
    // Full User is preselected, which is why tests that leave the radio buttons alone get strength
    // 3.
    QVERIFY(full->isChecked());
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblLogin"))->text(), QStringLiteral("Login ID"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblPass1"))->text(), QStringLiteral("Password (min 6)"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblPass2"))->text(), QStringLiteral("Confirm Password"));
    QCOMPARE(box(dialog, "txtPass1")->echoMode(), QLineEdit::Password);
    QCOMPARE(box(dialog, "txtPass2")->echoMode(), QLineEdit::Password);
    QVERIFY(button(dialog, "cmdMain(1)")->isDefault());
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtLogin"));
    // Maps each child's top-left corner into dialog coordinates and requires its whole rectangle
    // to lie inside the dialog; a failure names the child.
    for (QWidget *child : dialog->findChildren<QWidget *>()) {
        const QRect inDialog(child->mapTo(dialog, QPoint(0, 0)), child->size());
        QVERIFY2(dialog->rect().contains(inDialog), qPrintable(child->objectName()));
    }
}

// Rows sit on either side of both ends of the range: 5 and 25 are refused, 6 and 24 are accepted,
// and an empty password is refused like a short one.
void TestFirstTimer::passwordLengthAtSetUp_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("5") << 5 << false;
    QTest::newRow("6") << 6 << true;
    QTest::newRow("24") << 24 << true;
    QTest::newRow("25") << 25 << false;
}

void TestFirstTimer::passwordLengthAtSetUp()
{
    QFETCH(int, length);
    QFETCH(bool, accepted);
    // The source string has 29 characters, so left() yields exactly the row's length; for 6 it
    // gives the percent sign, apostrophe, é and "abc".
    const QString password = QStringLiteral("%'\u00e9abcdefghijklmnopqrstuvwxyz").left(length);

    FirstTimerDialog *dialog = openDialog();
    fill(dialog, Login, password, password);

    QCOMPARE(dialog->result() == QDialog::Accepted, accepted);
    QCOMPARE(dialog->isVisible(), !accepted);
    // Reads the result back through a separate PasswordStore on the same settings, so it reflects
    // what was written rather than the dialog's state.
    const PasswordStore::Check check = PasswordStore(m_project->settings()).check(Login, password).check;
    if (accepted) {
        QVERIFY(m_project->dialogs.messages.isEmpty());
        QCOMPARE(check, PasswordStore::Check::Right);
        return;
    }
    QCOMPARE(m_project->dialogs.titles(), QStringList{QStringLiteral("Password not Present or Invalid")});
    QCOMPARE(m_project->dialogs.last().text, QStringLiteral("You must provide a password between 6 and 24 characters"));
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtPass1"));
    // UnknownLogin shows nothing was stored for the login, and the empty iconpath shows the
    // program settings were left alone too.
    QCOMPARE(check, PasswordStore::Check::UnknownLogin);
    QVERIFY(m_project->settings().program(QStringLiteral("iconpath")).isEmpty());
}

void TestFirstTimer::missingLoginAndMismatchWriteNothing()
{
    FirstTimerDialog *dialog = openDialog();
    // The login is checked first, even though both passwords here agree.
    fill(dialog, QString(), Password, Password);
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("Login Missing"));
    QCOMPARE(m_project->dialogs.last().text, QStringLiteral("You must provide a Login"));
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtLogin"));

    // The confirmation differs by one trailing character.
    fill(dialog, Login, Password, Password + QLatin1Char('x'));
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("Passwords Do Not Match"));
    QCOMPARE(m_project->dialogs.last().text, QStringLiteral("The passwords do not match please re enter"));
    // A mismatch clears both password boxes but keeps the login.
    QVERIFY(box(dialog, "txtPass1")->text().isEmpty());
    QVERIFY(box(dialog, "txtPass2")->text().isEmpty());
    QCOMPARE(box(dialog, "txtLogin")->text(), Login);
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtPass1"));

    QVERIFY(dialog->isVisible());
    // Each refused attempt shows exactly one message, and neither attempt wrote a settings section
    // or created the project file.
    QCOMPARE(m_project->dialogs.messages.size(), 2);
    QVERIFY(m_project->settings().sections().isEmpty());
    QVERIFY(!QFile::exists(m_userData->filePath(QStringLiteral("Data/KivCards.mdb"))));
}

void TestFirstTimer::programSectionIsRefusedAsALogin()
{
    FirstTimerDialog *dialog = openDialog();
    // The message gives the reason: this is the name of the program's own settings. The refusal
    // has to come before anything is written.
    fill(dialog, QStringLiteral("KivCardSettings"), Password, Password);
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("Login Not Allowed"));
    QCOMPARE(m_project->dialogs.last().text,
             QStringLiteral("The login KivCardSettings can not be used,\r\n"
                            "it is the name of the program's own settings.\r\n"
                            "Please choose another login."));
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtLogin"));
    QVERIFY(dialog->isVisible());
    QVERIFY(m_project->settings().sections().isEmpty());
    QVERIFY(!QFile::exists(m_program->filePath(QStringLiteral("Data/KivCards.mdb"))));
}

void TestFirstTimer::writesTheUserAndTheProgramSettings()
{
    ProjectSession &session = context().session;
    // Slots 1, 2 and 4 hold older projects and slot 3 is empty, so the test shows which of them
    // the set-up replaces.
    session.mruFile1 = QStringLiteral("/old/First.mdb");
    session.mruFile2 = QStringLiteral("/old/Second.mdb");
    session.mruFile4 = QStringLiteral("/old/Fourth.mdb");

    FirstTimerDialog *dialog = openDialog();
    fill(dialog, Login, Password, Password);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));

    const QString program = m_program->path() + QLatin1Char('/');
    // The starter project goes to the user's data folder even when the
    // program's own folder could be written.
    const QString project = m_userData->filePath(QStringLiteral("Data/KivCards.mdb"));
    // No Data folder appears under the program folder, even though that folder is writable here.
    QVERIFY(!QFile::exists(m_program->filePath(QStringLiteral("Data"))));
    SettingsStore &settings = m_project->settings();
    QVERIFY(settings.hasSection(SettingsStore::loginSection(Login)));
    // The password is stored in the hashed form with its prefix, and the typed text appears
    // nowhere in it.
    QVERIFY(settings.user(Login, QStringLiteral("Password")).startsWith(QStringLiteral("pbkdf2-sha256$")));
    QVERIFY(!settings.user(Login, QStringLiteral("Password")).contains(Password));
    QCOMPARE(settings.user(Login, QStringLiteral("Strength")), QStringLiteral("3"));
    QCOMPARE(settings.user(Login, QStringLiteral("showcount")), QStringLiteral("N"));
    QCOMPARE(settings.user(Login, QStringLiteral("qryByPeriod")), QString());
    // The icon path is the program folder with a trailing slash, and the move icon lies under its
    // Icons folder.
    QCOMPARE(settings.user(Login, QStringLiteral("moveicon")), program + QStringLiteral("Icons/kivtray.ico"));
    QCOMPARE(settings.program(QStringLiteral("iconpath")), program);
    QCOMPARE(settings.program(QStringLiteral("MaxMRU")), QStringLiteral("4"));
    // There are four recent-file slots, A to D. A takes the new starter project, B and D keep the
    // files from slots 2 and 4, and C stays empty as slot 3 was.
    QCOMPARE(settings.program(QStringLiteral("MRUList")), QStringLiteral("ABCD"));
    QCOMPARE(settings.program(QStringLiteral("A")), project);
    QCOMPARE(settings.program(QStringLiteral("B")), QStringLiteral("/old/Second.mdb"));
    QCOMPARE(settings.program(QStringLiteral("C")), QString());
    QCOMPARE(settings.program(QStringLiteral("D")), QStringLiteral("/old/Fourth.mdb"));

    // The session ends up signed on as the new full user, with the new project open and start-up
    // going on.
    QCOMPARE(session.userId, Login);
    QCOMPARE(session.userStrength, QStringLiteral("3"));
    QCOMPARE(session.iconPath, program);
    QCOMPARE(session.projectPath, project);
    QVERIFY(!session.abortStartup);

    // The starter project is a working project.
    ProjectDatabase db(project);
    // The created starter project holds 8 panels.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblPanel")).toInt(), 8);
}

void TestFirstTimer::keepsAnExistingStarterProject()
{
    const QString project = m_userData->filePath(QStringLiteral("Data/KivCards.mdb"));
    QVERIFY(QDir().mkpath(m_userData->filePath(QStringLiteral("Data"))));
    // Creates a starter project beforehand and renames panel 1, so an overwrite would show up as a
    // lost name.
    Schema::createProject(project, QStringLiteral("earlier"));
    {
        ProjectDatabase db(project);
        db.exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'Kept' WHERE Panel = 1"));
    }

    FirstTimerDialog *dialog = openDialog();
    fill(dialog, Login, Password, Password);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The session points at the existing file and panel 1 still reads Kept, so the set-up reused
    // the file rather than recreating it.
    QCOMPARE(context().session.projectPath, project);
    ProjectDatabase db(project);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Display_name FROM tblPanel WHERE Panel = 1")).toString(),
             QStringLiteral("Kept"));
}

void TestFirstTimer::usesTheUserDataFolderWhenTheProgramFolderIsNotWritable()
{
    // A program folder no Data folder can be made in: it lies under a file.
    QFile blocker(m_program->filePath(QStringLiteral("installed")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The program path lies under a plain file, so no folder can be made there.
    const InstallFolders installed{blocker.fileName() + QStringLiteral("/bin"), m_userData->path()};

    FirstTimerDialog *dialog = openDialog(installed);
    fill(dialog, Login, Password, Password);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));

    const QString project = m_userData->filePath(QStringLiteral("Data/KivCards.mdb"));
    QCOMPARE(context().session.projectPath, project);
    QCOMPARE(m_project->settings().program(QStringLiteral("A")), project);
    QVERIFY(QFile::exists(project));
    // The icon path still names the unusable program folder, with its trailing slash, though only
    // the user data folder held the project.
    QCOMPARE(context().session.iconPath, installed.program + QLatin1Char('/'));
}

void TestFirstTimer::reportsWhenNoFolderCanHoldTheProject()
{
    QFile blocker(m_program->filePath(QStringLiteral("installed")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Both folders lie under the plain file, so neither can hold a Data folder.
    const InstallFolders nowhere{blocker.fileName() + QStringLiteral("/bin"),
                                 blocker.fileName() + QStringLiteral("/home")};

    FirstTimerDialog *dialog = openDialog(nowhere);
    fill(dialog, Login, Password, Password);

    QVERIFY(dialog->isVisible());
    QCOMPARE(m_project->dialogs.messages.size(), 1);
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("First Time Set Up"));
    // The text is three lines joined by CR LF; only the end of the third line is fixed, with the
    // set-up's title after the number.
    const QStringList lines = m_project->dialogs.last().text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("An unexpected error has occurred"));
    QCOMPARE(lines.at(1), QStringLiteral("If the problem persists contact the administrator"));
    QVERIFY(lines.at(2).endsWith(QStringLiteral(", 70, First Time Set Up")));
    // Nothing written, so the set-up comes again at the next start.
    QVERIFY(m_project->settings().sections().isEmpty());
    // Unlike cancelling, this failure does not end start-up.
    QVERIFY(!context().session.abortStartup);
}

void TestFirstTimer::readOnlyFirstUserIsRefusedEveryRight()
{
    FirstTimerDialog *dialog = openDialog();
    // Choosing Read Only before submitting stores strength 1 instead of 3.
    dialog->findChild<QRadioButton *>(QStringLiteral("optReadOnly"))->setChecked(true);
    fill(dialog, Login, Password, Password);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(m_project->settings().user(Login, QStringLiteral("Strength")), QStringLiteral("1"));

    // The next start signs the same user on, read-only.
    context().session = ProjectSession();
    SignOnDialog signOn(context());
    signOn.show();
    typeInto(box(&signOn, "txtLogin"), Login);
    typeInto(box(&signOn, "txtPass1"), Password);
    QTest::mouseClick(button(&signOn, "cmdMain(1)"), Qt::LeftButton);
    QCOMPARE(signOn.result(), int(QDialog::Accepted));
    const ProjectSession &session = context().session;
    QCOMPARE(session.userStrength, QStringLiteral("1"));
    // Strength 1 forbids changes and marks the board caption as read-only.
    QVERIFY(!UserRights::canChange(session));
    QCOMPARE(UserRights::boardCaption(QStringLiteral("Works"), session), QStringLiteral("Works - Read Only User"));

    // Cleared so the titles below list only the four refusals, in the order they were asked.
    m_project->dialogs.clear();
    // refuse returns true for each guarded action and records one denial message for it.
    for (UserRights::Guarded action :
         {UserRights::Guarded::EditMenu, UserRights::Guarded::Replace, UserRights::Guarded::MoveCards,
          UserRights::Guarded::SaveSettings})
        QVERIFY(UserRights::refuse(context(), action));
    QCOMPARE(m_project->dialogs.titles(),
             (QStringList{QStringLiteral("Edit Menu Options Rejection"), QStringLiteral("Sorry No Replace in Read Only Mode"),
                          QStringLiteral("Move KivCards Denied"), QStringLiteral("Save Settings Denied")}));

    // Renaming a panel is refused before any dialog opens.
    context().useProject(m_project->path());
    QString heading = QStringLiteral("Panel 1");
    // The rename returns false, leaves the heading unchanged and opens no modal dialog; only the
    // denial message appears.
    QVERIFY(!renamePanel(context(), 1, heading, nullptr));
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("Change Panel Label Denied"));
    QCOMPARE(heading, QStringLiteral("Panel 1"));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestFirstTimer::cancelEndsStartUp()
{
    FirstTimerDialog *dialog = openDialog();
    // A typed login makes no difference; cancelling still ends start-up.
    typeInto(box(dialog, "txtLogin"), Login);
    QTest::mouseClick(button(dialog, "cmdMain(0)"), Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // Cancelling rejects the dialog, asks start-up to stop, shows one warning and writes no
    // settings.
    QVERIFY(context().session.abortStartup);
    QCOMPARE(m_project->dialogs.messages.size(), 1);
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("KivCards Lite Initial SetUp Cancelled"));
    QCOMPARE(m_project->dialogs.last().text,
             QStringLiteral("You must supply the requested information for the system to work"));
    QCOMPARE(m_project->dialogs.last().icon, MessageIcon::Warning);
    QVERIFY(m_project->settings().sections().isEmpty());
}

// The moc include after this supplies the meta-object code Qt needs for a Q_OBJECT class declared
// in a .cpp file.
KIVCARDS_TEST_MAIN(TestFirstTimer)
#include "tst_firsttimer.moc"
