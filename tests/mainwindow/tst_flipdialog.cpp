// Re-analysis on the real main window: toolbar button 7, frmFlip, the
// regrouped board with its headings, the refusals while it lasts, and its end
// when the project is opened again.
#include "support/testmain.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/refreshcontrol.h"

#include "board/boardcanvas.h"
#include "board/boardview.h"
#include "mainwindow/boardwindow.h"
#include "mainwindow/flipdialog.h"
#include "support/testproject.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// A started main window on a project without dates, whose cards carry a town
// in Kiv5 ("Town" is the field's display name).
struct Harness {
    TestProject project;
    std::unique_ptr<MainWindow> window;
    // Maps each card's name, as stored in Kiv3, to the reference addCard returned for it, so
    // panelOf can find a card by name.
    QMap<QString, qint64> refs;

    Harness()
    {
        // With this display name, the combo box lists Kiv5 as "Town" and keeps "Kiv5" as the
        // item's data.
        project.db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Town' WHERE Kiv_Cardname = 'lblKiv5'"));
        // Use_Date 0 makes this a project without dates, so the cards are added without any date
        // fields.
        project.db().exec(QStringLiteral("UPDATE tblOrg SET Use_Date = 0"));
        const struct {
            const char *name;
            int panel;
            const char *town;
        } cards[] = {{"smith", 1, "York"}, {"jones", 2, "Bath"}, {"brown", 5, "Leeds"}, {"green", 6, "Bath"}};
        for (const auto &card : cards)
            refs.insert(QString::fromLatin1(card.name),
                        project.addCard({{"Owning_Panel", card.panel}, {"Kiv3", card.name}, {"Kiv5", card.town}}));
        project.session().projectPath.clear();
        project.makeMostRecentForTester();
        window = std::make_unique<MainWindow>(project.context(), MainWindowOptions{testerSignsOn, {}});
        window->start(QString());
        project.document().flipPaused = true;  // the pause is the rule's own test
        // Clears the messages shown during start-up, so each test sees only the dialogs it causes
        // itself.
        project.dialogs.clear();
    }

    ScriptedDialogs &dialogs() { return project.dialogs; }
    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }
    BoardCanvas *canvas() { return window->board().view()->canvas(); }

    // Presses toolbar button 7 and returns the visible frmFlip. It returns nullptr when no dialog
    // appears, as when a second re-analysis is denied.
    FlipDialog *openDialog()
    {
        window->action(QStringLiteral("tbrMainButton7"))->trigger();
        // A closed dialog may still wait for its deletion.
        for (FlipDialog *dialog : window->findChildren<FlipDialog *>(QStringLiteral("frmFlip")))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // Chooses the entry and presses OK.
    void reanalyseBy(const QString &entry)
    {
        FlipDialog *dialog = openDialog();
        QVERIFY(dialog);
        auto *box = dialog->findChild<QComboBox *>(QStringLiteral("cboFlip"));
        // An entry missing from the list makes findText return -1, which clears the selection, the
        // same case as okWithNothingChosen.
        box->setCurrentIndex(box->findText(entry));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdFlip1")), Qt::LeftButton);
    }
    // Returns the panel of the named card on the canvas, or 0 when no placed card has that
    // reference.
    int panelOf(const QString &name)
    {
        for (const PlacedCard &card : canvas()->contents().cards)
            if (card.ref == refs.value(name))
                return card.panel;
        return 0;
    }
};

}  // namespace

class TestFlipDialog : public QObject {
    Q_OBJECT
private slots:
    void dialogLoad();
    void okWithNothingChosen();
    void reanalysedBoardThenRefusalsThenReopen();
    void nullValueLeavesTheNormalBoard();
};

void TestFlipDialog::dialogLoad()
{
    Harness harness;
    FlipDialog *dialog = harness.openDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The dialog must be modeless, so the board stays usable while it is open.
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Re Analyse the Data"));
    QCOMPARE(dialog->findChild<QGroupBox *>(QStringLiteral("fraFlip"))->title(), QStringLiteral("Re Analyse"));
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("lblFlip"));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->text(), QStringLiteral("You can use the drop down list below to select a field\r\n"
                                           "to re analyse your data. Note the changes are only temporary.\r\n"
                                           "To restore your work re open the project."));
    auto *box = dialog->findChild<QComboBox *>(QStringLiteral("cboFlip"));
    QVERIFY(!box->isEditable());
    QCOMPARE(box->count(), 18);
    // Kiv3 is listed by its column name, while Kiv5 shows the display name set in the harness and
    // carries its column name as item data.
    QCOMPARE(box->itemText(0), QStringLiteral("Kiv3"));
    QCOMPARE(box->itemText(2), QStringLiteral("Town"));
    QCOMPARE(box->itemData(2).toString(), QStringLiteral("Kiv5"));
    // The dialog opens with nothing selected, which is what lets OK without a choice be tested.
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("cmdFlip0"))->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("cmdFlip1"))->text(), QStringLiteral("OK"));
    // The refresh is paused for as long as the dialog is open.
    QVERIFY(harness.window->refreshControl().isPaused());

    // The QPointer turns null when the dialog is destroyed, so QTRY_VERIFY waits through its
    // deferred deletion after Cancel.
    QPointer<FlipDialog> guard(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdFlip0")), Qt::LeftButton);
    QTRY_VERIFY(guard.isNull());
    QVERIFY(!harness.document().flipMode());
    QVERIFY(harness.dialogs().messages.isEmpty());
}

void TestFlipDialog::okWithNothingChosen()
{
    Harness harness;
    QPointer<FlipDialog> dialog = harness.openDialog();
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdFlip1")), Qt::LeftButton);
    QCOMPARE(harness.dialogs().titles(), QStringList{QStringLiteral("Flip data error")});
    QCOMPARE(harness.dialogs().last().text, QStringLiteral("You must select something from the drop down list"));
    // After the error message the dialog still closes, and the board stays in its normal mode.
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(!harness.document().flipMode());
}

void TestFlipDialog::reanalysedBoardThenRefusalsThenReopen()
{
    Harness harness;
    QCOMPARE(harness.panelOf(QStringLiteral("brown")), 5);
    harness.reanalyseBy(QStringLiteral("Town"));

    QVERIFY2(harness.dialogs().messages.isEmpty(), qPrintable(harness.dialogs().titles().join(',')));
    QVERIFY(harness.document().flipMode());
    QCOMPARE(harness.document().flipField(), QStringLiteral("Kiv5"));
    // The headings become the distinct towns in alphabetical order. Panel 4 keeps its usual
    // heading because there is no fourth town.
    QCOMPARE(harness.canvas()->heading(1), QStringLiteral("Bath"));
    QCOMPARE(harness.canvas()->heading(2), QStringLiteral("Leeds"));
    QCOMPARE(harness.canvas()->heading(3), QStringLiteral("York"));
    QCOMPARE(harness.canvas()->heading(4), QStringLiteral("Panel 4"));
    // Each card moves to the panel headed by its town, so jones and green, both Bath, now share
    // panel 1.
    QCOMPARE(harness.panelOf(QStringLiteral("jones")), 1);
    QCOMPARE(harness.panelOf(QStringLiteral("green")), 1);
    QCOMPARE(harness.panelOf(QStringLiteral("brown")), 2);
    QCOMPARE(harness.panelOf(QStringLiteral("smith")), 3);
    // Once the re-analysis is done, the refresh runs again.
    QVERIFY(!harness.window->refreshControl().isPaused());

    // A second re-analysis is denied.
    QVERIFY(!harness.openDialog());
    QCOMPARE(harness.dialogs().titles(), QStringList{QStringLiteral("Re Analyse Denied")});
    QCOMPARE(harness.dialogs().last().text, QStringLiteral("You must Re Open the project before further Analysis\r\n"
                                                           "The Data has already been re analysed once"));
    // A new card is refused while the board is re-analysed.
    harness.dialogs().clear();
    // Toolbar button 5, which creates a card on the normal board, is refused in this mode.
    harness.window->action(QStringLiteral("tbrMainButton5"))->trigger();
    QCOMPARE(harness.dialogs().titles(), QStringList{QStringLiteral("Sorry No Creation during Flip mode")});
    QCOMPARE(harness.dialogs().last().text, QStringLiteral("It is inadvisable to Create KivCards in Re Analyse mode"));

    // Opening the project again ends it: the cards' own panels and headings.
    harness.dialogs().clear();
    // Opening the most recent project again clears flip mode and the pause flag set in the
    // harness, restores the cards' own panels and headings, and allows a new re-analysis.
    harness.window->action(QStringLiteral("mnuFileMRU0"))->trigger();
    QVERIFY(!harness.document().flipMode());
    QVERIFY(!harness.document().flipPaused);
    QCOMPARE(harness.canvas()->heading(1), QStringLiteral("Panel 1"));
    QCOMPARE(harness.panelOf(QStringLiteral("brown")), 5);
    QVERIFY(harness.openDialog());
}

void TestFlipDialog::nullValueLeavesTheNormalBoard()
{
    Harness harness;
    // Re-analysis by a field that is empty on every card ends in an error, and both the headings
    // and the card panels stay as they were.
    harness.reanalyseBy(QStringLiteral("Kiv4"));  // empty on every card
    QCOMPARE(harness.dialogs().titles(), QStringList{QStringLiteral("Re Analyse error use of a null")});
    QVERIFY(!harness.document().flipMode());
    QCOMPARE(harness.canvas()->heading(1), QStringLiteral("Panel 1"));
    QCOMPARE(harness.panelOf(QStringLiteral("brown")), 5);
    QCOMPARE(harness.panelOf(QStringLiteral("smith")), 1);
}

KIVCARDS_TEST_MAIN(TestFlipDialog)
#include "tst_flipdialog.moc"
