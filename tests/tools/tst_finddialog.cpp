// The Find dialog driven as a user drives it: the And, Or, Find and Clear
// buttons, the empty-box message, the count message, the grid, and the card
// opened from the grid in the real editor, after which the search runs again
// without its message.
#include "support/testmain.h"
#include "editor/cardeditor.h"
#include "store/fulltextindex.h"
#include "store/orgsettings.h"
#include "tools/finddialog.h"
#include "support/dialogdriving.h"
#include "support/recordingboard.h"
#include "support/testproject.h"

#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

const QDate Shown(2031, 3, 14);

// The board is set to this date and the editor opens on it. Cards added on it are the ones a
// displayed-date search finds. Tests reach other dates with Shown.addDays.
class Fixture {
public:
    // The backend is File unless a data row passes another. Settings are loaded and the word index
    // is ensured before any card is added, so each test's cards are added to a project that
    // already has the index.
    explicit Fixture(TestProject::Backend backend = TestProject::Backend::File) : project(backend)
    {
        OrgSettingsStore::loadInto(project.db(), project.session().settings);
        project.session().settings.panelsMax = 20;
        project.document().geometry.slotSpacing = 350;
        project.session().localeLanguage = QStringLiteral("ENG");
        FullTextIndex::ensure(project.db());
        board.date = Shown;
        // The dialog and editor are parented to this shown window, so they have a visible owner to
        // open over.
        frame.resize(1000, 760);
        frame.show();
    }
    // Both pointers are QPointer, so a dialog or editor that has already deleted itself reads as
    // null and is skipped here. An example is the editor after save, which
    // editedCardIsSearchedAgainWithoutMessage waits to see go null. The editor is deleted before
    // the dialog.
    ~Fixture()
    {
        if (editor)
            delete editor.data();
        if (dialog)
            delete dialog.data();
    }

    // Each card starts and ends on the same day and sits on panel 2, which is why the grid's Panel
    // cell reads "2". The new card's reference is returned so tests can match it against grid rows
    // and the editor's request.
    qint64 add(const QDate &start, const QString &kiv3, const QString &kiv4 = {})
    {
        return project.addCard({{"Kiv_Start", start.toString(Qt::ISODate)}, {"Kiv_End", start.toString(Qt::ISODate)},
                                {"Owning_Panel", 2}, {"Kiv3", kiv3}, {"Kiv4", kiv4}, {"Colour", 0xC0FFC0}});
    }

    // The callback is how the dialog opens a card picked from its grid. It records a pause on the
    // board, then opens the real CardEditor on the frame for that reference. It keeps the editor
    // in the fixture so tests can edit and save the card.
    FindDialog *open()
    {
        dialog = FindDialog::open(project.context(), board, [this](qint64 ref) -> QObject * {
            // As the board opens a card: the refresh off until the user is
            // back at the board, which the editor's close brings about.
            board.pauseUntilBack();
            editor = CardEditor::openCard(project.context(), &frame, {Shown, {"One", "Two", "Three"}}, ref, &board);
            return editor.data();
        }, &frame);
        // Tests click buttons and find children only after the dialog is exposed. qFail marks the
        // test failed if the dialog never appears.
        if (!QTest::qWaitForWindowExposed(dialog))
            QTest::qFail("the Find dialog was never shown", __FILE__, __LINE__);
        return dialog;
    }

    QLineEdit *term() const { return box(dialog, "txtMain"); }
    QLabel *criteria() const { return dialog->findChild<QLabel *>(QStringLiteral("lblCriteria")); }
    QTableView *grid() const { return dialog->findChild<QTableView *>(QStringLiteral("MSHFlexGrid1")); }
    // A null text presses the button without touching the box, as for cmdClear. An empty but
    // non-null QString("") still types into the box, which is how emptyBoxIsRefused sends an empty
    // search.
    void press(const char *name, const QString &text = {})
    {
        if (!text.isNull())
            typeInto(term(), text);
        QTest::mouseClick(button(dialog, name), Qt::LeftButton);
    }
    // Two cards that hold "radiators", found; returns the second's reference.
    qint64 findTwoRadiators()
    {
        add(Shown, "Fit 3 radiators");
        const qint64 bleed = add(Shown, "Bleed radiators");
        open();
        press("cmdMain", "radiators");
        return bleed;
    }
    // Reads from the model rather than the view, so hidden columns such as Ref can still be read
    // by column number.
    QString cell(int row, int column) const { return grid()->model()->index(row, column).data().toString(); }

    TestProject project;
    RecordingBoard board;
    QMainWindow frame;
    QPointer<FindDialog> dialog;
    QPointer<CardEditor> editor;
};

}  // namespace

// Each slot builds its own Fixture, so no card, message or board call carries over between tests.
// Slots with a _data partner run once per backend.
class TestFindDialog : public QObject {
    Q_OBJECT

private slots:
    void opensWithItsTextsAndStopsTheRefresh();
    void emptyBoxIsRefused();
    void countMessage_data();
    void countMessage();
    void noHitsHidesTheGrid();
    void displayedDateShowsTheThirdField_data();
    void displayedDateShowsTheThirdField();
    void clearStartsAgain();
    void resizeChoosesAllCards();
    void editedCardIsSearchedAgainWithoutMessage_data();
    void editedCardIsSearchedAgainWithoutMessage();
    void enterOnARowOpensItsCard();
};

void TestFindDialog::opensWithItsTextsAndStopsTheRefresh()
{
    Fixture f;
    FindDialog *dialog = f.open();
    QCOMPARE(dialog->objectName(), QStringLiteral("frmSearch"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Search KivCards"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblMain"))->text(),
             QStringLiteral("Please indicate whether your search is for the day displayed, or for all KivCards, and "
                            "enter your search."));
    QCOMPARE(dialog->findChild<QRadioButton *>(QStringLiteral("optThis"))->text(),
             QStringLiteral("Search the displayed date only"));
    QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("optAll"))->isChecked());
    QCOMPARE(button(dialog, "cmdClear")->toolTip(), QStringLiteral("Clear the Current Criteria"));
    QVERIFY(!f.grid()->isVisible());
    // The main window takes no input while the dialog is up.
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    // Opening the dialog makes exactly one board call, the suspend. Closing it must leave resume
    // as the last call.
    QCOMPARE(f.board.calls, QStringList{"suspend"});
    dialog->close();
    QCOMPARE(f.board.calls.last(), QStringLiteral("resume"));
}

// And and Or with an empty box each show the message and leave the dialog up. Find with an empty
// box shows it a third time and ends with the dialog gone or hidden.
void TestFindDialog::emptyBoxIsRefused()
{
    Fixture f;
    FindDialog *dialog = f.open();
    f.press("cmdAnd", QString(""));
    f.press("cmdOr", QString(""));
    QVERIFY(dialog->isVisible());
    f.press("cmdMain", QString(""));
    QCOMPARE(f.project.dialogs.messages.size(), 3);
    for (const RecordedMessage &message : f.project.dialogs.messages) {
        QCOMPARE(message.title, QStringLiteral("Oooooppppppssss"));
        QCOMPARE(message.text, QStringLiteral("You did not supply anything to search with!"));
    }
    // isNull covers a dialog that deleted itself when it closed.
    QVERIFY(f.dialog.isNull() || !f.dialog->isVisible());
}

// Each press is "button:term", split at the colon in countMessage. backendRows repeats every row
// per backend, with the suffix appended to the row name. For the "and" row, only "Bleed radiators"
// holds both words, giving 1 and the singular "KivCard". For the "or" row, kitchen and bleed each
// hit one card, giving 2.
void TestFindDialog::countMessage_data()
{
    QTest::addColumn<QStringList>("presses");  // button:term
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<int>("rows");
    addBackendColumn();

    for (const auto &[backend, suffix] : backendRows()) {
        QTest::addRow("one hit%s", suffix) << QStringList{"cmdMain:kitchen"}
                                           << "I have found 1 KivCard containing kitchen" << "kitchen" << 1 << backend;
        QTest::addRow("several%s", suffix) << QStringList{"cmdMain:radiators"}
                                           << "I have found 2 KivCards containing radiators" << "radiators" << 2
                                           << backend;
        QTest::addRow("and%s", suffix) << QStringList{"cmdAnd:radiators", "cmdMain:bleed"}
                                       << "I have found 1 KivCard containing radiators AND bleed"
                                       << "radiators AND bleed" << 1 << backend;
        QTest::addRow("or%s", suffix) << QStringList{"cmdOr:kitchen", "cmdMain:bleed"}
                                      << "I have found 2 KivCards containing kitchen OR bleed" << "kitchen OR bleed"
                                      << 2 << backend;
    }
}

void TestFindDialog::countMessage()
{
    QFETCH(QStringList, presses);
    QFETCH(QString, message);
    QFETCH(QString, criteria);
    QFETCH(int, rows);
    KIVCARDS_FETCH_BACKEND(backend);

    Fixture f(backend);
    f.add(Shown, "Rewire kitchen", "Smith");
    f.add(Shown, "Fit 3 radiators", "Jones");
    // This card is three days before the displayed date but is still counted, because the dialog
    // opens with optAll checked.
    f.add(Shown.addDays(-3), "Bleed radiators", "Patel");
    f.open();
    for (const QString &press : presses)
        f.press(qPrintable(press.section(QLatin1Char(':'), 0, 0)), press.section(QLatin1Char(':'), 1));

    // Only one message appears even after an And or Or press, so those buttons add terms silently.
    // The count message carries an empty title.
    QCOMPARE(f.project.dialogs.messages.size(), 1);
    QCOMPARE(f.project.dialogs.last().title, QString());
    QCOMPARE(f.project.dialogs.last().text, message);
    QCOMPARE(f.criteria()->text(), criteria);
    QVERIFY(f.grid()->isVisible());
    QCOMPARE(f.grid()->model()->rowCount(), rows);
    // Ref and Colour stay in the model but not on screen. In an all-dates search, column 1 is
    // headed Dated.
    QVERIFY(f.grid()->isColumnHidden(FindResultModel::Ref));
    QVERIFY(f.grid()->isColumnHidden(FindResultModel::Colour));
    QCOMPARE(f.grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Dated"));
}

void TestFindDialog::noHitsHidesTheGrid()
{
    Fixture f;
    f.add(Shown, "Rewire kitchen");
    f.open();
    f.press("cmdMain", "kitchen");
    QVERIFY(f.grid()->isVisible());
    // A second Find with no hits hides the grid that the first one showed.
    f.press("cmdMain", "garden");
    QCOMPARE(f.project.dialogs.last().title, QStringLiteral("KivCard Search - No Joy"));
    QCOMPARE(f.project.dialogs.last().text, QStringLiteral("No KivCards found with this criteria"));
    QVERIFY(!f.grid()->isVisible());
}

void TestFindDialog::displayedDateShowsTheThirdField_data() { addBothBackendRows(); }

void TestFindDialog::displayedDateShowsTheThirdField()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Fixture f(backend);
    const qint64 today = f.add(Shown, "Boiler service", "Smith");
    f.add(Shown.addDays(1), "Boiler service", "Jones");
    f.open();
    // With optThis checked, only Smith's card on the displayed date matches; Jones's card a day
    // later is left out. In this grid column 1 holds Kiv3 and column 2 Kiv4, whereas in the
    // all-dates grid column 2 holds Kiv3.
    f.dialog->findChild<QRadioButton *>(QStringLiteral("optThis"))->click();
    f.press("cmdMain", "boiler");
    QCOMPARE(f.project.dialogs.last().text, QStringLiteral("I have found 1 KivCard containing boiler"));
    QCOMPARE(f.cell(0, FindResultModel::Panel), QStringLiteral("2"));
    QCOMPARE(f.cell(0, 1), QStringLiteral("Boiler service"));
    QCOMPARE(f.cell(0, 2), QStringLiteral("Smith"));
    QCOMPARE(f.cell(0, FindResultModel::Ref), QString::number(today));
    QCOMPARE(f.grid()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Field3"));
}

void TestFindDialog::clearStartsAgain()
{
    Fixture f;
    f.add(Shown, "Rewire kitchen");
    f.open();
    // The pending Or with "garden" plus Find "kitchen" hits the kitchen card. After Clear,
    // "garden" alone finds nothing, which shows the Or term was dropped along with the label and
    // grid.
    f.press("cmdOr", "garden");
    f.press("cmdMain", "kitchen");
    QVERIFY(f.grid()->isVisible());
    f.press("cmdClear");
    QVERIFY(f.criteria()->text().isEmpty());
    QVERIFY(f.dialog->criteria().isEmpty());
    QVERIFY(!f.grid()->isVisible());
    f.press("cmdMain", "garden");
    QCOMPARE(f.project.dialogs.last().title, QStringLiteral("KivCard Search - No Joy"));
}

void TestFindDialog::resizeChoosesAllCards()
{
    Fixture f;
    f.open();
    auto *onDate = f.dialog->findChild<QRadioButton *>(QStringLiteral("optThis"));
    onDate->click();
    QVERIFY(onDate->isChecked());
    // The scope switch back to all cards follows the resize. QTRY_VERIFY keeps checking until
    // events have been processed.
    f.dialog->resize(f.dialog->size() + QSize(40, 40));
    QTRY_VERIFY(f.dialog->findChild<QRadioButton *>(QStringLiteral("optAll"))->isChecked());
}

void TestFindDialog::editedCardIsSearchedAgainWithoutMessage_data() { addBothBackendRows(); }

void TestFindDialog::editedCardIsSearchedAgainWithoutMessage()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Fixture f(backend);
    // The second row is the card added second, so its reference is the one returned by
    // findTwoRadiators.
    const qint64 bleed = f.findTwoRadiators();
    QCOMPARE(f.grid()->model()->rowCount(), 2);
    const int messages = int(f.project.dialogs.messages.size());

    // A click on the second row opens that card in the editor.
    QTableView *grid = f.grid();
    // A single click at the centre of the row's first visible text cell is enough to open the
    // card. The dialog stays disabled while the editor is up.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
    QVERIFY(f.editor);
    QCOMPARE(f.editor->request().cardRef, bleed);
    QVERIFY(!f.dialog->isEnabled());

    // The card no longer holds the word once saved.
    QLineEdit *kiv3 = f.editor->findChild<QLineEdit *>(QStringLiteral("txtKiv3"));
    QCOMPARE(kiv3->text(), QStringLiteral("Bleed radiators"));
    kiv3->setText(QStringLiteral("Bleed pipes"));
    // Saving closes the editor through a deferred delete. Flushing DeferredDelete events lets the
    // QPointer go null, and QTRY_VERIFY waits for it.
    f.editor->save();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(f.editor.isNull());

    QVERIFY(f.dialog->isEnabled());
    // The search ran again on its own: "Bleed pipes" no longer matches, so one row is left.
    // Message count and criteria label are unchanged.
    QCOMPARE(f.grid()->model()->rowCount(), 1);
    QCOMPARE(f.cell(0, 2), QStringLiteral("Fit 3 radiators"));
    QCOMPARE(f.project.dialogs.messages.size(), messages);  // no count message
    QCOMPARE(f.criteria()->text(), QStringLiteral("radiators"));
    // The editor gave the board its focus back, but the dialog's own pause
    // keeps the refresh off until the dialog closes.
    QCOMPARE(f.board.count(QStringLiteral("focus board")), 1);
    QVERIFY(f.board.refreshSuspended());
    f.dialog->close();
    QVERIFY(!f.board.refreshSuspended());
}

void TestFindDialog::enterOnARowOpensItsCard()
{
    Fixture f;
    const qint64 bleed = f.findTwoRadiators();
    const int messages = int(f.project.dialogs.messages.size());

    QTableView *grid = f.grid();
    // Focus and a current index are set as arrow keys would leave them, so Return acts on row 1.
    grid->setFocus(Qt::OtherFocusReason);
    grid->setCurrentIndex(grid->model()->index(1, 1));
    QTest::keyClick(grid, Qt::Key_Return);

    QVERIFY(f.editor);
    QCOMPARE(f.editor->request().cardRef, bleed);
    // Opening a card this way adds no message, unlike pressing Find.
    QCOMPARE(f.project.dialogs.messages.size(), messages);  // Find did not run again
}

KIVCARDS_TEST_MAIN(TestFindDialog)
#include "tst_finddialog.moc"
