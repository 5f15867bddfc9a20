/*
 * Tests the panel rename: the length rule and the store called on their own, the dialog opened
 * directly, and the full path through renamePanel, which runs the dialog modally. Each renamePanel
 * test queues a zero-delay timer before the call, so the lambda runs inside the modal loop, finds
 * the dialog as the active modal widget, types and clicks, then forces it closed if it is still
 * open so a failure cannot hang the run. Messages are read from the project's scripted dialogs,
 * and init gives every test a new TestProject.
 */
#include "support/testmain.h"
#include "mainwindow/panelrename.h"

#include "support/dialogdriving.h"
#include "support/testproject.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Reads the display name back from tblPanel through the database, so tests check what was stored
// and not what the dialog shows.
QString storedName(ProjectDatabase &db, int panel)
{
    return db.scalar(QStringLiteral("SELECT Display_name FROM tblPanel WHERE Panel = ?"), {panel}).toString();
}

// A click as a person makes it: the press, then whatever the press set off,
// then the release.
void click(QPushButton *button)
{
    QTest::mousePress(button, Qt::LeftButton);
    // Without this step the release would follow the press at once, and anything the press queued
    // would run only after the whole click had been delivered.
    QCoreApplication::processEvents();
    QTest::mouseRelease(button, Qt::LeftButton);
}

// Ends a modal dialog a test failed to close, so that the test reports the
// failure instead of waiting; true when it had to.
bool closeIfOpen(QDialog *dialog)
{
    // Pending events go first, so a dialog that an accepted or rejected click is already closing
    // is seen as hidden.
    QCoreApplication::processEvents();
    if (!dialog->isVisible())
        return false;
    // Ending the modal exec lets renamePanel return, so the test reaches its checks and fails on
    // stillOpen instead of waiting.
    dialog->done(QDialog::Rejected);
    return true;
}

// Quotes, a percent sign and a non-ASCII letter, so the store must keep them exactly as typed; it
// is also the longest name allowed.
const QString Name24 = QStringLiteral("Bay 'A' \"50%\" \u00dcberlauf!!");  // 24 characters
// The exact warning expected both when Tab leaves a bad name and when OK refuses it, compared text
// for text.
const QString LeavingBox = QStringLiteral("Between 1 and of 24 Characters are allowed");

}  // namespace

// Each private slot is one Qt Test case, and each _data slot fills rows for the slot of the same
// name without the suffix.
class TestPanelRename : public QObject {
    Q_OBJECT
private slots:
    void init();

    void nameLength_data();
    void nameLength();
    void storesTheNameAsTyped();
    void missingPanelRowIsAnError();
    void dialogOpensOnTheHeading();
    void renameStoresAndReturnsTheHeading_data();
    void renameStoresAndReturnsTheHeading();
    void tooLongNameRefusedOnLeavingAndAgainByOk_data();
    void tooLongNameRefusedOnLeavingAndAgainByOk();
    void cancelIsNeverHeldUpByTheCheck_data();
    void cancelIsNeverHeldUpByTheCheck();
    void readOnlyUserIsRefusedWithoutADialog();
    void storeFailureIsReportedAndTheDialogStays();

private:
    std::unique_ptr<TestProject> m_project;
    // Set only by openDialog; tests that go through renamePanel leave it empty.
    std::unique_ptr<PanelNameDialog> m_dialog;

    PanelNameDialog *openDialog(int panel, const QString &heading);
    // Both helpers look inside m_dialog by object name, so openDialog must have run first.
    QLineEdit *text() { return m_dialog->findChild<QLineEdit *>(QStringLiteral("txtPN")); }
    QPushButton *button(const char *name) { return m_dialog->findChild<QPushButton *>(QLatin1String(name)); }
};

void TestPanelRename::init()
{
    // The dialog goes before the project is replaced, so it never outlives the context it was
    // built from.
    m_dialog.reset();
    m_project = std::make_unique<TestProject>();
}

PanelNameDialog *TestPanelRename::openDialog(int panel, const QString &heading)
{
    // The dialog is shown without exec, so the test keeps control and can drive it step by step.
    m_dialog = std::make_unique<PanelNameDialog>(m_project->context(), panel, heading);
    m_dialog->show();
    m_dialog->activateWindow();
    // A failed wait only warns; the focus and selection checks that follow then report what is
    // wrong.
    if (!QTest::qWaitForWindowActive(m_dialog.get()))
        qWarning("the panel name dialog did not become active");
    return m_dialog.get();
}

void TestPanelRename::nameLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("1") << 1 << true;
    QTest::newRow("24") << 24 << true;
    QTest::newRow("25") << 25 << false;
}

void TestPanelRename::nameLength()
{
    QFETCH(int, length);
    QFETCH(bool, allowed);
    QCOMPARE(PanelRename::lengthAllowed(QString(length, QLatin1Char('x'))), allowed);
}

void TestPanelRename::storesTheNameAsTyped()
{
    // Guards the constant, since the test only covers the upper edge if Name24 really has 24
    // characters.
    QCOMPARE(Name24.size(), 24);
    PanelRename::storeName(m_project->db(), 3, Name24);
    QCOMPARE(storedName(m_project->db(), 3), Name24);
    QCOMPARE(storedName(m_project->db(), 2), QStringLiteral("Panel 2"));
}

void TestPanelRename::missingPanelRowIsAnError()
{
    try {
        // Panel 99 has no row, so the store must throw rather than add one, and the count below
        // shows no row was inserted.
        PanelRename::storeName(m_project->db(), 99, QStringLiteral("Overflow"));
        QFAIL("a panel without a row was renamed");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), 3021);
    }
    QCOMPARE(m_project->db().scalar(QStringLiteral("SELECT count(*) FROM tblPanel WHERE Panel = 99")).toInt(), 0);
}

void TestPanelRename::dialogOpensOnTheHeading()
{
    // Opened on panel 2 with its current heading, which must come up fully selected and focused so
    // typing replaces it.
    PanelNameDialog *dialog = openDialog(2, QStringLiteral("Panel 2"));
    QCOMPARE(dialog->objectName(), QStringLiteral("frmPanelName"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Update Panel Name"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblPN"))->text(), QStringLiteral("Enter a suitable name (max 24)"));
    QCOMPARE(text()->text(), QStringLiteral("Panel 2"));
    QCOMPARE(text()->selectedText(), QStringLiteral("Panel 2"));
    QCOMPARE(QApplication::focusWidget(), text());
    QCOMPARE(button("cmdOK")->text(), QStringLiteral("OK"));
    QVERIFY(button("cmdOK")->isDefault());
    QCOMPARE(button("cmdCancel")->text(), QStringLiteral("Cancel"));
    QCOMPARE(text()->nextInFocusChain(), button("cmdOK"));
    QCOMPARE(button("cmdOK")->nextInFocusChain(), button("cmdCancel"));
    // Each child must lie inside the dialog's rectangle, so nothing is cut off; a failure prints
    // the child's object name.
    for (QWidget *child : dialog->findChildren<QWidget *>())
        QVERIFY2(dialog->rect().contains(child->geometry()), qPrintable(child->objectName()));
}

void TestPanelRename::renameStoresAndReturnsTheHeading_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("byEnter");
    // Accepting by OK and by Enter, with the longest allowed name and with a one-character one.
    QTest::newRow("24 characters, OK clicked") << Name24 << false;
    QTest::newRow("24 characters, Enter") << Name24 << true;
    QTest::newRow("one character") << QStringLiteral("%") << false;
}

void TestPanelRename::renameStoresAndReturnsTheHeading()
{
    QFETCH(QString, name);
    QFETCH(bool, byEnter);
    AppContext &context = m_project->context();
    bool stillOpen = false;
    int panelAsked = 0;
    // The timer fires only after renamePanel's modal loop has started, which is the first point
    // where the dialog exists to be driven.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<PanelNameDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        panelAsked = dialog->panel();
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("txtPN"));
        typeInto(box, name);
        if (byEnter)
            QTest::keyClick(box, Qt::Key_Return);
        else
            click(dialog->findChild<QPushButton *>(QStringLiteral("cmdOK")));
        // True means neither OK nor Enter closed the dialog, so the lambda had to.
        stillOpen = closeIfOpen(dialog);
    });
    QString heading = QStringLiteral("Panel 4");
    const bool renamed = renamePanel(context, 4, heading, nullptr);
    QVERIFY(!stillOpen);
    QVERIFY(renamed);

    // heading is passed by reference and comes back as the typed name.
    QCOMPARE(heading, name);
    QCOMPARE(storedName(m_project->db(), 4), name);
    QCOMPARE(panelAsked, 4);
    QVERIFY(m_project->dialogs.messages.isEmpty());
}

void TestPanelRename::tooLongNameRefusedOnLeavingAndAgainByOk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("byEnter");
    // 25 characters is one over the limit and empty is one under; both must be refused the same
    // way.
    QTest::newRow("25 characters, OK clicked") << Name24 + QLatin1Char('x') << false;
    QTest::newRow("25 characters, Enter") << Name24 + QLatin1Char('x') << true;
    QTest::newRow("empty, OK clicked") << QString() << false;
}

void TestPanelRename::tooLongNameRefusedOnLeavingAndAgainByOk()
{
    QFETCH(QString, name);
    QFETCH(bool, byEnter);
    // Opened directly so the test can keep driving the dialog after each refusal.
    PanelNameDialog *dialog = openDialog(5, QStringLiteral("Panel 5"));
    typeInto(text(), name);

    // Leaving the box with Tab.
    QTest::keyClick(text(), Qt::Key_Tab);
    // QTRY_COMPARE retries while processing events, since the message may only come once events
    // queued by the Tab are handled.
    QTRY_COMPARE(m_project->dialogs.messages.size(), 1);
    QCOMPARE(m_project->dialogs.last().text, LeavingBox);
    // Focus goes back to the box so the name can be put right.
    QCOMPARE(QApplication::focusWidget(), text());

    // OK refuses it again.
    if (byEnter)
        QTest::keyClick(text(), Qt::Key_Return);
    else
        click(button("cmdOK"));
    QCoreApplication::processEvents();
    // A second, identical message shows OK runs the check again; the dialog stays open and the
    // stored name is unchanged.
    QCOMPARE(m_project->dialogs.messages.size(), 2);
    QCOMPARE(m_project->dialogs.last().text, LeavingBox);
    QCOMPARE(QApplication::focusWidget(), text());
    QVERIFY(dialog->isVisible());
    QCOMPARE(storedName(m_project->db(), 5), QStringLiteral("Panel 5"));

    // Put right, the name goes in.
    typeInto(text(), QStringLiteral("Stores"));
    click(button("cmdOK"));
    // A good name now accepts the dialog and is stored, and the count stays at two, so no new
    // message came.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(storedName(m_project->db(), 5), QStringLiteral("Stores"));
    QCOMPARE(m_project->dialogs.messages.size(), 2);
}

void TestPanelRename::cancelIsNeverHeldUpByTheCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("byEscape");
    // Bad, empty and good names, by Cancel and by Escape; none may raise the length warning.
    QTest::newRow("cleared, Cancel clicked") << QString() << false;
    QTest::newRow("too long, Cancel clicked") << Name24 + QLatin1Char('x') << false;
    QTest::newRow("cleared, Escape") << QString() << true;
    QTest::newRow("good name, Cancel clicked") << QStringLiteral("Unsaved") << false;
}

void TestPanelRename::cancelIsNeverHeldUpByTheCheck()
{
    QFETCH(QString, name);
    QFETCH(bool, byEscape);
    AppContext &context = m_project->context();
    bool stillOpen = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<PanelNameDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("txtPN"));
        typeInto(box, name);
        if (byEscape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            click(dialog->findChild<QPushButton *>(QStringLiteral("cmdCancel")));
        stillOpen = closeIfOpen(dialog);
    });
    QString heading = QStringLiteral("Panel 6");
    QVERIFY(!renamePanel(context, 6, heading, nullptr));
    // Events left over after the modal loop ends are handled before the checks.
    QCoreApplication::processEvents();
    QVERIFY(!stillOpen);

    QCOMPARE(heading, QStringLiteral("Panel 6"));
    QCOMPARE(storedName(m_project->db(), 6), QStringLiteral("Panel 6"));
    // No message, so the length check did not run on cancelling.
    QVERIFY(m_project->dialogs.messages.isEmpty());
}

void TestPanelRename::readOnlyUserIsRefusedWithoutADialog()
{
    AppContext &context = m_project->context();
    // A user strength of "1" must be refused with the read-only message below.
    context.session.userStrength = QStringLiteral("1");
    bool dialogShown = false;
    QTimer::singleShot(0, this, [&] {
        // Should a modal dialog appear, the timer records it and closes it so the test fails
        // instead of waiting.
        if (QWidget *modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    QString heading = QStringLiteral("Panel 1");
    QVERIFY(!renamePanel(context, 1, heading, nullptr));
    QCoreApplication::processEvents();

    QVERIFY(!dialogShown);
    QCOMPARE(m_project->dialogs.messages.size(), 1);
    QCOMPARE(m_project->dialogs.last().title, QStringLiteral("Change Panel Label Denied"));
    QCOMPARE(m_project->dialogs.last().text, QStringLiteral("You are a Read Only user so you can't change the label"));
    QCOMPARE(storedName(m_project->db(), 1), QStringLiteral("Panel 1"));
}

void TestPanelRename::storeFailureIsReportedAndTheDialogStays()
{
    // Panel 99 has no row, so storing from OK throws; the dialog must report it once and stay
    // open.
    PanelNameDialog *dialog = openDialog(99, QStringLiteral("Spare"));
    typeInto(text(), QStringLiteral("Overflow"));
    click(button("cmdOK"));

    QCOMPARE(m_project->dialogs.messages.size(), 1);
    // Only the end of the text is fixed; its start is not checked.
    QVERIFY(m_project->dialogs.last().text.endsWith(QStringLiteral("Error found during module Panel OK Click")));
    QVERIFY(dialog->isVisible());
}

KIVCARDS_TEST_MAIN(TestPanelRename)
#include "tst_panelrename.moc"
