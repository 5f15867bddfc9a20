// The Edit menu's Import KivCards under the offscreen platform, on a real
// project file: the file is checked before anything shows (and refused with
// the command line's own texts), the dialog shows the mapping and the first
// cards as they will be stored, Cancel writes nothing, OK writes every card
// and refreshes the board; another user's lock or a panel taken away
// meanwhile writes nothing.
#include "support/testmain.h"
#include "tools/importdialog.h"

#include "editor/cardsave.h"
#include "mainwindow/menus.h"
#include "store/cardrecord.h"
#include "store/projectdatabase.h"
#include "support/clirunner.h"
#include "support/recordingboard.h"
#include "support/testproject.h"
#include "users/userrights.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

class Fixture {
public:
    Fixture()
    {
        // Gives Kiv3 the display name Client, so the CSV heading Client reaches Kiv3 through its
        // alias; the mapping table expects "Kiv3 (Client)" because of this line.
        project.db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Client' WHERE Kiv_Cardname = 'lblKiv3'"));
    }

    // Writes the bytes into the project's folder and returns the full path; a failed open or a
    // short write ends the whole run with qFatal, since every later check would be reading the
    // wrong file.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = project.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Twelve cards, on panels named and numbered.
    QString twelveCards()
    {
        // The file starts with the UTF-8 byte order mark and uses CRLF line ends; the Color
        // heading must still reach Colour, and As Entered carries a value that the import drops.
        QByteArray bytes = "\xEF\xBB\xBFOwning_Panel,Kiv_Start,Client,Color,As Entered\r\n";
        // Odd rows name their panel as "Panel 2", even rows give i % 8 + 1: row 2 gives 3, row 4
        // gives 5, row 6 gives 7, row 8 gives 1. Row i starts on day i + 10, so the dates run from
        // 2030-06-11 to 2030-06-22, each row with colour 255 and client "Job i".
        for (int i = 1; i <= 12; ++i)
            bytes += (i % 2 ? QByteArray("Panel 2") : QByteArray::number(i % 8 + 1)) + ",2030-06-"
                     + QByteArray::number(i + 10) + ",Job " + QByteArray::number(i) + ",255," + QByteArray::number(i)
                     + "\r\n";
        return writeFile(QStringLiteral("jobs.csv"), bytes);
    }

    // Queues the path as the scripted file chooser's next answer, then opens the dialog; open()
    // returns null when the file or the session is refused, which the refusal tests check.
    ImportDialog *open(const QString &file)
    {
        project.dialogs.files.push_back(file);
        return ImportDialog::open(project.context(), board);
    }

    int cardCount() { return project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(); }

    // Reads one column of every row as text, giving an empty string for a missing item so a gap
    // shows up in the list comparison instead of dereferencing null.
    static QStringList column(const QTableWidget *table, int column)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
        return texts;
    }

    static QStringList headings(const QTableWidget *table)
    {
        QStringList texts;
        for (int i = 0; i < table->columnCount(); ++i)
            texts << table->horizontalHeaderItem(i)->text();
        return texts;
    }

    TestProject project;
    RecordingBoard board;
};

// Presses a dialog button found by its object name; when the name is absent, QVERIFY fails the
// test and returns from this helper only.
void click(ImportDialog *dialog, const char *name)
{
    QPushButton *button = dialog->findChild<QPushButton *>(QLatin1String(name));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

class TestImportDialog : public QObject {
    Q_OBJECT

private slots:
    void theEditMenuOffersItBesideTransfer();
    void mappingAndPreviewShowWhatWillBeStored();
    void cancelWritesNothing();
    void okWritesEveryCardAndRefreshesTheBoard();
    void aFileWithProblemsIsRefusedWithTheCommandLinesTexts();
    void anotherUsersLockWritesNothingUntilItIsGone();
    void panelsTakenAwayMeanwhileWriteNothing();
    void readOnlyUsersAndTheReanalysedBoardAreTurnedAway();
};

// Only non-separator actions are collected, so the comparison checks the order of the Edit menu's
// commands, with Import placed after Transfer and before the deleted-cards command.
void TestImportDialog::theEditMenuOffersItBesideTransfer()
{
    QMainWindow window;
    const MainMenus menus = MainMenus::build(window);
    QStringList items;
    for (const QAction *item : menus.edit->actions())
        if (!item->isSeparator())
            items << item->objectName();
    QCOMPARE(items, (QStringList{"mnuFandR", "mnuTransfer", "mnuImport", "mnuDeletedCards", "mnuDelete", "mnuCompact"}));
    QCOMPARE(menus.action(QStringLiteral("mnuImport"))->text(), QStringLiteral("&Import KivCards..."));
}

void TestImportDialog::mappingAndPreviewShowWhatWillBeStored()
{
    Fixture f;
    const QString file = f.twelveCards();
    QPointer<ImportDialog> dialog = f.open(file);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Import KivCards"));
    // The file chooser asked with the dialog's own title, and no message was shown, so the
    // twelve-row file passed every check before the dialog appeared.
    QCOMPARE(f.project.dialogs.fileRequests.last().title, QStringLiteral("Import KivCards"));
    QCOMPARE(f.project.dialogs.messages.size(), 0);

    const QTableWidget *mapping = dialog->mappingTable();
    QCOMPARE(Fixture::column(mapping, 0), (QStringList{"Owning_Panel", "Kiv_Start", "Client", "Color", "As Entered"}));
    // Column 0 holds the file's headings and column 1 where each goes: Color is stored as Colour,
    // and As Entered goes to Kiv_Ref, whose value is not kept.
    QCOMPARE(Fixture::column(mapping, 1),
             (QStringList{"Owning_Panel: a panel's number or name", "Kiv_Start", "Kiv3 (Client)", "Colour",
                          "Kiv_Ref: not stored, each card gets a new number"}));

    // The first ten cards, every column as it will be written.
    const QTableWidget *preview = dialog->previewTable();
    QStringList stored;
    // The preview headings must be exactly CardRecord's columns in their order, so a column added
    // to CardRecord shows up here without the test changing.
    for (const CardColumn &column : CardRecord().columns())
        stored << column.name;
    QCOMPARE(Fixture::headings(preview), stored);
    // The file has twelve rows but only the first ten are previewed.
    QCOMPARE(preview->rowCount(), 10);
    // Finds a preview column by its stored name, so the checks below do not depend on column
    // positions.
    const auto at = [&](const char *name) { return Fixture::column(preview, int(stored.indexOf(QLatin1String(name)))); };
    // Rows 1 to 4 give "Panel 2", 3, "Panel 2" and 5, so the named panel is shown as its number 2.
    QCOMPARE(at("Owning_Panel").mid(0, 4), (QStringList{"2", "3", "2", "5"}));
    QCOMPARE(at("Kiv_Start").first(), QStringLiteral("2030-06-11"));
    // The tenth previewed row is file row 10, whose client is "Job 10".
    QCOMPARE(at("Kiv3").last(), QStringLiteral("Job 10"));
    QCOMPARE(at("Colour").first(), QStringLiteral("255"));
    // User_Id and Completed are not in the file; they take the session's user and the new-card
    // default, as the summary text says.
    QCOMPARE(at("User_Id").first(), QStringLiteral("tester"));
    QCOMPARE(at("Completed").first(), QStringLiteral("False"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblImportSummary"))->text(),
             QStringLiteral("12 KivCards will be added from %1 (comma separated). Each card gets a new number; the "
                            "other columns take what the card editor gives a new card.")
                 .arg(file));
    // Showing the preview writes nothing.
    QCOMPARE(f.cardCount(), 0);
    dialog->close();
}

void TestImportDialog::cancelWritesNothing()
{
    Fixture f;
    QPointer<ImportDialog> dialog = f.open(f.twelveCards());
    QVERIFY(dialog);
    // While the dialog is open the board's refresh is held off; Cancel must release it without any
    // refresh.
    QVERIFY(f.board.refreshSuspended());
    click(dialog, "cmdCancel");
    // QTRY_VERIFY keeps events running, because the dialog is gone only once it has been deleted
    // and the QPointer reads null.
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(f.cardCount(), 0);
    QVERIFY(!f.board.refreshSuspended());
    QCOMPARE(f.board.count(QStringLiteral("refresh")), 0);
    QCOMPARE(f.project.dialogs.messages.size(), 0);
}

void TestImportDialog::okWritesEveryCardAndRefreshesTheBoard()
{
    Fixture f;
    const QString file = f.twelveCards();
    QPointer<ImportDialog> dialog = f.open(file);
    QVERIFY(dialog);
    click(dialog, "cmdOK");
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(f.cardCount(), 12);
    QCOMPARE(f.project.dialogs.last().title, QStringLiteral("Import KivCards"));
    QCOMPARE(f.project.dialogs.last().text,
             QStringLiteral("%1: 12 cards added to %2").arg(file, f.project.path()));
    QCOMPARE(f.board.count(QStringLiteral("refresh")), 1);
    QVERIFY(!f.board.refreshSuspended());
    // The test expects new refs to rise in file order, so the highest Kiv_Ref is file row 12:
    // panel 12 % 8 + 1 = 5, day 22, "Job 12", colour 255 and the session user.
    QCOMPARE(f.project.db()
                 .scalar(QStringLiteral("SELECT Owning_Panel || '|' || Kiv_Start || '|' || Kiv3 || '|' || Colour || '|' "
                                        "|| User_Id FROM tblKivCards ORDER BY Kiv_Ref DESC"))
                 .toString(),
             QStringLiteral("5|2030-06-22|Job 12|255|tester"));
}

void TestImportDialog::aFileWithProblemsIsRefusedWithTheCommandLinesTexts()
{
    Fixture f;
    const QString file = f.writeFile(QStringLiteral("bad.csv"), "Owning_Panel,Kiv_Start,Client\r\n"
                                                                "1,2030-01-01,fine\r\n"
                                                                "12,2030-01-01,off the board\r\n"
                                                                "1,2030-01-01,\"" + QByteArray(31, 'z') + "\"\r\n"
                                                                "1,2030-13-01,no such month\r\n");
    QVERIFY(!f.open(file));
    QCOMPARE(f.cardCount(), 0);
    QCOMPARE(f.project.dialogs.messages.size(), 1);
    const RecordedMessage &said = f.project.dialogs.last();
    QCOMPARE(said.title, QStringLiteral("Import KivCards"));
    const QStringList lines = said.text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), file + QStringLiteral(": nothing was imported"));
    // The message has one heading line plus one line per bad row; the good row is not named.
    QCOMPARE(lines.size(), 4);
    // A refused file never held off the board's refresh.
    QVERIFY(!f.board.refreshSuspended());

    // The command line names the same lines with the same words.
    CliRunner cli;
    const CliRun run = cli.run(QStringList{"import", f.project.path(), "--csv", file}
                               + cli.addUser(QStringLiteral("planner"), QStringLiteral("planner-pass")));
    QCOMPARE(run.exitCode, 1);
    QStringList cliLines;
    for (const QString &line : QString::fromUtf8(run.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        cliLines << line.mid(QStringLiteral("kivcards-cli: %1: ").arg(file).size());
    // The command line's first three lines must equal the dialog's lines after its heading.
    QCOMPARE(cliLines.mid(0, 3), lines.mid(1));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("Line 3: Owning_Panel: there is no panel 12 on the board")));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("Line 4: Client: KivCard Top: ")));
    QVERIFY(lines.at(3).startsWith(QStringLiteral("Line 5: Kiv_Start: Date Error: ")));
}

void TestImportDialog::anotherUsersLockWritesNothingUntilItIsGone()
{
    Fixture f;
    QPointer<ImportDialog> dialog = f.open(f.twelveCards());
    QVERIFY(dialog);
    {
        // A second connection holds a transaction on the same file while OK is pressed; the dialog
        // reports ProjectLockedText and stays open with nothing written.
        ProjectDatabase other(f.project.path());
        Transaction held(other);
        click(dialog, "cmdOK");
        QCOMPARE(f.project.dialogs.last().title, QStringLiteral("Import KivCards"));
        QCOMPARE(f.project.dialogs.last().text, ProjectLockedText);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
    }
    QCOMPARE(f.cardCount(), 0);
    QCOMPARE(f.board.count(QStringLiteral("refresh")), 0);
    // Once the other connection's transaction has gone out of scope, the same dialog's OK writes
    // all twelve cards.
    click(dialog, "cmdOK");
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(f.cardCount(), 12);
}

void TestImportDialog::panelsTakenAwayMeanwhileWriteNothing()
{
    Fixture f;
    QPointer<ImportDialog> dialog = f.open(f.twelveCards());
    QVERIFY(dialog);
    {
        // Another user makes the board four panels wide while the dialog shows.
        ProjectDatabase other(f.project.path());
        // The file uses panels 1, 2, 3, 5 and 7, so deleting the panels above 4 leaves rows on
        // panels 5 and 7 with no panel. The expected text is built from 7, the highest panel the
        // file uses, and 4, the panels left.
        other.exec(QStringLiteral("DELETE FROM tblPanel WHERE Panel > 4"));
    }
    click(dialog, "cmdOK");
    QCOMPARE(f.project.dialogs.last().text, CardImport::panelsChangedText(7, 4));
    QCOMPARE(f.cardCount(), 0);
    // After that refusal the dialog is still open, so Cancel is needed to close it, and still
    // nothing is written.
    click(dialog, "cmdCancel");
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(f.cardCount(), 0);
}

void TestImportDialog::readOnlyUsersAndTheReanalysedBoardAreTurnedAway()
{
    {
        Fixture f;
        // An empty fileRequests list shows that both refusals happen before the file chooser is
        // asked.
        f.project.session().userStrength = UserRights::ReadOnly;
        QVERIFY(!f.open(f.twelveCards()));
        QCOMPARE(f.project.dialogs.titles(), QStringList{"Sorry No Import in Read Only Mode"});
        QVERIFY(f.project.dialogs.fileRequests.isEmpty());
    }
    {
        Fixture f;
        // In flip mode the message title is the card editor's own FlipTitle.
        f.project.document().setFlipMode(true);
        QVERIFY(!f.open(f.twelveCards()));
        QCOMPARE(f.project.dialogs.titles(), QStringList{CardSave::FlipTitle});
        QVERIFY(f.project.dialogs.fileRequests.isEmpty());
    }
}

KIVCARDS_TEST_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
