/*
 * Tests deleting KivCards over a range of start dates, first by calling CardDeletion's count and
 * remove directly, then through DeleteDialog driven like a user, and through DeleteCommand, which
 * opens that dialog. Each test builds a DeleteFixture of six cards around 10..20 March 2024 and
 * checks the survivors by name. The dialog tests use a RecordingBoard, whose refresh the dialog
 * suspends while open, and ScriptedDialogs, which records every message box, answers it from a
 * queued list and can run a callback while a box is shown. A second ProjectDatabase on the same
 * file acts as another user's connection.
 */
#include "support/testmain.h"
#include "tools/deletecommand.h"
#include "tools/deletedialog.h"
#include "tools/deleterules.h"

#include "support/recordingboard.h"
#include "support/dialogdriving.h"
#include "support/testproject.h"
#include "tools/cardrangeform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// Inclusive bounds of the range most tests delete; the 'last day' card starting on 20 March is
// itself deleted.
const QDate From(2024, 3, 10);
const QDate To(2024, 3, 20);

// Six cards around the range 10..20 March 2024, named by their Kiv3.
struct DeleteFixture {
    // Owns the project file and its connection; every card the fixture adds goes through it.
    TestProject project;

    // The File backend is used unless a data row picks another. 'before' starts a day early but
    // runs to 12 March, so only Kiv_Start decides membership; 'panel 99' starts in range on a
    // panel past the headings; 'after' starts a day late.
    explicit DeleteFixture(TestProject::Backend backend = TestProject::Backend::File) : project(backend)
    {
        add(QStringLiteral("before"), 1, QDate(2024, 3, 9), false, QDate(2024, 3, 12));
        add(QStringLiteral("first day"), 1, From, false);
        add(QStringLiteral("removed"), 2, QDate(2024, 3, 15), true);
        add(QStringLiteral("last day"), 3, To, false);
        add(QStringLiteral("panel 99"), 99, QDate(2024, 3, 15), false);
        add(QStringLiteral("after"), 2, QDate(2024, 3, 21), false);
    }

    // Writes one card and returns its Kiv_Ref. Without an end date, Kiv_End repeats the start, so
    // only 'before' spans several days; Removed is stored as 1 or 0.
    qint64 add(const QString &name, int panel, const QDate &start, bool removed, const QDate &end = {})
    {
        return project.addCard({{QStringLiteral("Kiv3"), name},
                                {QStringLiteral("Owning_Panel"), panel},
                                {QStringLiteral("Kiv_Start"), start.toString(Qt::ISODate)},
                                {QStringLiteral("Kiv_End"), (end.isValid() ? end : start).toString(Qt::ISODate)},
                                {QStringLiteral("Removed"), removed ? 1 : 0}});
    }

    // Names of the cards still in the table, in Kiv_Ref order, which is the order the expectations
    // list them; a comparison therefore checks both what survived and that nothing else changed.
    QStringList remaining()
    {
        QStringList names;
        QSqlQuery query = project.db().exec(QStringLiteral("SELECT Kiv3 FROM tblKivCards ORDER BY Kiv_Ref"));
        while (query.next())
            names << query.value(0).toString();
        return names;
    }
};

// Texts of every entry in a combo box, top to bottom, to compare the panel list with 'All'
// followed by the headings.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

const QStringList Headings{QStringLiteral("Sales"), QStringLiteral("Stores"), QStringLiteral("Vans")};


// The dialog open over the fixture, with "Selected KivCards" and the range
// 10..20 March chosen.
QPointer<DeleteDialog> openForRange(DeleteFixture &fixture, RecordingBoard &board)
{
    // open may return null, hence the guard. Clicking 'Selected KivCards' first enables the panel
    // and date controls, which stay disabled while all cards are chosen.
    QPointer<DeleteDialog> dialog = DeleteDialog::open(fixture.project.context(), board, Headings);
    if (dialog) {
        dialog->form().selected->click();
        dialog->form().from->setDate(From);
        dialog->form().to->setDate(To);
    }
    return dialog;
}

// Clicks the button named cmdOK as a mouse would, so the dialog runs its whole OK path, including
// any question box.
void clickOk(QWidget *dialog) { QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton); }

// Builds the request the dialog makes for 'Selected KivCards'. The first range field is
// selectedOnly, set true here, and panelIndex -1 means 'All'. Index 1 matches cards on panel 2, as
// the 'selected, second panel' row shows.
CardDeletion::Request selectedRequest(int panelIndex = -1, bool removedOnly = false, QDate from = From, QDate to = To)
{
    CardDeletion::Request request;
    request.range = {true, panelIndex, from, to};
    request.removedOnly = removedOnly;
    return request;
}

// The date the board the tools work on displays.
const QDate Displayed(2024, 3, 15);

}  // namespace

class TestDelete : public QObject {
    Q_OBJECT
private slots:
    void deletesTheMatchingCards_data();
    void deletesTheMatchingCards();
    void failureDeletesNothing();
    void keepsCardsOpenElsewhere_data();
    void keepsCardsOpenElsewhere();
    void dialogDeletesAfterTheQuestion_data();
    void dialogDeletesAfterTheQuestion();
    void dialogReportsWhatWasDeleted();
    void dialogMeetsAnotherUsersLock_data();
    void dialogMeetsAnotherUsersLock();
    void toBeforeFromWarnsAndFindsNothing();
    void allCardsClearsRemovedOnly();
    void commandWarnsAndOffersSaveAs();
    void readOnlyUserIsRefused();
};

void TestDelete::deletesTheMatchingCards_data()
{
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<int>("panelIndex");
    QTest::addColumn<bool>("removedOnly");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("remaining");
    // Adds the backend column that KIVCARDS_FETCH_BACKEND reads. backendRows pairs each backend
    // with a name suffix, so the three rows in the loop run on every backend and the last two run
    // on the file backend only.
    addBackendColumn();
    const QStringList none;
    const QStringList allButTheRemoved{"before", "first day", "last day", "panel 99", "after"};
    for (const auto &[backend, suffix] : backendRows()) {
        // With all cards chosen, removedOnly has no effect: all six cards go, removed or not.
        QTest::addRow("all cards, removed only ignored%s", suffix) << false << -1 << true << From << To << none
                                                                   << backend;
        // Inclusive at both ends, on the start date only; panel 99 and above
        // are left out when the panel is left at "All".
        QTest::addRow("selected, panel left at All%s", suffix)
            << true << -1 << false << From << To << QStringList{"before", "panel 99", "after"} << backend;
        // Only 'removed' has Removed = 1 and starts in range, so it is the only card deleted.
        QTest::addRow("selected, removed only%s", suffix) << true << -1 << true << From << To << allButTheRemoved
                                                          << backend;
    }
    // Index 1 selects panel 2, which holds only 'removed' within the range.
    QTest::newRow("selected, second panel") << true << 1 << false << From << To << allButTheRemoved
                                            << TestProject::Backend::File;
    // From and To are swapped. No start date can fall in 20..10 March, so all six cards remain.
    QTest::newRow("To before From matches nothing")
        << true << -1 << false << To << From
        << QStringList{"before", "first day", "removed", "last day", "panel 99", "after"} << TestProject::Backend::File;
}

void TestDelete::deletesTheMatchingCards()
{
    QFETCH(bool, selectedOnly);
    QFETCH(int, panelIndex);
    QFETCH(bool, removedOnly);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, remaining);
    KIVCARDS_FETCH_BACKEND(backend);
    DeleteFixture fixture(backend);
    CardDeletion::Request request = selectedRequest(panelIndex, removedOnly, from, to);
    // selectedRequest always sets selectedOnly, so the row's value replaces it here, which makes
    // the 'all cards' row possible.
    request.range.selectedOnly = selectedOnly;

    // Every card missing from remaining must have gone. Three survivors give 6 - 3 = 3 deletions,
    // and count and remove must both agree on that number.
    const int expected = 6 - int(remaining.size());
    QCOMPARE(CardDeletion::count(fixture.project.db(), request, QStringLiteral("tester")), expected);
    QList<int> shown;
    // The expected count is passed so remove can scale its progress; the callback collects each
    // percent it reports.
    const CardDeletion::Outcome outcome = CardDeletion::remove(fixture.project.db(), request, QStringLiteral("tester"),
                                                               expected, [&](int percent) { shown << percent; });
    QCOMPARE(outcome.deleted, expected);
    QCOMPARE(outcome.keptOpen, 0);
    QCOMPARE(fixture.remaining(), remaining);
    // A run that deletes anything must end at 100%; when nothing is deleted, progress is not
    // checked.
    if (expected > 0)
        QCOMPARE(shown.last(), 100);
}

void TestDelete::failureDeletesNothing()
{
    DeleteFixture fixture;
    // A trigger makes the database refuse to delete 'last day', one of the three cards in range.
    fixture.project.db().exec(QStringLiteral(
        "CREATE TRIGGER refuseLastDay BEFORE DELETE ON tblKivCards WHEN OLD.Kiv3 = 'last day'"
        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const CardDeletion::Request request = selectedRequest();
    // remove is told to expect 3 and must turn the database refusal into a KivError.
    QVERIFY_THROWS_EXCEPTION(KivError, CardDeletion::remove(fixture.project.db(), request, QStringLiteral("tester"), 3));
    // All six cards remain, so deletions of the other cards in range were undone along with the
    // refused one.
    QCOMPARE(fixture.remaining().size(), 6);
    // The connection is usable and outside any transaction afterwards.
    QCOMPARE(CardDeletion::remove(fixture.project.db(), selectedRequest(1), QStringLiteral("tester"), 1).deleted, 1);
}

void TestDelete::keepsCardsOpenElsewhere_data() { addBothBackendRows(); }

void TestDelete::keepsCardsOpenElsewhere()
{
    KIVCARDS_FETCH_BACKEND(backend);
    DeleteFixture fixture(backend);
    ProjectDatabase &db = fixture.project.db();
    // Kiv_Refs of the two cards that the tblUsers rows below mark as open.
    const qint64 lastDay =
        db.scalar(QStringLiteral("SELECT Kiv_Ref FROM tblKivCards WHERE Kiv3 = 'last day'")).toLongLong();
    const qint64 firstDay =
        db.scalar(QStringLiteral("SELECT Kiv_Ref FROM tblKivCards WHERE Kiv3 = 'first day'")).toLongLong();
    // Another user has "last day" open; the user's own entry (another
    // spelling of the same login) holds nothing back.
    ProjectDatabase other(fixture.project.path());
    // Written through a separate connection on the same file, as another running copy would do.
    other.exec(QStringLiteral("INSERT INTO tblUsers (userId, userdate, kivrefopen) VALUES ('alice', '2024-03-01', ?)"),
               {lastDay});
    other.exec(QStringLiteral("INSERT INTO tblUsers (userId, userdate, kivrefopen) VALUES ('TESTER', '2024-03-01', ?)"),
               {firstDay});

    const CardDeletion::Request request = selectedRequest();
    // 'last day' is already excluded from the count, giving 2 of the 3 in range. 'first day' still
    // counts although 'TESTER' has it open, so the login comparison ignores case.
    QCOMPARE(CardDeletion::count(db, request, QStringLiteral("tester")), 2);
    const CardDeletion::Outcome outcome = CardDeletion::remove(db, request, QStringLiteral("tester"), 2);
    QCOMPARE(outcome.deleted, 2);
    // keptOpen is the one card skipped because another user has it open.
    QCOMPARE(outcome.keptOpen, 1);
    QCOMPARE(fixture.remaining(), (QStringList{"before", "last day", "panel 99", "after"}));
    // done builds the closing message. The line about kept cards appears here, where keptOpen is
    // 1, and is absent from the dialog reports where no card is open.
    QCOMPARE(CardDeletion::done(outcome).text,
             QStringLiteral("2 KivCards have been Deleted \r\nFor efficiency you should now compact the database\r\n"
                            "1 KivCards open in another user's card editor have been kept"));
}

void TestDelete::dialogDeletesAfterTheQuestion_data() { addBothBackendRows(); }

void TestDelete::dialogDeletesAfterTheQuestion()
{
    KIVCARDS_FETCH_BACKEND(backend);
    DeleteFixture fixture(backend);
    RecordingBoard board = RecordingBoard::showing(Displayed);
    ScriptedDialogs &dialogs = fixture.project.dialogs;
    QPointer<DeleteDialog> dialog = DeleteDialog::open(fixture.project.context(), board, Headings);
    QVERIFY(dialog);
    // Opening the dialog suspends the board's refresh until the dialog closes.
    QVERIFY(board.refreshSuspended());
    CardRangeForm &form = dialog->form();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete KivCards"));
    // The default is all cards, with the panel box, dates and removedOnly disabled, removedOnly
    // unchecked and the progress bar hidden.
    QVERIFY(form.allCards->isChecked());
    for (QWidget *control : std::initializer_list<QWidget *>{form.panels, form.from, form.to, dialog->removedOnly()})
        QVERIFY(!control->isEnabled());
    QVERIFY(!dialog->removedOnly()->isChecked());
    QVERIFY(form.progress->isHidden());
    // Both dates start on the board's displayed date, 15 March.
    QCOMPARE(form.from->date(), board.date);
    QCOMPARE(form.to->date(), board.date);
    QCOMPARE(itemsOf(form.panels), QStringList{"All"} + Headings);
    QCOMPARE(form.panels->currentText(), QStringLiteral("All"));

    // Choosing 'Selected KivCards' enables every range control, including removedOnly.
    form.selected->click();
    for (QWidget *control : std::initializer_list<QWidget *>{form.panels, form.from, form.to, dialog->removedOnly()})
        QVERIFY(control->isEnabled());
    form.from->setDate(From);
    form.to->setDate(To);

    // No: everything stays, the dialog too.
    dialogs.answers = {DialogAnswer::No};
    clickOk(dialog);
    // The first OK asks a single Yes/No question with the count of 3 before deleting anything.
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.last().title, QStringLiteral("Delete KivCards"));
    QCOMPARE(dialogs.last().text, QStringLiteral("You are about to Delete 3 KivCards, Do you wish to Continue?"));
    QCOMPARE(dialogs.last().icon, MessageIcon::Question);
    QCOMPARE(dialogs.last().buttons, MessageButtons::YesNo);
    QVERIFY(dialog->isVisible());
    QCOMPARE(fixture.remaining().size(), 6);
    // Answering No leaves every card in place, keeps the dialog open and does not refresh the
    // board.
    QCOMPARE(board.count(QStringLiteral("refresh")), 0);

    dialogs.answers = {DialogAnswer::Yes};
    clickOk(dialog);
    // The second OK adds another question and then the report, three messages in all.
    QCOMPARE(dialogs.messages.size(), 3);
    QCOMPARE(dialogs.last().title, QStringLiteral("Remove Old KivCards"));
    QCOMPARE(dialogs.last().text,
             QStringLiteral("3 KivCards have been Deleted \r\nFor efficiency you should now compact the database"));
    QCOMPARE(fixture.remaining(), (QStringList{"before", "panel 99", "after"}));
    // QTRY_VERIFY lets the event loop run until the guarded pointer clears, since the dialog may
    // be destroyed after the click returns.
    QTRY_VERIFY(dialog.isNull());
    // Exactly one refresh follows the deletion, and the suspension is lifted.
    QCOMPARE(board.count(QStringLiteral("refresh")), 1);
    QVERIFY(!board.refreshSuspended());
}

void TestDelete::dialogReportsWhatWasDeleted()
{
    DeleteFixture fixture;
    RecordingBoard board = RecordingBoard::showing(Displayed);
    ScriptedDialogs &dialogs = fixture.project.dialogs;
    // While the user reads the question, another user adds a card in the
    // range and removes one that was counted.
    ProjectDatabase otherUser(fixture.project.path());
    // Runs while each message box is shown, but acts only on the question, so the report box is
    // not affected.
    dialogs.whileShown = [&](const RecordedMessage &message) {
        if (!message.text.startsWith(QStringLiteral("You are about to Delete")))
            return;
        // Both new cards start inside the range, on 12 and 20 March, on panels 2 and 1.
        otherUser.exec(QStringLiteral(
            "INSERT INTO tblKivCards (Kiv3, Owning_Panel, Kiv_Start) VALUES ('newcomer', 2, '2024-03-12')"));
        otherUser.exec(QStringLiteral(
            "INSERT INTO tblKivCards (Kiv3, Owning_Panel, Kiv_Start) VALUES ('second newcomer', 1, '2024-03-20')"));
        otherUser.exec(QStringLiteral("DELETE FROM tblKivCards WHERE Kiv3 = 'removed'"));
    };
    QPointer<DeleteDialog> dialog = openForRange(fixture, board);
    clickOk(dialog);
    // The question still counts 3: first day, removed and last day.
    QCOMPARE(dialogs.messages.at(0).text,
             QStringLiteral("You are about to Delete 3 KivCards, Do you wish to Continue?"));
    // The report counts what was actually deleted after OK: first day, last day and the two
    // newcomers make 4, not the 3 the question named.
    QCOMPARE(dialogs.last().text,
             QStringLiteral("4 KivCards have been Deleted \r\nFor efficiency you should now compact the database"));
    // Neither newcomer survives, and the fixture's own survivors are unchanged.
    QCOMPARE(fixture.remaining(), (QStringList{"before", "panel 99", "after"}));
}

void TestDelete::dialogMeetsAnotherUsersLock_data() { addBothBackendRows(); }

void TestDelete::dialogMeetsAnotherUsersLock()
{
    KIVCARDS_FETCH_BACKEND(backend);
    DeleteFixture fixture(backend);
    RecordingBoard board = RecordingBoard::showing(Displayed);
    ScriptedDialogs &dialogs = fixture.project.dialogs;
    ProjectDatabase otherUser(fixture.project.path());
    QPointer<DeleteDialog> dialog = openForRange(fixture, board);
    {
        // An open write transaction on the other connection holds the database while OK is
        // clicked.
        Transaction theirs(otherUser);
        otherUser.exec(QStringLiteral("UPDATE tblKivCards SET Kiv5 = 'theirs' WHERE Kiv3 = 'first day'"));
        clickOk(dialog);
        QCOMPARE(dialogs.last().title, QStringLiteral("Delete KivCards"));
        // Instead of a question, the dialog reports the other writer and deletes nothing.
        QCOMPARE(dialogs.last().text,
                 QStringLiteral("Another user is saving changes to the project just now.\r\n"
                                "Nothing has been deleted; please try again in a moment."));
        // The dialog stays open with no progress bar shown, so the user can click OK again.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->form().progress->isHidden());
        // Committing releases the database before the scope ends.
        theirs.commit();
    }
    // None of the fixture's cards was deleted, their edit to 'first day' survives, and the board
    // was not refreshed.
    QCOMPARE(fixture.remaining().size(), 6);
    QCOMPARE(fixture.project.db().scalar(QStringLiteral("SELECT Kiv5 FROM tblKivCards WHERE Kiv3 = 'first day'")),
             QVariant(QStringLiteral("theirs")));
    QCOMPARE(board.count(QStringLiteral("refresh")), 0);
    // Once they are done, OK goes through.
    clickOk(dialog);
    QCOMPARE(fixture.remaining(), (QStringList{"before", "panel 99", "after"}));
}

void TestDelete::toBeforeFromWarnsAndFindsNothing()
{
    DeleteFixture fixture;
    RecordingBoard board = RecordingBoard::showing(Displayed);
    ScriptedDialogs &dialogs = fixture.project.dialogs;
    QPointer<DeleteDialog> dialog = openForRange(fixture, board);
    // The focus changes below only take effect once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    CardRangeForm &form = dialog->form();
    // To now falls ten days before From.
    form.from->setDate(To);
    form.to->setDate(From);
    form.to->setFocus(Qt::OtherFocusReason);
    // Tab steps through the picker's own day, month and year first.
    dialog->removedOnly()->setFocus(Qt::TabFocusReason);
    // Leaving the To picker while To is before From shows exactly one information box.
    QTRY_COMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.last().title, QStringLiteral("Delete KivCards"));
    QCOMPARE(dialogs.last().text,
             QStringLiteral("Your To date is Earlier than your From date\r\nThis will cause KivCard selection to fail!"));
    QCOMPARE(dialogs.last().icon, MessageIcon::Information);

    // OK with swapped dates finds nothing: a warning appears, the dialog stays open and all six
    // cards remain.
    clickOk(dialog);
    QCOMPARE(dialogs.last().text, QStringLiteral("There are no KivCards to Delete"));
    QCOMPARE(dialogs.last().icon, MessageIcon::Warning);
    QVERIFY(dialog->isVisible());
    QCOMPARE(fixture.remaining().size(), 6);

    // A To on or after the From leaves quietly.
    form.to->setDate(To);
    form.to->setFocus(Qt::OtherFocusReason);
    dialog->removedOnly()->setFocus(Qt::TabFocusReason);
    // qWait gives any late warning time to appear before the count is checked; the count stays at
    // the earlier two.
    QTest::qWait(20);
    QCOMPARE(dialogs.messages.size(), 2);
}

void TestDelete::allCardsClearsRemovedOnly()
{
    DeleteFixture fixture;
    RecordingBoard board = RecordingBoard::showing(Displayed);
    ScriptedDialogs &dialogs = fixture.project.dialogs;
    QPointer<DeleteDialog> dialog = openForRange(fixture, board);
    // With removedOnly set, the range holds a single card, 'removed'.
    dialog->removedOnly()->setChecked(true);
    dialogs.answers = {DialogAnswer::No};
    clickOk(dialog);
    QCOMPARE(dialogs.last().text, QStringLiteral("You are about to Delete 1 KivCards, Do you wish to Continue?"));

    // Switching back to all cards unchecks and disables removedOnly, so the next OK deletes all
    // six cards rather than only the removed one.
    dialog->form().allCards->click();
    QVERIFY(!dialog->removedOnly()->isChecked());
    QVERIFY(!dialog->removedOnly()->isEnabled());
    dialogs.answers = {DialogAnswer::Yes};
    clickOk(dialog);
    QCOMPARE(dialogs.last().text,
             QStringLiteral("6 KivCards have been Deleted \r\nFor efficiency you should now compact the database"));
    QVERIFY(fixture.remaining().isEmpty());
}

void TestDelete::commandWarnsAndOffersSaveAs()
{
    DeleteFixture fixture;
    RecordingBoard board = RecordingBoard::showing(Displayed);
    QWidget window;
    // The warning reuses this window title: its own title becomes this text plus ' Remove Old
    // Records'.
    window.setWindowTitle(QStringLiteral("KivCards - [Acme Ltd]"));
    board.parent = &window;
    ScriptedDialogs &dialogs = fixture.project.dialogs;
    QStringList steps;
    // Records the title of each box as it is shown, interleaved with the Save As step.
    dialogs.whileShown = [&](const RecordedMessage &message) { steps << message.title; };

    // The third argument is the Save As action; the fourth supplies the panel headings.
    DeleteCommand command(fixture.project.context(), board, [&] { steps << QStringLiteral("Save As"); },
                          [] { return Headings; });
    QPointer<DeleteDialog> dialog = command.run();
    QVERIFY(dialog);
    const QFileInfo file(fixture.project.path());
    // The warning comes first, Save As runs after it, and only then does the dialog open.
    QCOMPARE(steps, (QStringList{"KivCards - [Acme Ltd] Remove Old Records", "Save As"}));
    // The warning names the project's absolute path and its size in bytes.
    QCOMPARE(dialogs.messages.at(0).text,
             QStringLiteral("Before you do this I strongly advise that you save the database\r\n")
                 + file.absoluteFilePath() + QStringLiteral("\r\nThe current size is: ")
                 + QString::number(file.size()));
    QCOMPARE(dialogs.messages.at(0).buttons, MessageButtons::Ok);
    QCOMPARE(itemsOf(dialog->form().panels), QStringList{"All"} + Headings);
    // The dialog opened by the command also suspends the board's refresh.
    QVERIFY(board.refreshSuspended());

    // Cancel closes it without a change and the refresh comes back.
    QTest::mouseClick(button(dialog, "cmdCancel"), Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(!board.refreshSuspended());
    QCOMPARE(fixture.remaining().size(), 6);
}

void TestDelete::readOnlyUserIsRefused()
{
    DeleteFixture fixture;
    RecordingBoard board = RecordingBoard::showing(Displayed);
    // A user strength of '1' marks the session as read only.
    fixture.project.session().userStrength = QStringLiteral("1");
    bool savedAs = false;
    DeleteCommand command(fixture.project.context(), board, [&] { savedAs = true; }, [] { return Headings; });
    // run returns null for a refused user.
    QVERIFY(!command.run());
    ScriptedDialogs &dialogs = fixture.project.dialogs;
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.last().title, QStringLiteral("Sorry No Delete in Read Only Mode"));
    QCOMPARE(dialogs.last().text, QStringLiteral("Sorry you are designated as Read Only you can not Delete"));
    QVERIFY(!savedAs);
    // The command stops before the warning, the Save As offer and the board suspension, and no
    // card is touched.
    QCOMPARE(board.count(QStringLiteral("suspend")), 0);
    QCOMPARE(fixture.remaining().size(), 6);
}

KIVCARDS_TEST_MAIN(TestDelete)
#include "tst_delete.moc"
