// The Find and Replace dialog driven as a user drives it: its field and panel
// lists, the messages a chosen field gives, the colour box's keys, the length
// check of the Replace box, Clear, and an OK that changes cards and redraws
// the board.
#include "support/testmain.h"
#include "store/fulltextindex.h"
#include "store/orgsettings.h"
#include "tools/replacedialog.h"
#include "support/dialogdriving.h"
#include "support/recordingboard.h"
#include "support/testproject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

namespace {

// Date handed to the board before the dialog is built; the card added in
// okReplacesAndRedrawsTheBoard starts on this same day, 2031-03-14.
const QDate Shown(2031, 3, 14);

// Each test builds its own Fixture, so every test starts with a fresh project, a fresh recording
// board and a new dialog, and no messages or board calls carry over between tests.
class Fixture {
public:
    Fixture()
    {
        // The language is set before construction, but choosingAFieldExplainsIt changes it
        // afterwards and still expects the matching spelling, so the wording follows the language
        // in force when a field is chosen.
        project.session().localeLanguage = QStringLiteral("ENG");
        board.date = Shown;
        // These three names fill cboPanel in this order, so listsAndCaptions expects 3 entries
        // with "Electrics" at index 1.
        dialog = std::make_unique<ReplaceDialog>(project.context(), board, QStringList{"Gas", "Electrics", "Plumbing"});
        dialog->show();
        dialog->activateWindow();
        // Later checks depend on an active window: keyClicks typing into it and QTRY_VERIFY
        // waiting for focus to land on a widget.
        if (!QTest::qWaitForWindowActive(dialog.get()))
            QTest::qFail("the Find and Replace dialog never became active", __FILE__, __LINE__);
    }

    // findChild gives null when no child has that object name.
    QComboBox *list(const char *name) const { return dialog->findChild<QComboBox *>(QLatin1String(name)); }
    QLabel *label(const char *name) const { return dialog->findChild<QLabel *>(QLatin1String(name)); }
    // Chooses a field as a click in the list does.
    void choose(int index)
    {
        // setCurrentIndex alone does not emit activated, because Qt emits that signal only on user
        // interaction, so it is emitted by hand to reach the dialog's handling of a clicked field.
        list("cboRplB")->setCurrentIndex(index);
        emit list("cboRplB")->activated(index);
    }
    // Titles of every message recorded so far, oldest first.
    QStringList titles() const { return project.dialogs.titles(); }

    TestProject project;
    RecordingBoard board;
    // Members are destroyed in reverse order, so the dialog goes before the board and project it
    // was given.
    std::unique_ptr<ReplaceDialog> dialog;
};

}  // namespace

// Each private slot is one test; choosingAFieldExplainsIt_data supplies the rows that
// choosingAFieldExplainsIt runs once each.
class TestReplaceDialog : public QObject {
    Q_OBJECT

private slots:
    void listsAndCaptions();
    void choosingAFieldExplainsIt_data();
    void choosingAFieldExplainsIt();
    void colourBoxTakesDigitsOnly();
    void overlongReplacementIsRefused();
    void emptyOptionsDisableTheirBox();
    void panelListFollowsItsCheckBox();
    void clearEmptiesTheChoice();
    void okReplacesAndRedrawsTheBoard();
    void okWithoutFieldKeepsTheBoard();
};

void TestReplaceDialog::listsAndCaptions()
{
    Fixture f;
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("KivCards Find and Replace"));
    QComboBox *fields = f.list("cboRplB");
    // 27 fields, with Colour at index 25 and the memo field last at 26.
    QCOMPARE(fields->count(), 27);
    QCOMPARE(fields->itemText(25), QStringLiteral("Colour"));
    QCOMPARE(fields->itemText(26), QStringLiteral("Memo field"));
    // Index -1 means no field is chosen when the dialog opens.
    QCOMPARE(fields->currentIndex(), -1);
    QComboBox *panels = f.list("cboPanel");
    QCOMPARE(panels->count(), 3);
    QCOMPARE(panels->itemText(1), QStringLiteral("Electrics"));
    // The panel list stays hidden until chkPanel is ticked.
    QVERIFY(!panels->isVisible());
    QVERIFY(f.dialog->findChild<QCheckBox *>(QStringLiteral("chkDate"))->isChecked());
    QCOMPARE(f.label("lblRplB")->text(),
             QStringLiteral("Use this form to Find and Replace text, also in this way by choosing the panel label e.g. "
                            "Owning_Panel then you can effectively move cards in bulk between panels. If you want to "
                            "populate an empty field or fill an empty field use the radio buttons."));
    QCOMPARE(button(f.dialog.get(), "cmdMain2")->toolTip(), QStringLiteral("Use this button to Clear the Selection"));
    // Building and showing the dialog is expected to suspend the board once and make no other
    // board call.
    QCOMPARE(f.board.calls, QStringList{"suspend"});
}

void TestReplaceDialog::choosingAFieldExplainsIt_data()
{
    // Columns: field index to choose, the time banding setting, the locale language, the expected
    // messages each as "title | text", and the expected system name of the field.
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("timeBanding");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("system");

    QTest::newRow("text") << 7 << false << "ENG" << QStringList{} << "tblKivCards.Kiv3";
    // Start time gives a message only when time banding is on, as the next row shows.
    QTest::newRow("start time, no banding") << 2 << false << "ENG" << QStringList{} << "tblKivCards.Start_Time";
    QTest::newRow("start time, banding")
        << 2 << true << "ENG"
        << QStringList{"Start Time or End Time Selected | Changing Time can cause problems format is 13:59:00, The start "
                       "and end times will be set\r\nautomatically to the value you submit + or - the default time "
                       "interval"}
        << "tblKivCards.Start_Time";
    QTest::newRow("removed")
        << 5 << false << "ENG"
        << QStringList{"Removed or Complete Instruction | Use Y and N to indicate Find and Replace on Removed and "
                       "Complete KivCards\r\ne.g. to change Non Removed cards to Removed set Find = N Replace = "
                       "Y\r\nto change Removed to Non Removed set Find = Y Replace = N, use Capitals"}
        << "tblKivCards.Removed";
    QTest::newRow("colour") << 25 << false << "ENG"
                            << QStringList{"Changing Colours of KivCards | Ensure you enter suitable values for "
                                           "Colour,\r\ninvalid values will cause the display to fail"}
                            << "tblKivCards.Colour";
    // ENU picks the "Color" spelling in both title and text, while the system name stays
    // tblKivCards.Colour.
    QTest::newRow("color") << 25 << false << "ENU"
                           << QStringList{"Changing Colors of KivCards | Ensure you enter suitable values for "
                                          "Color,\r\ninvalid values will cause the display to fail"}
                           << "tblKivCards.Colour";
    QTest::newRow("memo") << 26 << false << "ENG" << QStringList{} << "tblKivCards.Kiv_memo";
}

void TestReplaceDialog::choosingAFieldExplainsIt()
{
    QFETCH(int, index);
    QFETCH(bool, timeBanding);
    QFETCH(QString, language);
    QFETCH(QStringList, texts);
    QFETCH(QString, system);

    Fixture f;
    // Settings are changed after the Fixture builds the dialog and before the field is chosen, so
    // choosing reads the new values.
    f.project.session().settings.timeBanding = timeBanding;
    f.project.session().localeLanguage = language;
    f.choose(index);
    QStringList shown;
    // Joining each message's title and text lets one comparison check order, titles and wording
    // together, and an empty list checks that nothing was shown.
    for (const RecordedMessage &message : f.project.dialogs.messages)
        shown << message.title + QStringLiteral(" | ") + message.text;
    QCOMPARE(shown, texts);
    QCOMPARE(f.label("lblUsrView")->text(), f.list("cboRplB")->itemText(index));
    QCOMPARE(f.label("lblSysview")->text(), system);
    // The system name is kept in a label the user never sees.
    QVERIFY(!f.label("lblSysview")->isVisible());
}

void TestReplaceDialog::colourBoxTakesDigitsOnly()
{
    Fixture f;
    f.choose(25);
    // Clearing drops the colour warning that choosing field 25 shows, so the counts below hold
    // only what typing caused.
    f.project.dialogs.clear();
    QLineEdit *replace = box(f.dialog.get(), "txtReplace");
    replace->setFocus();
    // keyClicks sends 1, 2, a and 3 one key at a time; only the 'a' is refused, leaving "123" with
    // one beep and one message.
    QTest::keyClicks(replace, QStringLiteral("12a3"));
    QCOMPARE(replace->text(), QStringLiteral("123"));
    QCOMPARE(f.project.dialogs.beeps, 1);
    QCOMPARE(f.project.dialogs.messages.size(), 1);
    QCOMPARE(f.project.dialogs.last().title, QStringLiteral("Find and Replace Invalid Colour Code"));
    QCOMPARE(f.project.dialogs.last().text,
             QStringLiteral("Only Numerics are valid for colour replacement,\r\ntry creating a report which contains "
                            "colour to\r\nidentify and replace the colour you want. Be Careful"));

    // Any other field takes any character.
    f.choose(7);
    typeInto(replace, QStringLiteral("a-1"));
    QCOMPARE(replace->text(), QStringLiteral("a-1"));
}

void TestReplaceDialog::overlongReplacementIsRefused()
{
    Fixture f;
    f.choose(7);
    QLineEdit *replace = box(f.dialog.get(), "txtReplace");
    replace->setFocus();
    QTRY_VERIFY(replace->hasFocus());
    // 31 characters, one over the limit; the 30 characters typed later raise no new message.
    replace->setText(QString(31, QLatin1Char('x')));
    // Leaving the Replace box triggers the length check, and focus is expected to return to it.
    box(f.dialog.get(), "txtFind")->setFocus();
    QCOMPARE(f.titles(), QStringList{"Find and Replace Replace Length"});
    QCOMPARE(f.project.dialogs.last().text, QStringLiteral("The length of this field is too long"));
    QTRY_VERIFY(replace->hasFocus());

    // OK never uses it.
    box(f.dialog.get(), "txtFind")->setText(QStringLiteral("x"));
    f.dialog->pressOk();
    // With the overlong text still present, OK must not report a replacement.
    QVERIFY(!f.titles().contains(QStringLiteral("Find and Replace")));
    replace->setText(QString(30, QLatin1Char('x')));
    box(f.dialog.get(), "txtFind")->setFocus();
    // Still only the single length message, so 30 characters pass.
    QCOMPARE(f.titles().size(), 1);
}

void TestReplaceDialog::emptyOptionsDisableTheirBox()
{
    Fixture f;
    QLineEdit *find = box(f.dialog.get(), "txtFind");
    QLineEdit *replace = box(f.dialog.get(), "txtReplace");
    f.dialog->findChild<QRadioButton *>(QStringLiteral("optFindnull"))->click();
    QVERIFY(!find->isEnabled());
    QVERIFY(replace->isEnabled());
    // The request mirrors the radio button: FindEmpty disables Find, ReplaceWithEmpty disables
    // Replace.
    QCOMPARE(f.dialog->request().empty, EmptyOption::FindEmpty);
    f.dialog->findChild<QRadioButton *>(QStringLiteral("optReplNull"))->click();
    QVERIFY(find->isEnabled());
    QVERIFY(!replace->isEnabled());
    QCOMPARE(f.dialog->request().empty, EmptyOption::ReplaceWithEmpty);
}

void TestReplaceDialog::panelListFollowsItsCheckBox()
{
    Fixture f;
    auto *usePanel = f.dialog->findChild<QCheckBox *>(QStringLiteral("chkPanel"));
    usePanel->click();
    QVERIFY(f.list("cboPanel")->isVisible());
    // Ticking the box alone chooses no panel.
    QVERIFY(!f.dialog->request().panel);
    f.list("cboPanel")->setCurrentIndex(2);
    // The panel number is the list index plus one: index 2, "Plumbing", gives panel 3.
    QCOMPARE(f.dialog->request().panel, std::optional<int>(3));
    QVERIFY(f.dialog->request().usePanel);
    usePanel->click();
    QVERIFY(!f.list("cboPanel")->isVisible());
}

void TestReplaceDialog::clearEmptiesTheChoice()
{
    Fixture f;
    f.choose(8);
    box(f.dialog.get(), "txtFind")->setText(QStringLiteral("a"));
    box(f.dialog.get(), "txtReplace")->setText(QStringLiteral("b"));
    f.dialog->findChild<QRadioButton *>(QStringLiteral("optFindnull"))->click();
    // cmdMain2 is the Clear button, as its tooltip in listsAndCaptions shows.
    QTest::mouseClick(button(f.dialog.get(), "cmdMain2"), Qt::LeftButton);
    QVERIFY(f.label("lblUsrView")->text().isEmpty());
    QVERIFY(f.label("lblSysview")->text().isEmpty());
    QVERIFY(box(f.dialog.get(), "txtFind")->isEnabled());
    QVERIFY(box(f.dialog.get(), "txtFind")->text().isEmpty());
    QVERIFY(box(f.dialog.get(), "txtReplace")->text().isEmpty());
    QVERIFY(!f.dialog->findChild<QRadioButton *>(QStringLiteral("optFindnull"))->isChecked());
    QVERIFY(!f.dialog->request().field);
    // Clear is expected to put focus back on the field list.
    QTRY_VERIFY(f.list("cboRplB")->hasFocus());
}

void TestReplaceDialog::okReplacesAndRedrawsTheBoard()
{
    Fixture f;
    // addCard returns the new card's Kiv_Ref, used below to read the stored Kiv4 back.
    const qint64 ref = f.project.addCard({{"Kiv_Start", "2031-03-14"}, {"Owning_Panel", 1}, {"Kiv4", "Gas leak"}});
    f.choose(8);  // Kiv4
    // Lower-case "gas" is expected to match "Gas leak", and only the matched word changes, giving
    // "Water leak".
    typeInto(box(f.dialog.get(), "txtFind"), QStringLiteral("gas"));
    typeInto(box(f.dialog.get(), "txtReplace"), QStringLiteral("Water"));
    // Dropping the construction-time "suspend" leaves only the calls OK makes.
    f.board.calls.clear();
    QTest::mouseClick(button(f.dialog.get(), "cmdMain1"), Qt::LeftButton);
    QCOMPARE(f.project.dialogs.last().title, QStringLiteral("Find and Replace"));
    QCOMPARE(f.project.dialogs.last().text, QStringLiteral("1 KivCards have been replaced label Kiv4"));
    QCOMPARE(f.project.db().scalar(QStringLiteral("SELECT Kiv4 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString(),
             QStringLiteral("Water leak"));  // replaced as the search found it
    // The board is suspended, refreshed and resumed around the replacement.
    QCOMPARE(f.board.calls, (QStringList{"suspend", "refresh", "resume"}));
    QVERIFY(f.dialog->isVisible());  // several replaces may follow

    // No card holds "Gas" any more, so a second OK leaves the value unchanged.
    typeInto(box(f.dialog.get(), "txtFind"), QStringLiteral("Gas"));
    QTest::mouseClick(button(f.dialog.get(), "cmdMain1"), Qt::LeftButton);
    QCOMPARE(f.project.db().scalar(QStringLiteral("SELECT Kiv4 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString(),
             QStringLiteral("Water leak"));

    // cmdMain0 closes the dialog, and the board's focus call is expected to be the last one made.
    QTest::mouseClick(button(f.dialog.get(), "cmdMain0"), Qt::LeftButton);
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(f.board.calls.last(), QStringLiteral("focus board"));
}

void TestReplaceDialog::okWithoutFieldKeepsTheBoard()
{
    Fixture f;
    f.board.calls.clear();
    // No field has been chosen, so OK must stop with an error and leave the board unrefreshed.
    f.dialog->pressOk();
    QCOMPARE(f.titles(), QStringList{"Find and Replace Error"});
    QCOMPARE(f.project.dialogs.last().text, QStringLiteral("You must select a field or choose Cancel"));
    QVERIFY(!f.board.calls.contains(QStringLiteral("refresh")));
    QTRY_VERIFY(f.list("cboRplB")->hasFocus());
}

// The moc file is included after this because the Q_OBJECT test class is declared inside this
// .cpp.
KIVCARDS_TEST_MAIN(TestReplaceDialog)
#include "tst_replacedialog.moc"
