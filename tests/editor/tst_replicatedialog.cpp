// The Replicate dialog driven as a user drives it: its options and what
// choosing one does to the number box, the keys and length the number box
// takes, and OK and Cancel.
#include "support/testmain.h"
#include "editor/replicatedialog.h"
#include "editor/replicaterun.h"
#include "store/orgsettings.h"
#include "support/dialogdriving.h"
#include "support/testproject.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

namespace {

// This is the source card's own date, given to the dialog as the card date. Option 6 resets the
// from-date to it.
const QDate CardStart(2030, 6, 12);

// Retro is turned off after the settings are loaded, so a from-date before today is refused. The
// dialog is then built over the saved source card and shown.
class Fixture {
public:
    Fixture()
    {
        OrgSettingsStore::loadInto(project.db(), project.session().settings);
        project.session().settings.allowRetro = false;
        source = qint32(project.addCard({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv_End", "2030-06-12"},
                                         {"Start_Time", "09:00:00"}, {"End_Time", "10:00:00"}, {"Kiv3", "Alpha"}}));
        dialog = new ReplicateDialog(project.context(), *ReplicateRun::savedCard(project.db(), source), CardStart);
        // Closing must not delete the dialog, because tests read result() and created() after OK
        // or Cancel. The destructor is what deletes it.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
        // Focus and key tests cannot run without an active window, so the whole test program stops
        // here.
        if (!QTest::qWaitForWindowActive(dialog))
            qFatal("the dialog did not show");
    }
    ~Fixture() { delete dialog; }

    // This looks a child up by object name and returns null when there is no such child of type W.
    template <typename W = QWidget>
    W *find(const char *name) const
    {
        return dialog->findChild<W *>(QString::fromLatin1(name));
    }
    QLineEdit *count() const { return find<QLineEdit>("txtOccs"); }
    QDateEdit *from() const { return find<QDateEdit>("DTPickerRep"); }
    // Option n is the radio button "optRepN", with 0 to 6 matching the captions in order. The
    // click lands at (5, 5), on the button itself.
    void choose(int option) { QTest::mouseClick(find<QRadioButton>(qPrintable(QStringLiteral("optRep%1").arg(option))), Qt::LeftButton, {}, QPoint(5, 5)); }
    int cardCount() { return project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(); }
    // Beeps and message boxes from the dialog are recorded here, so tests can count them and read
    // their titles and texts.
    ScriptedDialogs &dialogs() { return project.dialogs; }

    TestProject project;
    qint32 source = 0;
    ReplicateDialog *dialog = nullptr;
};

}  // namespace

class TestReplicateDialog : public QObject {
    Q_OBJECT

private slots:
    void opensWithJustOneAndTheNumberBoxHidden();
    void choosingAnOptionSetsUpTheNumberBox();
    void numberBoxTakesDigitsOnly();
    void aFourthDigitIsRefusedOnLeaving();
    void okWritesAndClosesAfterACompleteRun();
    void aRefusedRunLeavesTheDialogOpen();
    void cancelWritesNothing();
};

// When the dialog opens, option 0 is chosen, the number box is hidden but holds "1", and the
// from-date is today rather than the card date.
void TestReplicateDialog::opensWithJustOneAndTheNumberBoxHidden()
{
    Fixture f;
    QCOMPARE(f.dialog->objectName(), QStringLiteral("frmReplicate"));
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Replicate a KivCard"));
    const QStringList captions{"Just One",
                               "Daily for a number Days",
                               "Weekly for a number of Weeks",
                               "Fortnightly for a number of Weeks",
                               "Monthly for a number of Months",
                               "Daily Monday to Friday Only",
                               "Once, Card Date plus a no. of Weeks"};
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(f.find<QRadioButton>(qPrintable(QStringLiteral("optRep%1").arg(i)))->text(), captions.at(i));
    QVERIFY(f.find<QRadioButton>("optRep0")->isChecked());
    QVERIFY(!f.count()->isVisible());
    QCOMPARE(f.count()->text(), QStringLiteral("1"));
    QCOMPARE(f.find<QLabel>("lblOccs")->text(), QString());
    QCOMPARE(f.find<QLabel>("lblDate")->text(), QStringLiteral("Starting "));
    QCOMPARE(f.from()->date(), QDate::currentDate());
    QCOMPARE(f.find<QCheckBox>("chkRep")->text(), QStringLiteral("Warn of Conflicts"));
    QCOMPARE(button(f.dialog, "cmdRep0")->text(), QStringLiteral("Cancel"));
    QCOMPARE(button(f.dialog, "cmdRep1")->text(), QStringLiteral("OK"));
    QVERIFY(button(f.dialog, "cmdRep1")->isDefault());
    // Cancel lies right of OK.
    QVERIFY(button(f.dialog, "cmdRep0")->x() > button(f.dialog, "cmdRep1")->x());
}

void TestReplicateDialog::choosingAnOptionSetsUpTheNumberBox()
{
    Fixture f;
    const struct {
        int option;
        const char *label;
    } labels[] = {{1, "No of Days"}, {2, "No of Weeks"}, {3, "No of Weeks"}, {4, "No of Months"}, {5, "Days Mon to Fri"}};
    for (const auto &each : labels) {
        f.choose(each.option);
        QCOMPARE(f.find<QLabel>("lblOccs")->text(), QString::fromLatin1(each.label));
        QVERIFY(f.count()->isVisible() && f.count()->isEnabled());
    }
    // Option 6 also fills the box with 6 and sets the from-date back to the card's 2030-06-12.
    f.choose(6);
    QCOMPARE(f.find<QLabel>("lblOccs")->text(), QStringLiteral("Weeks ahead"));
    QCOMPARE(f.count()->text(), QStringLiteral("6"));
    QCOMPARE(f.from()->date(), CardStart);
    // Going back to option 0 hides and disables the box and clears its label.
    f.choose(0);
    QVERIFY(!f.count()->isVisible());
    QVERIFY(!f.count()->isEnabled());
    QCOMPARE(f.find<QLabel>("lblOccs")->text(), QString());
}

void TestReplicateDialog::numberBoxTakesDigitsOnly()
{
    Fixture f;
    f.choose(1);
    f.count()->setFocus();
    // The x is refused as it is typed. It causes one beep and one untitled message, the digits
    // either side are kept as "12", and focus stays in the box.
    typeInto(f.count(), QStringLiteral("1x2"));
    QCOMPARE(f.count()->text(), QStringLiteral("12"));
    QCOMPARE(f.dialogs().beeps, 1);
    QCOMPARE(f.dialogs().messages.size(), 1);
    QCOMPARE(f.dialogs().last().title, QString());
    QCOMPARE(f.dialogs().last().text, QStringLiteral("You must supply Numbers"));
    QCOMPARE(QApplication::focusWidget(), f.count());
    // Enter moves on to the next control.
    QTest::keyClick(f.count(), Qt::Key_Return);
    QVERIFY(QApplication::focusWidget() != f.count());
    QCOMPARE(f.cardCount(), 1);
}

void TestReplicateDialog::aFourthDigitIsRefusedOnLeaving()
{
    Fixture f;
    f.choose(2);
    f.count()->setFocus();
    // All four digits can be typed. The limit of 999 is checked only when focus leaves the box.
    typeInto(f.count(), QStringLiteral("1000"));
    QTest::keyClick(f.count(), Qt::Key_Tab);
    QCOMPARE(f.dialogs().titles(), QStringList{"Replicate - Occasions too big"});
    QCOMPARE(f.dialogs().last().text, QStringLiteral("Sorry a Maximum of 999 Replications is allowed"));
    QCOMPARE(QApplication::focusWidget(), f.count());

    // Pressing OK moves the focus out again: the box says it once more and
    // the run does not start.
    f.dialogs().clear();
    QTest::mouseClick(button(f.dialog, "cmdRep1"), Qt::LeftButton);
    QCOMPARE(f.dialogs().titles(), QStringList{"Replicate - Occasions too big"});
    QCOMPARE(QApplication::focusWidget(), f.count());
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.cardCount(), 1);
}

void TestReplicateDialog::okWritesAndClosesAfterACompleteRun()
{
    Fixture f;
    f.choose(2);
    f.count()->setFocus();
    // Weekly with a count of 4 and the conflict warning on. request() reads the controls before OK
    // is pressed.
    typeInto(f.count(), QStringLiteral("4"));
    f.from()->setDate(QDate(2030, 6, 3));
    f.find<QCheckBox>("chkRep")->setChecked(true);
    const ReplicateRequest request = f.dialog->request();
    QCOMPARE(request.option, ReplicateOption::Weekly);
    QCOMPARE(request.countText, QStringLiteral("4"));
    QVERIFY(request.warnConflicts);

    QTest::mouseClick(button(f.dialog, "cmdRep1"), Qt::LeftButton);
    QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
    QVERIFY(!f.dialog->isVisible());
    // The count is the source plus four weekly copies. The confirming message names the count and
    // the option's unit.
    QCOMPARE(f.cardCount(), 5);
    QCOMPARE(f.dialog->created().size(), 4);
    QCOMPARE(f.dialogs().last().text, QStringLiteral("KivCards added for 4 Weeks"));
}

void TestReplicateDialog::aRefusedRunLeavesTheDialogOpen()
{
    Fixture f;
    // Retro was turned off in the fixture, so yesterday is refused with an "OOOOOpppps" titled
    // message.
    f.from()->setDate(QDate::currentDate().addDays(-1));
    QTest::mouseClick(button(f.dialog, "cmdRep1"), Qt::LeftButton);
    QCOMPARE(f.dialogs().titles(), QStringList{"OOOOOpppps"});
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.cardCount(), 1);

    // Another choice in the same dialog then goes through.
    f.from()->setDate(QDate::currentDate());
    QTest::mouseClick(button(f.dialog, "cmdRep1"), Qt::LeftButton);
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(f.cardCount(), 2);
}

void TestReplicateDialog::cancelWritesNothing()
{
    Fixture f;
    f.choose(1);
    // Cancel is pressed after an option has been chosen, and still no message appears and no card
    // is written.
    QTest::mouseClick(button(f.dialog, "cmdRep0"), Qt::LeftButton);
    QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(f.cardCount(), 1);
    QVERIFY(f.dialogs().messages.isEmpty());
}

KIVCARDS_TEST_MAIN(TestReplicateDialog)
#include "tst_replicatedialog.moc"
