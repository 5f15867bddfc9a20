// The project settings dialog driven as a user drives it, on a real project
// file: what it shows, its keyboard filters and checks, OK's questions and
// refusals, and what a save leaves in the file.
#include "support/testmain.h"
#include "board/boardgeometry.h"
#include "settings/settingsdialog.h"
#include "store/orgsettings.h"

#include "support/dialogdriving.h"
#include "support/recordingboard.h"
#include "support/testproject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Expected title of the dialog's questions and of its window: open() gives the dialog "KivCards -
// [Widgets R Us]" as its caption, and the dialog adds " Settings" to it.
const QString Caption = QStringLiteral("KivCards - [Widgets R Us] Settings");

// The settings as a second user's connection reads them from the file.
OrgSettings storedSettings(const QString &path)
{
    // Opens a separate connection on the same file, so the check reads what the file holds rather
    // than anything the dialog or the test project keeps in memory.
    ProjectDatabase other(path);
    return OrgSettingsStore::load(other);
}

// The where text is pasted into the SQL as it stands; the default "1 = 1" counts every card, while
// "Owning_Panel > 5" counts only the cards on panels 6 and up.
int cardCount(const QString &path, const QString &where = QStringLiteral("1 = 1"))
{
    ProjectDatabase other(path);
    // scalar gives one value, the count, turned into an int for comparison.
    return other.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards WHERE ") + where).toInt();
}

// Every row of a settings table as a second connection reads it.
QStringList tableRows(const QString &path, const QString &table, const QString &key)
{
    // Each call opens its own connection, so a snapshot taken before the dialog runs and one taken
    // after it compare what the file held at each moment.
    ProjectDatabase other(path);
    // Table and key are pasted into the SQL; ordering by the key makes two snapshots of unchanged
    // rows compare equal whatever order the backend returns them in.
    QSqlQuery query = other.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, key));
    QStringList rows;
    while (query.next()) {
        QStringList values;
        // Every column is written out, with Null spelled "<null>", so a value that turns from Null
        // into an empty string counts as a change.
        for (int column = 0; column < query.record().count(); ++column)
            values << (query.value(column).isNull() ? QStringLiteral("<null>") : query.value(column).toString());
        // A row becomes its column values joined by '|', one string per row, which lets QCOMPARE
        // report the differing row as text.
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

// Each private slot is a Qt Test function, run with init before it and cleanup after it, once per
// data row where a matching _data slot exists. The project, the dialog and the recording board are
// members so that the helpers below can reach them without being passed anything.
class TestSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    // Gives each test function, and each data row, a fresh project, and empties the board's call
    // record, because m_board is a member that outlives every test.
    void init();
    // The dialog goes first, since it was built from the project's context and must not outlive
    // it.
    void cleanup();

    void showsTheSettingsInForce_data();
    void showsTheSettingsInForce();
    void listsOfAnUnusualProject();
    void keyboardFilters();
    void leavingThePanelBoxChecksTheMaximum();
    void smallerPanelSizeStaysAfterCancel();
    void slotQuestionOnOk_data();
    void slotQuestionOnOk();
    void tooManySlotsStopsTheSave();
    void ownSortRefusesDuplicatesAndIsSaved();
    void clearButtonEmptiesTheOwnSort();
    void refusalsOnOk_data();
    void refusalsOnOk();
    void restoreDefaultsAsksFirst_data();
    void restoreDefaultsAsksFirst();
    void saveRoundTripsThroughTheFile_data();
    void saveRoundTripsThroughTheFile();
    void fewerPanelsKeepTheirCards_data();
    void fewerPanelsKeepTheirCards();
    void okWithNothingChangedWritesNothing_data();
    void okWithNothingChangedWritesNothing();
    void anotherUsersSaveIsNotUndone_data();
    void anotherUsersSaveIsNotUndone();
    void anotherUsersLockIsReported_data();
    void anotherUsersLockIsReported();
    void emptyOrganisationKeepsTheProjectLoadable();
    void stickyPositioningUnderTimeBandingAsks();
    void bandTimesThatAreNoTimesAreReported();
    void missingColumnIsExplained();

private:
    // Replaced by onBackend for rows that name another backend; reset in cleanup.
    std::unique_ptr<TestProject> m_project;
    // Held here so that cleanup can drop it before the project it was built on.
    std::unique_ptr<SettingsDialog> m_dialog;
    // Receives the dialog's calls on the board; tests count "reload" to tell whether a save
    // reached it.
    RecordingBoard m_board;

    // Rows on both backends: the test's project on the row's backend.
    void onBackend(TestProject::Backend backend);
    // The session whose settings open() loads and the dialog reads, and whose fields some tests
    // change before opening.
    ProjectSession &session() { return m_project->session(); }
    BoardDocument &document() { return m_project->document(); }
    // Queued answers and colours are taken from here by the dialog's questions and pickers, and
    // every message it shows is recorded here.
    ScriptedDialogs &dialogs() { return m_project->dialogs; }
    // Loads the settings into the state as the board does, then opens the dialog.
    SettingsDialog *open();
    // Controls are reached by number, and the numbers follow the tabs: below 100 Panels, 101 to
    // 104 Colours, 201 to 205 Time Banding, 301 to 303 Sort Order, 401 and up Alias, 501 and up
    // Organisation.
    QLineEdit *txt(int index) { return m_dialog->textBox(index); }
    QCheckBox *chk(int index) { return m_dialog->switchBox(index); }
    QComboBox *cbo(int index) { return m_dialog->list(index); }
    // Used for every list choice, so the dialog reacts as it would to a real click.
    void choose(int list, int entry);
    // Clicks only when the box is not already as wanted, and clicks near the left edge at half
    // height, where the box itself is drawn.
    void tick(int index, bool on);
    // Button 1 is OK; button 0 acts as Cancel and button 2 as the own-sort Clear button in the
    // tests below.
    void pressOk() { QTest::mouseClick(m_dialog->button(1), Qt::LeftButton); }
    // Going through Tab, rather than setting focus elsewhere, makes the box lose focus as it does
    // for a user, so checks made on leaving a box run.
    void leaveWithTab(QWidget *from);
    QStringList messageTexts() const;
};

void TestSettingsDialog::init()
{
    m_project = std::make_unique<TestProject>();
    m_board.calls.clear();
}

void TestSettingsDialog::cleanup()
{
    m_dialog.reset();
    m_project.reset();
}

void TestSettingsDialog::onBackend(TestProject::Backend backend)
{
    if (backend != TestProject::Backend::File)
        m_project = std::make_unique<TestProject>(backend);
}

SettingsDialog *TestSettingsDialog::open()
{
    // loadInto fills the session's settings from the file, as the board would, and also returns
    // the settings that were read.
    const OrgSettings settings = OrgSettingsStore::loadInto(m_project->db(), session().settings);
    // A zero maximum means nothing set it yet; it is then taken from the panel size in the file,
    // which for the default project gives the 20 that smallerPanelSizeStaysAfterCancel expects.
    if (session().settings.panelsMax == 0)
        session().settings.panelsMax = qint16(PanelSizing::forPanelsNum(settings.panelsNum).panelsMax);
    m_dialog = std::make_unique<SettingsDialog>(m_project->context(), m_board,
                                                QStringLiteral("KivCards - [Widgets R Us]"));
    if (!m_dialog->load())
        return nullptr;
    m_dialog->show();
    m_dialog->activateWindow();
    // The keyboard tests need the dialog to be the active window, since key clicks and focus
    // checks go to it.
    if (!QTest::qWaitForWindowActive(m_dialog.get()))
        return nullptr;
    return m_dialog.get();
}

void TestSettingsDialog::choose(int list, int entry)
{
    // What a click on the entry does.
    cbo(list)->setCurrentIndex(entry);
    // setCurrentIndex does not emit activated, and activated is what the dialog reacts to, so it
    // is emitted by hand.
    emit cbo(list)->activated(entry);
}

void TestSettingsDialog::tick(int index, bool on)
{
    if (chk(index)->isChecked() != on)
        QTest::mouseClick(chk(index), Qt::LeftButton, {}, QPoint(4, chk(index)->height() / 2));
    // Fails the test when a click did not change the box, such as when the box is disabled.
    QCOMPARE(chk(index)->isChecked(), on);
}

void TestSettingsDialog::leaveWithTab(QWidget *from)
{
    // The box must hold focus for the Tab to leave it; OtherFocusReason marks the focus as coming
    // from the program.
    from->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(from, Qt::Key_Tab);
    // Runs queued events so reactions to the focus change can happen; callers still wait with
    // QTRY_ for messages that may come later.
    QCoreApplication::processEvents();
}

QStringList TestSettingsDialog::messageTexts() const
{
    // Comparing the texts instead of a count makes a failure print any unexpected message in full.
    QStringList texts;
    for (const RecordedMessage &message : m_project->dialogs.messages)
        texts << message.text;
    return texts;
}

// One row per locale: the language code alone decides the spelling of two tab names and the post
// code label.
void TestSettingsDialog::showsTheSettingsInForce_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("postCode");
    QTest::newRow("British") << "ENG"
                             << QStringList{"Panels", "Colours", "Time Banding + ", "Sort Order", "Alias", "Organisation"}
                             << "Post Code";
    QTest::newRow("American") << "USA"
                              << QStringList{"Panels", "Colors", "Time Banding + ", "Sort Order", "Alias", "Organization"}
                              << "Zip Code";
}

// Writes known values into the file, opens the dialog, and checks each control shows what the file
// holds.
void TestSettingsDialog::showsTheSettingsInForce()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, tabs);
    QFETCH(QString, postCode);
    session().localeLanguage = locale;
    // Panels_Num 50 should select "Small 50 max", Card_Disp 'Kiv4' should show as itself, and the
    // colour is bound as a parameter, not written into the SQL.
    m_project->db().exec(QStringLiteral(
        "UPDATE tblOrg SET Panels_Num = 50, Allow_Retro = 0, Warn_NoCards = 1, Card_Disp = 'Kiv4', Time_banding = 0,"
        " Start_Time = '08:15:00', Time_banding_units = 2, UseSticky = 1, Telno = '01632 960 123', BackColour = ?"),
                             {0x0000FF});
    // Kiv3 gets the display name Town, which then shows at item 7 of the heading list and in alias
    // box 408, with both of its switches ticked.
    m_project->db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Town', Showme = 1, Combome = 1"
                                        " WHERE Kiv_Cardname = 'lblKiv3'"));
    // Every panel gets 12 slots, which box 2 must show.
    m_project->db().exec(QStringLiteral("UPDATE tblPanel SET Slots_Number = 12"));
    QVERIFY(open());

    QStringList shownTabs;
    for (int i = 0; i < m_dialog->tabs()->count(); ++i)
        shownTabs << m_dialog->tabs()->tabText(i);
    QCOMPARE(shownTabs, tabs);
    QCOMPARE(m_dialog->label(508)->text(), postCode);
    QCOMPARE(m_dialog->windowTitle(), Caption);
    // Only the Panels page shows.
    for (int page = 0; page < 6; ++page)
        QCOMPARE(m_dialog->findChild<QWidget *>(QStringLiteral("fraMain(%1)").arg(page))->isVisible(), page == 0);

    // The default project has 8 panels, the same count the refusal tests find in the file.
    QCOMPARE(txt(0)->text(), QStringLiteral("8"));
    QCOMPARE(txt(2)->text(), QStringLiteral("12"));
    QCOMPARE(cbo(2)->currentText(), QStringLiteral("Small 50 max"));
    QCOMPARE(cbo(1)->currentText(), QStringLiteral("Kiv4"));
    QCOMPARE(cbo(1)->itemText(7), QStringLiteral("Town"));
    QVERIFY(!chk(3)->isChecked() && chk(4)->isChecked() && !chk(5)->isChecked());
    // The colour box shows the stored colour as its background, with fixed text in place of a
    // value.
    QCOMPARE(txt(101)->palette().color(QPalette::Base), QColor(Qt::red));
    QCOMPARE(txt(101)->text(), QStringLiteral("Click to Change"));
    QVERIFY(!chk(201)->isChecked());
    QCOMPARE(txt(202)->text(), QStringLiteral("08:15:00"));
    QCOMPARE(txt(205)->text(), QStringLiteral("2"));
    // Time banding is off (Time_banding = 0), so its start box is disabled even though it shows
    // the stored time.
    QVERIFY(!txt(202)->isEnabled());
    QVERIFY(chk(202)->isChecked());
    // With no own sort stored, label 302 says so, label 303 is empty and hidden, and the Clear
    // button (2) is hidden.
    QCOMPARE(m_dialog->label(302)->text(), QStringLiteral("Currently Using Defaults"));
    QVERIFY(m_dialog->label(303)->text().isEmpty());
    QVERIFY(m_dialog->label(303)->isHidden());
    QVERIFY(m_dialog->button(2)->isHidden());
    QCOMPARE(cbo(301)->currentIndex(), -1);
    QCOMPARE(txt(408)->text(), QStringLiteral("Town"));
    QVERIFY(chk(408)->isChecked() && chk(458)->isChecked() && txt(408)->isEnabled());
    // Alias row i uses text box 401+i and drop-down switch 451+i, so Kiv3 at item 7 is 408 and
    // 458, while row 409 has neither ticked and its box stays disabled.
    QVERIFY(!chk(409)->isChecked() && !txt(409)->isEnabled());
    QVERIFY(!m_dialog->switchBox(451));  // the first seven fields have no drop-down switch
    QCOMPARE(txt(501)->text(), QStringLiteral("KivCard System"));
    QCOMPARE(txt(509)->text(), QStringLiteral("01632 960 123"));

    // Ticking time banding opens its boxes.
    m_dialog->tabs()->setCurrentIndex(2);
    tick(201, true);
    QVERIFY(txt(202)->isEnabled() && txt(205)->isEnabled());
    // Changing the switch alone asks nothing.
    QVERIFY(dialogs().messages.isEmpty());
}

void TestSettingsDialog::listsOfAnUnusualProject()
{
    // 25 matches none of the panel size entries, so the size list is left with no entry chosen.
    session().settings.panelsMax = 25;
    // A heading that is neither a field nor "As Entered" is set directly in the session.
    session().settings.cardDispHeading = QStringLiteral("Nothing like it");
    m_project->db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Ort' WHERE Kiv_Cardname = 'lblKiv3'"));
    // Built without open(), so the settings loaded are exactly the session's as set above, and no
    // window is shown.
    m_dialog = std::make_unique<SettingsDialog>(m_project->context(), m_board, QStringLiteral("KivCards"));
    QVERIFY(m_dialog->load());

    QCOMPARE(cbo(2)->currentIndex(), -1);
    // A heading that names no field is shown as it stands, after the fields.
    QCOMPARE(cbo(1)->currentIndex(), 26);
    // 25 field entries plus "As Entered" at 25 and the unknown heading appended at 26 make 27.
    QCOMPARE(cbo(1)->count(), 27);
    QCOMPARE(cbo(1)->currentText(), QStringLiteral("Nothing like it"));
    QCOMPARE(cbo(1)->itemText(0), QStringLiteral("Kiv_Start"));
    QCOMPARE(cbo(1)->itemText(8), QStringLiteral("Kiv4"));  // no display name: the column
    QCOMPARE(cbo(1)->itemText(25), QStringLiteral("As Entered"));
    // The sort list also has 27 entries, using the display name Ort at 7 and ending in "Color" at
    // 26.
    QCOMPARE(cbo(301)->count(), 27);
    QCOMPARE(cbo(301)->itemText(7), QStringLiteral("Ort"));
    QCOMPARE(cbo(301)->itemText(26), QStringLiteral("Color"));
}

// Each box filters keys as they are typed, beeping and naming what it wants, and leaves its text
// and focus as they were.
void TestSettingsDialog::keyboardFilters()
{
    QVERIFY(open());
    QLineEdit *panels = txt(0);
    panels->setFocus();
    QTest::keyClick(panels, Qt::Key_End);
    QTest::keyClick(panels, Qt::Key_A);
    QCOMPARE(panels->text(), QStringLiteral("8"));
    // One beep and one message for the refused letter.
    QCOMPARE(dialogs().beeps, 1);
    QCOMPARE(dialogs().messages.size(), 1);
    QCOMPARE(dialogs().last().text, QStringLiteral("You must supply Numbers"));
    QVERIFY(panels->hasFocus());
    QTest::keyClick(panels, Qt::Key_Backspace);
    // Backspace removes the 8, so 6 replaces it rather than making 86.
    QTest::keyClick(panels, Qt::Key_6);
    QCOMPARE(panels->text(), QStringLiteral("6"));

    // Escape puts back what the box held when it got the focus, not Cancel.
    QLineEdit *name = txt(503);
    m_dialog->tabs()->setCurrentIndex(5);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, QStringLiteral(" Ltd"));
    QCOMPARE(name->text(), QStringLiteral("Widgets R Us Ltd"));
    // Escape restores the text from the moment focus arrived, so " Ltd" is removed while the
    // dialog stays open.
    QTest::keyClick(name, Qt::Key_Escape);
    QCOMPARE(name->text(), QStringLiteral("Widgets R Us"));
    QVERIFY(m_dialog->isVisible());

    m_dialog->tabs()->setCurrentIndex(2);
    // The start box accepts typing only once time banding enables it.
    tick(201, true);
    QLineEdit *start = txt(202);
    typeInto(start, QStringLiteral("9h"));
    QCOMPARE(start->text(), QStringLiteral("9"));
    // A time box refuses the letter but keeps the digit before it, and names the form it wants.
    QCOMPARE(dialogs().last().text, QStringLiteral("You must supply Time e.g. 09:00:00"));
    QCOMPARE(dialogs().beeps, 2);

    // Enter in the slots box moves on; it does not press OK.
    m_dialog->tabs()->setCurrentIndex(0);
    txt(2)->setFocus();
    // Return in box 2 moves focus away and must not save, which the zero reload count confirms.
    QTest::keyClick(txt(2), Qt::Key_Return);
    QVERIFY(!txt(2)->hasFocus());
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_board.count(QStringLiteral("reload")), 0);
}

void TestSettingsDialog::leavingThePanelBoxChecksTheMaximum()
{
    // The maximum set here becomes the upper end of the range named in the message.
    session().settings.panelsMax = 20;
    QVERIFY(open());
    typeInto(txt(0), QStringLiteral("25"));
    leaveWithTab(txt(0));
    // QTRY_ waits because the message comes from leaving the box, not from the key click itself.
    QTRY_COMPARE(dialogs().messages.size(), 1);
    QCOMPARE(dialogs().last().text, QStringLiteral("A value between 1 and 20 must be supplied"));
    // After the refusal focus goes back to the panel box.
    QVERIFY(txt(0)->hasFocus());

    // Leaving a time box with time banding on checks its form.
    dialogs().clear();
    m_dialog->tabs()->setCurrentIndex(2);
    tick(201, true);
    // Box 203 takes the end time; 24:30:00 is refused, while 24:00:00 below is taken as a valid
    // time.
    typeInto(txt(203), QStringLiteral("24:30:00"));
    leaveWithTab(txt(203));
    QTRY_COMPARE(dialogs().messages.size(), 1);
    QCOMPARE(dialogs().last().text, QStringLiteral("Please supply the value in the format 13:59:59"));
    QVERIFY(txt(203)->hasFocus());
    dialogs().clear();
    typeInto(txt(203), QStringLiteral("24:00:00"));
    leaveWithTab(txt(203));
    // Gives any late message a moment to appear before checking that none did.
    QTest::qWait(20);
    QVERIFY(dialogs().messages.isEmpty());
}

void TestSettingsDialog::smallerPanelSizeStaysAfterCancel()
{
    QVERIFY(open());
    // The maximum comes from open()'s fallback, since the default project stores none.
    QCOMPARE(int(session().settings.panelsMax), 20);
    choose(2, 0);  // Default 32 max
    // Choosing a size writes the session's maximum at once, before OK.
    QCOMPARE(int(session().settings.panelsMax), 32);
    typeInto(txt(0), QStringLiteral("32"));
    dialogs().clear();
    // The maximum drops to 20 below the 32 typed; the dialog warns but leaves 32 in the box.
    choose(2, 1);  // Large 20 max
    QCOMPARE(dialogs().messages.size(), 1);
    QCOMPARE(dialogs().last().text,
             QStringLiteral("The number of panels you have entered is greater than that selected"));
    QCOMPARE(txt(0)->text(), QStringLiteral("32"));

    // Button 0 closes without saving.
    QTest::mouseClick(m_dialog->button(0), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    // Cancel gives the board its focus back, which brings its refresh back.
    QCOMPARE(m_board.calls, QStringList{QStringLiteral("focus board")});
    // Cancel puts back the maximum the session had when the dialog opened, undoing the immediate
    // change made by choosing a size.
    QCOMPARE(int(session().settings.panelsMax), 20);
    QCOMPARE(m_board.count(QStringLiteral("reload")), 0);
    // Nothing reached the file: it still holds the default 8 panels.
    QCOMPARE(storedSettings(m_project->path()).panels.size(), 8);
}

void TestSettingsDialog::slotQuestionOnOk_data()
{
    // The answer queued for the question OK asks when banding needs another slot count.
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes saves the slots typed") << true;
    QTest::newRow("No saves nothing") << false;
}

void TestSettingsDialog::slotQuestionOnOk()
{
    QFETCH(bool, yes);
    // Use_Date is set in the file before opening; the required slot count of 17 is checked with it
    // set.
    m_project->db().exec(QStringLiteral("UPDATE tblOrg SET Use_Date = 1"));
    QVERIFY(open());
    m_dialog->tabs()->setCurrentIndex(2);
    tick(201, true);
    QCOMPARE(txt(2)->text(), QStringLiteral("30"));
    // Queued before OK, so the dialog's question takes this answer instead of waiting for a user.
    dialogs().answers.push_back(yes ? DialogAnswer::Yes : DialogAnswer::No);
    pressOk();

    QCOMPARE(dialogs().messages.size(), 1);
    QCOMPARE(dialogs().last().title, Caption);
    // The question gives the slot count banding needs (17) and the count in the box (30), and
    // offers to keep the typed one.
    QCOMPARE(dialogs().last().text, QStringLiteral("You are using Time Banding \r\nso the number of slots required "
                                                   "is: 17\r\nShould I use the value (30) you have supplied?"));
    QVERIFY(dialogs().last().buttons == MessageButtons::YesNo);
    const OrgSettings stored = storedSettings(m_project->path());
    // Yes saves the banding switch; No saves nothing, so the file keeps banding off.
    QCOMPARE(stored.timeBanding, yes);
    // Holds in both rows, since 30 was already the stored count before the dialog opened.
    QCOMPARE(stored.panels.last().slotsNumber, 30);
    // Yes saves and closes; No leaves the dialog open for changes.
    QCOMPARE(m_dialog->isVisible(), !yes);
    QCOMPARE(m_board.count(QStringLiteral("reload")), yes ? 1 : 0);
    if (yes)
        QVERIFY(!session().settings.timeBanding);  // the board reload reads it afresh
}

void TestSettingsDialog::tooManySlotsStopsTheSave()
{
    m_project->db().exec(QStringLiteral("UPDATE tblOrg SET Use_Date = 1"));
    QVERIFY(open());
    m_dialog->tabs()->setCurrentIndex(2);
    tick(201, true);
    // Box 205 holds the band spacing shown as "2" earlier; with 7 the slot count comes out too
    // large.
    typeInto(txt(205), QStringLiteral("7"));
    pressOk();
    QCOMPARE(dialogs().messages.size(), 1);
    QCOMPARE(dialogs().last().title, QStringLiteral("Time Banding Issue"));
    // The message gives the computed count, 119, and the maximum, 100.
    QCOMPARE(dialogs().last().text, QStringLiteral("Your combination of Start, End, Interval and Spacing \r\nresults "
                                                   "in a value (119) greater than the allowable maximum (100)"));
    QVERIFY(m_dialog->isVisible());
    // The refused save leaves time banding off in the file.
    QVERIFY(!storedSettings(m_project->path()).timeBanding);
}

void TestSettingsDialog::ownSortRefusesDuplicatesAndIsSaved()
{
    // Kiv3 is named Towns and Kiv4 is named Town, so one display name sits inside the other.
    m_project->db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Towns' WHERE Kiv_Cardname = 'lblKiv3'"));
    m_project->db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Town' WHERE Kiv_Cardname = 'lblKiv4'"));
    QVERIFY(open());
    m_dialog->tabs()->setCurrentIndex(3);
    tick(302, true);
    // The same entry twice: the second choice is refused as a duplicate.
    choose(301, 7);  // Towns (Kiv3)
    choose(301, 7);
    // Refused too, because "Town" is found inside the text "Towns; " already shown, so Kiv4 is
    // never added.
    choose(301, 8);  // Town, inside "Towns; "
    choose(301, 10);  // Kiv6
    // Exactly two refusals: the repeated Kiv3 and Town.
    QCOMPARE(dialogs().messages.size(), 2);
    for (const RecordedMessage &message : dialogs().messages) {
        QCOMPARE(message.title, QStringLiteral("Own sort selection error"));
        QCOMPARE(message.text, QStringLiteral("You have already selected this field"));
    }
    // Label 302 holds display names each followed by "; ", label 303 the column names each
    // preceded by ", ", and the session holds the same text as label 302.
    QCOMPARE(m_dialog->label(302)->text(), QStringLiteral("Towns; Kiv6; "));
    QCOMPARE(m_dialog->label(303)->text(), QStringLiteral(", Kiv3, Kiv6"));
    QCOMPARE(session().settings.userVerofQry, QStringLiteral("Towns; Kiv6; "));

    pressOk();
    // No message from OK: an own sort with fields saves without question.
    QCOMPARE(dialogs().messages.size(), 2);
    const OrgSettings stored = storedSettings(m_project->path());
    QVERIFY(stored.useCustomQry);
    // The column list from label 303 is saved as the sort used, and the display text as the user's
    // version.
    QCOMPARE(stored.customQry, QStringLiteral(", Kiv3, Kiv6"));
    QCOMPARE(stored.userVerofQry, QStringLiteral("Towns; Kiv6; "));
}

void TestSettingsDialog::clearButtonEmptiesTheOwnSort()
{
    QVERIFY(open());
    m_dialog->tabs()->setCurrentIndex(3);
    tick(302, true);
    // The Clear button appears only when focus leaves the own-sort switch, not when it is ticked.
    QVERIFY(m_dialog->button(2)->isHidden());
    leaveWithTab(chk(302));
    QTRY_VERIFY(m_dialog->button(2)->isVisible());
    choose(301, 7);
    QCOMPARE(session().settings.userVerofQry, QStringLiteral("Kiv3; "));
    // Clear empties both labels and the session's text but leaves the switch ticked and the dialog
    // open.
    QTest::mouseClick(m_dialog->button(2), Qt::LeftButton);
    QVERIFY(m_dialog->label(302)->text().isEmpty());
    QVERIFY(m_dialog->label(303)->text().isEmpty());
    QVERIFY(session().settings.userVerofQry.isEmpty());
    QVERIFY(chk(302)->isChecked());
    QVERIFY(m_dialog->isVisible());

    // An own order with no field is refused.
    pressOk();
    QCOMPARE(dialogs().last().title, QStringLiteral("No Selection Criteria"));
    QVERIFY(m_dialog->isVisible());
}

// One row per reason OK refuses: who picks the setup, while title and text are the one message
// expected; the empty panel box comes with no title.
void TestSettingsDialog::refusalsOnOk_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("read-only user") << "readOnly" << "Save Settings Denied"
                                    << "Your permissions are for Read Only\r\nYou can not amend these Settings\r\nIf "
                                       "this is incorrect please contact your administrator.";
    QTest::newRow("re-analysed board") << "flip" << "Sorry No Save Settings during Flip mode"
                                       << "It is not permissable to Save Settings in Re Analyse mode";
    QTest::newRow("empty panel box") << "noPanels" << "" << "You must supply a Value";
    QTest::newRow("label without a name") << "alias" << "Alias Settings"
                                          << "You have chosen to display a label but have\r\nnot made an entry for "
                                             "label number 12";
}

void TestSettingsDialog::refusalsOnOk()
{
    QFETCH(QString, who);
    QFETCH(QString, title);
    QFETCH(QString, text);
    if (who == QLatin1String("readOnly"))
        session().userStrength = QStringLiteral("1");
    // Set in each row, so only the flip row has the board in flip mode.
    document().setFlipMode(who == QLatin1String("flip"));
    QVERIFY(open());

    // The controls can be changed all the same.
    m_dialog->tabs()->setCurrentIndex(5);
    typeInto(txt(503), QStringLiteral("Changed Ltd"));
    // An empty panel box is refused on OK with no title.
    if (who == QLatin1String("noPanels"))
        txt(0)->clear();
    if (who == QLatin1String("alias")) {
        m_dialog->tabs()->setCurrentIndex(4);
        // Alias switch 412 belongs to row 11, named in the refusal as label number 12, and its box
        // is left empty.
        tick(412, true);
    }
    pressOk();

    // Exactly one message, and neither the file nor the board changes.
    QCOMPARE(dialogs().messages.size(), 1);
    QCOMPARE(dialogs().last().title, title);
    QCOMPARE(dialogs().last().text, text);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_board.count(QStringLiteral("reload")), 0);
    const OrgSettings stored = storedSettings(m_project->path());
    // The organisation typed into box 503 was not saved, and neither was any panel change.
    QCOMPARE(stored.organisation, QStringLiteral("Widgets R Us"));
    QCOMPARE(stored.panels.size(), 8);
    // The refusal puts focus on the control at fault.
    if (who == QLatin1String("alias"))
        QVERIFY(chk(412)->hasFocus());
    if (who == QLatin1String("noPanels"))
        QVERIFY(txt(0)->hasFocus());
}

void TestSettingsDialog::restoreDefaultsAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps the entries") << false;
    QTest::newRow("Yes restores") << true;
}

void TestSettingsDialog::restoreDefaultsAsksFirst()
{
    QFETCH(bool, yes);
    // A system name that is not the default, so a restore can be seen in the file.
    m_project->db().exec(QStringLiteral("UPDATE tblOrg SET System_name = 'Mine'"));
    QVERIFY(open());
    typeInto(txt(0), QStringLiteral("12"));
    // Switch 5 asks for defaults to be restored; it acts on OK, after a question.
    tick(5, true);
    dialogs().answers.push_back(yes ? DialogAnswer::Yes : DialogAnswer::No);
    pressOk();

    QCOMPARE(dialogs().messages.first().title, Caption);
    QCOMPARE(dialogs().messages.first().text,
             QStringLiteral("This will reset all of your existing settings\r\nDo you wish to continue"));
    const OrgSettings stored = storedSettings(m_project->path());
    if (yes) {
        QCOMPARE(dialogs().messages.size(), 2);
        // Yes writes the defaults, confirms them in a second message, closes the dialog and
        // reloads the board once.
        QCOMPARE(dialogs().last().text, QStringLiteral("System Defaults Restored"));
        QCOMPARE(stored.systemName, QStringLiteral("KivCard System"));
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_board.count(QStringLiteral("reload")), 1);
    } else {
        QCOMPARE(dialogs().messages.size(), 1);
        QCOMPARE(stored.systemName, QStringLiteral("Mine"));
        QVERIFY(m_dialog->isVisible());
        // No saves nothing and keeps every entry, the switch included, so the user can go on
        // editing.
        QCOMPARE(txt(0)->text(), QStringLiteral("12"));
        QCOMPARE(txt(501)->text(), QStringLiteral("Mine"));
        QVERIFY(chk(5)->isChecked());
    }
    // Both answers leave 8 panels: neither restoring defaults nor the refused save writes the
    // typed 12.
    QCOMPARE(stored.panels.size(), 8);
}

void TestSettingsDialog::saveRoundTripsThroughTheFile_data() { addBothBackendRows(); }

void TestSettingsDialog::saveRoundTripsThroughTheFile()
{
    // The backend column added by addBothBackendRows, so the test runs once per backend.
    KIVCARDS_FETCH_BACKEND(backend);
    onBackend(backend);
    session().localeLanguage = QStringLiteral("ENG");
    QVERIFY(open());
    // 11 panels with 45 slots each, both checked in the file after OK.
    typeInto(txt(0), QStringLiteral("11"));
    typeInto(txt(2), QStringLiteral("45"));
    choose(2, 2);  // Medium 40 max
    // Item 25 is "As Entered", stored as that text.
    choose(1, 25);  // As Entered
    tick(3, false);
    tick(4, true);

    m_dialog->tabs()->setCurrentIndex(1);
    // A colour is queued for the first picker the click opens, as if the user picked it.
    dialogs().colours.push_back(0x00AA5500);
    QTest::mouseClick(txt(103), Qt::LeftButton);
    dialogs().colours.push_back(std::nullopt);  // a cancelled picker keeps the colour
    QTest::mouseClick(txt(104), Qt::LeftButton);
    // Both pickers are titled "Back Colour", whichever box opened them.
    QCOMPARE(dialogs().colourTitles, QStringList({"Back Colour", "Back Colour"}));

    // Times typed while banding is on stay when it is switched off again.
    m_dialog->tabs()->setCurrentIndex(2);
    tick(201, true);
    typeInto(txt(202), QStringLiteral("08:00:00"));
    typeInto(txt(203), QStringLiteral("18:00:00"));
    typeInto(txt(204), QStringLiteral("01:00:00"));
    // Banding is switched off again before OK, yet the three times are still saved.
    tick(201, false);
    tick(202, true);

    m_dialog->tabs()->setCurrentIndex(4);
    tick(410, true);
    // An apostrophe and a percent sign, which must be stored and read back as typed.
    typeInto(txt(410), QStringLiteral("Caf\u00e9 '5%'"));
    tick(460, true);

    m_dialog->tabs()->setCurrentIndex(5);
    const QString owner = QStringLiteral("O'Brien & \"Sons\" 100% \u00fcber");
    // Quotes, an ampersand, a percent sign and a non-ASCII letter, all saved unchanged.
    typeInto(txt(502), owner);
    // An emptied box saves as empty, read back as an empty email address.
    txt(511)->clear();
    pressOk();

    // Shows the texts of any unexpected messages on failure; the next line checks the same in a
    // form that reads as intended.
    QCOMPARE(messageTexts(), QStringList());
    QVERIFY(dialogs().messages.isEmpty());
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_board.count(QStringLiteral("reload")), 1);

    const OrgSettings stored = storedSettings(m_project->path());
    QCOMPARE(stored.panels.size(), 11);
    for (const PanelRecord &panel : stored.panels)
        QCOMPARE(panel.slotsNumber, 45);
    // "Medium 40 max" is stored as the number 40.
    QCOMPARE(stored.panelsNum, 40);
    QCOMPARE(stored.cardDisp, QStringLiteral("As Entered"));
    QVERIFY(!stored.allowRetro && stored.warnNoCards);
    // Colours are stored as the decimal text of the colour number; the cancelled picker left the
    // label colour at its default.
    QCOMPARE(stored.panelColour, QString::number(0x00AA5500));
    QCOMPARE(stored.panelLabelColour, QString::number(0xFFFFFF));
    QCOMPARE(stored.startTime, QTime(8, 0));
    QCOMPARE(stored.endTime, QTime(18, 0));
    QCOMPARE(stored.timeBandInterval, QTime(1, 0));
    // Sticky positioning on and banding off, as the switches were left.
    QVERIFY(stored.useSticky && !stored.timeBanding);
    QCOMPARE(stored.aliases.at(9).displayName, QStringLiteral("Caf\u00e9 '5%'"));
    QVERIFY(stored.aliases.at(9).showme && stored.aliases.at(9).combome);
    QCOMPARE(stored.owner, owner);
    QVERIFY(stored.emailAddress.isEmpty());

    // A fresh start on the file shows the same values.
    m_dialog.reset();
    // Drops every in-memory setting so the second open reads only the file.
    m_project->context().session = ProjectSession{};
    BoardDocument &board = document();
    board.placement = BoardPlacement{};
    board.options = BoardViewOptions{};
    board.geometry = BoardMeasures{};
    board.setFlipMode(false);
    session().localeLanguage = QStringLiteral("ENG");
    // A fresh session is blank, so language and strength are set again as they were before.
    session().userStrength = QStringLiteral("3");
    QVERIFY(open());
    QCOMPARE(txt(0)->text(), QStringLiteral("11"));
    QCOMPARE(txt(2)->text(), QStringLiteral("45"));
    QCOMPARE(cbo(2)->currentText(), QStringLiteral("Medium 40 max"));
    QCOMPARE(cbo(1)->currentText(), QStringLiteral("As Entered"));
    // The stored number comes back with its lowest byte as red, so 0x00AA5500 shows as (0x00,
    // 0x55, 0xAA).
    QCOMPARE(txt(103)->palette().color(QPalette::Base), QColor(0x00, 0x55, 0xAA));
    QCOMPARE(txt(204)->text(), QStringLiteral("01:00:00"));
    QCOMPARE(txt(410)->text(), QStringLiteral("Caf\u00e9 '5%'"));
    QVERIFY(chk(460)->isChecked());
    QCOMPARE(txt(502)->text(), owner);
}

void TestSettingsDialog::fewerPanelsKeepTheirCards_data() { addBothBackendRows(); }

void TestSettingsDialog::fewerPanelsKeepTheirCards()
{
    KIVCARDS_FETCH_BACKEND(backend);
    onBackend(backend);
    // One card on each of the 8 panels, so cutting to 5 panels leaves cards on panels 6 to 8.
    for (int panel = 1; panel <= 8; ++panel)
        m_project->addCard({{QStringLiteral("Owning_Panel"), panel}, {QStringLiteral("Kiv3"), QStringLiteral("Job")},
                            {QStringLiteral("Kiv_Start"), QStringLiteral("2026-12-13")}});
    QVERIFY(open());
    typeInto(txt(0), QStringLiteral("5"));
    pressOk();
    QVERIFY(dialogs().messages.isEmpty());
    // Cutting to 5 panels removes the other panel rows without any message.
    QCOMPARE(storedSettings(m_project->path()).panels.size(), 5);
    QCOMPARE(cardCount(m_project->path()), 8);
    // Cards are not deleted or moved: the 3 on panels 6 to 8 keep their owning panel.
    QCOMPARE(cardCount(m_project->path(), QStringLiteral("Owning_Panel > 5")), 3);
}

void TestSettingsDialog::okWithNothingChangedWritesNothing_data()
{
    // Each row stores a heading in one of its forms and gives the text the heading list should
    // show for it.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    addBackendColumn();
    // A column that has a display name shows as that name (Kiv3 is named Customer below).
    QTest::newRow("a column with a display name") << QVariant(QStringLiteral("Kiv3")) << QStringLiteral("Customer") << TestProject::Backend::File;
    QTest::newRow("a display name") << QVariant(QStringLiteral("Customer")) << QStringLiteral("Customer") << TestProject::Backend::File;
    QTest::newRow("a column without one") << QVariant(QStringLiteral("Kiv7")) << QStringLiteral("Kiv7") << TestProject::Backend::File;
    QTest::newRow("a date column") << QVariant(QStringLiteral("Kiv_Start")) << QStringLiteral("Kiv_Start") << TestProject::Backend::File;
    QTest::newRow("As Entered") << QVariant(QStringLiteral("As Entered")) << QStringLiteral("As Entered") << TestProject::Backend::File;
    // A heading naming no field shows as it stands, as in listsOfAnUnusualProject.
    QTest::newRow("a field no longer named") << QVariant(QStringLiteral("Old title")) << QStringLiteral("Old title") << TestProject::Backend::File;
    QTest::newRow("a column with a display name, server")
        << QVariant(QStringLiteral("Kiv3")) << QStringLiteral("Customer") << TestProject::Backend::Server;
    QTest::newRow("As Entered, server") << QVariant(QStringLiteral("As Entered")) << QStringLiteral("As Entered")
                                        << TestProject::Backend::Server;
}

void TestSettingsDialog::okWithNothingChangedWritesNothing()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    KIVCARDS_FETCH_BACKEND(backend);
    onBackend(backend);
    // The stored heading is bound as a parameter, whatever form the row gives.
    m_project->db().exec(QStringLiteral("UPDATE tblOrg SET Card_Disp = ?"), {stored});
    m_project->db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Customer' WHERE Kiv_Cardname = 'lblKiv3'"));
    const QString path = m_project->path();
    // Snapshots taken before opening, so a write made while loading or on OK shows as a
    // difference.
    const QStringList org = tableRows(path, QStringLiteral("tblOrg"), QStringLiteral("Org_Id"));
    const QStringList aliases = tableRows(path, QStringLiteral("tblTCA"), QStringLiteral("TCA_Order"));
    const QStringList panels = tableRows(path, QStringLiteral("tblPanel"), QStringLiteral("Panel"));

    QVERIFY(open());
    QCOMPARE(cbo(1)->currentText(), shown);
    pressOk();

    // OK with nothing changed must ask nothing and refuse nothing.
    QCOMPARE(messageTexts(), QStringList());
    QVERIFY(!m_dialog->isVisible());
    // Every row of all three tables is unchanged, Nulls included.
    QCOMPARE(tableRows(path, QStringLiteral("tblOrg"), QStringLiteral("Org_Id")), org);
    QCOMPARE(tableRows(path, QStringLiteral("tblTCA"), QStringLiteral("TCA_Order")), aliases);
    QCOMPARE(tableRows(path, QStringLiteral("tblPanel"), QStringLiteral("Panel")), panels);
}

void TestSettingsDialog::anotherUsersSaveIsNotUndone_data() { addBothBackendRows(); }

void TestSettingsDialog::anotherUsersSaveIsNotUndone()
{
    KIVCARDS_FETCH_BACKEND(backend);
    onBackend(backend);
    QVERIFY(open());
    {
        ProjectDatabase other(m_project->path());
        other.exec(QStringLiteral("UPDATE tblOrg SET Organisation = 'Their Ltd' WHERE Org_Id = 1"));
    }
    m_dialog->tabs()->setCurrentIndex(5);
    typeInto(txt(502), QStringLiteral("Mine"));
    pressOk();

    QCOMPARE(dialogs().messages.size(), 1);
    QCOMPARE(dialogs().last().title, QStringLiteral("Save Settings"));
    // OK refuses to overwrite a change saved after opening, writes nothing, and says what to do.
    QCOMPARE(dialogs().last().text,
             QStringLiteral("Another user has saved the Project Settings since you opened them.\r\nNothing has been "
                            "saved: Cancel, then open Project Settings again to see their changes."));
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_board.count(QStringLiteral("reload")), 0);
    const OrgSettings stored = storedSettings(m_project->path());
    QCOMPARE(stored.organisation, QStringLiteral("Their Ltd"));
    // None of the dialog's changes were written, not even the owner that the other user left
    // alone.
    QVERIFY(stored.owner != QStringLiteral("Mine"));

    // A panel renamed on the board meanwhile is no reason to refuse.
    m_dialog.reset();
    dialogs().clear();
    QVERIFY(open());
    {
        // Only a panel display name changes, which must not stop the save.
        ProjectDatabase other(m_project->path());
        other.exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'Renamed' WHERE Panel = 2"));
    }
    pressOk();
    QVERIFY(dialogs().messages.isEmpty());
    // Panel 2 is the second row, and the save keeps the name given meanwhile.
    QCOMPARE(storedSettings(m_project->path()).panels.at(1).displayName, QStringLiteral("Renamed"));
}

void TestSettingsDialog::anotherUsersLockIsReported_data() { addBothBackendRows(); }

void TestSettingsDialog::anotherUsersLockIsReported()
{
    KIVCARDS_FETCH_BACKEND(backend);
    onBackend(backend);
    QVERIFY(open());
    typeInto(txt(2), QStringLiteral("40"));
    // Declared outside the block so that only the transaction ends at the brace, not the
    // connection.
    ProjectDatabase other(m_project->path());
    {
        // Holds a write on the panel table for the whole time OK runs.
        Transaction holding(other);
        other.exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'Busy' WHERE Panel = 1"));
        pressOk();  // waits for the lock, then gives up
    }
    QCOMPARE(dialogs().messages.size(), 1);
    // Checks the error code reported and that the last line names the save module.
    QVERIFY(dialogs().last().text.contains(QStringLiteral(", 541")));
    QCOMPARE(dialogs().last().text.section(QStringLiteral("\r\n"), -1),
             QStringLiteral("Error found during module Save Settings"));
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_board.count(QStringLiteral("reload")), 0);
    // The failed save leaves the stored slot count at its default of 30.
    QCOMPARE(storedSettings(m_project->path()).panels.first().slotsNumber, 30);

    // Once the other user is done, the same entries save.
    dialogs().clear();
    // The dialog keeps the typed 40 after the failure, so a second OK saves it.
    pressOk();
    QVERIFY(dialogs().messages.isEmpty());
    QCOMPARE(storedSettings(m_project->path()).panels.first().slotsNumber, 40);
}

void TestSettingsDialog::emptyOrganisationKeepsTheProjectLoadable()
{
    QVERIFY(open());
    m_dialog->tabs()->setCurrentIndex(5);
    // Boxes 503 and 504 are the organisation and the first address line.
    txt(503)->clear();
    txt(504)->clear();
    pressOk();
    QVERIFY(dialogs().messages.isEmpty());
    ProjectDatabase other(m_project->path());
    // The emptied address line is stored as Null.
    QVERIFY(other.scalar(QStringLiteral("SELECT Address1 IS NULL FROM tblOrg WHERE Org_Id = 1")).toBool());
    // The board reads the organisation on every load: it must not be Null.
    QVERIFY(!other.scalar(QStringLiteral("SELECT Organisation IS NULL FROM tblOrg WHERE Org_Id = 1")).toBool());
    // An empty organisation is saved so that it loads back as empty.
    QVERIFY(OrgSettingsStore::load(other).organisation.isEmpty());
}

void TestSettingsDialog::stickyPositioningUnderTimeBandingAsks()
{
    QVERIFY(open());
    m_dialog->tabs()->setCurrentIndex(2);
    tick(201, true);
    // Ticking sticky while banding is on asks only once focus leaves the switch.
    tick(202, true);
    // The answer is queued before focus leaves the switch.
    dialogs().answers.push_back(DialogAnswer::No);
    leaveWithTab(chk(202));
    QTRY_COMPARE(dialogs().messages.size(), 1);
    QCOMPARE(dialogs().last().title, Caption);
    QCOMPARE(dialogs().last().text, QStringLiteral("You are using Time Banding \r\nand you have just selected "
                                                   "'Sticky positioning'\r\nTime Banding will take precedence, "
                                                   "Continue?"));
    // No leaves both switches as they are.
    QVERIFY(chk(201)->isChecked() && chk(202)->isChecked());
}

void TestSettingsDialog::bandTimesThatAreNoTimesAreReported()
{
    QVERIFY(open());
    // Banding is off, so the box is enabled by hand to hold text it would not normally accept.
    txt(202)->setEnabled(true);  // as loaded from a project with banding switched off
    // Set directly, since the box's key filter would refuse the letters.
    txt(202)->setText(QStringLiteral("nine"));
    pressOk();
    QCOMPARE(dialogs().messages.size(), 1);
    // The last line names the module that failed; the text also carries the code the test looks
    // for.
    QCOMPARE(dialogs().last().text.section(QStringLiteral("\r\n"), -1),
             QStringLiteral("Error found during module Error in Settings"));
    QVERIFY(dialogs().last().text.contains(QStringLiteral("13")));
    QVERIFY(m_dialog->isVisible());
    // The file keeps its stored start time of 09:00.
    QCOMPARE(storedSettings(m_project->path()).startTime, QTime(9, 0));
}

void TestSettingsDialog::missingColumnIsExplained()
{
    // Drops one column the dialog reads from the organisation table.
    m_project->db().exec(QStringLiteral("ALTER TABLE tblOrg DROP COLUMN Faxno"));
    m_dialog = std::make_unique<SettingsDialog>(m_project->context(), m_board, QStringLiteral("KivCards"));
    // Built without open(), since loading is expected to fail before any window could show.
    QVERIFY(!m_dialog->load());
    QCOMPARE(dialogs().messages.size(), 1);
    QCOMPARE(dialogs().last().title, QStringLiteral("Settings Form Load"));
    // The message names both the missing column and its table, after a fixed explanation.
    QVERIFY(dialogs().last().text.startsWith(
        QStringLiteral("A field name from the database can not be located\r\nHas a new database been issued or has it "
                       "been tampered with?\r\n\r\nThe column Faxno of tblOrg can not be found, ")));
}

KIVCARDS_TEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
