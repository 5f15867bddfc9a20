// The windows of the card history: a card's changes listed newest first with
// "Restore this version", and the deleted cards a full user brings back.
#include "support/testmain.h"
#include "board/boardcommands.h"
#include "editor/historydialog.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "support/recordingboard.h"
#include "support/testproject.h"
#include "tools/deletedcardsdialog.h"
#include "users/userrights.h"

#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

class TestHistoryWindows : public QObject {
    Q_OBJECT
private slots:
    void historyListsChangesAndChoosesOne();
    void deletedCardIsBroughtBackByAFullUserOnly();
};

// The card is added directly and then changed once through a Save writer, so its history holds two
// entries: the creation and the save.
void TestHistoryWindows::historyListsChangesAndChoosesOne()
{
    TestProject project;
    // The login set here is what the saved change records, and it shows in the user column of the
    // newer row.
    project.db().setUserLogin(QStringLiteral("tester"));
    const qint64 ref = project.addCard({{"Owning_Panel", 1}, {"Kiv4", "Smith"}});
    {
        // The writer is scoped to its own block so that it has ended, after commit, before the
        // history is read.
        CardWriter writer(project.db(), CardHistory::Kind::Save);
        writer.update(ref, {{"Kiv4", "Jones"}});
        writer.commit();
    }
    const QList<CardHistory::Entry> entries = CardHistory::forCard(project.db(), ref);
    // Row 0 is the save by tester, showing the field with its old and new values; row 1 is the
    // card as first added, which reads "another program" and "new card".
    HistoryDialog dialog(entries, ref);
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tblHistory"));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("tester"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("Kiv4: Smith → Jones"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("another program"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("new card"));
    auto *restore = dialog.findChild<QPushButton *>(QStringLiteral("cmdRestore"));
    QCOMPARE(restore->text(), HistoryDialog::RestoreCaption);
    // Restore starts disabled and is enabled only once a row is selected; its click accepts the
    // dialog, and chosen() is the entry of that row.
    QVERIFY(!restore->isEnabled());
    table->selectRow(0);
    QVERIFY(restore->isEnabled());
    restore->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Row 0 matches entries.first(), so the table rows follow the order of the list that forCard
    // returns.
    QCOMPARE(dialog.chosen()->id, entries.first().id);
}

void TestHistoryWindows::deletedCardIsBroughtBackByAFullUserOnly()
{
    TestProject project;
    testerSignsOn(project.context());
    const qint64 ref = project.addCard({{"Owning_Panel", 2}, {"Kiv3", "Boiler"}, {"Kiv_Start", "2031-01-02"}});
    {
        CardWriter writer(project.db(), CardHistory::Kind::Delete);
        writer.remove(ref);
        writer.commit();
    }
    RecordingBoard board;
    // The dialog lists the cards removed by a Delete writer; column 0 holds the reference and
    // column 5 holds Kiv3.
    DeletedCardsDialog dialog(project.context(), board);
    QCOMPARE(dialog.rowCount(), 1);
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tblDeletedCards"));
    QCOMPARE(table->item(0, 0)->text(), QString::number(ref));
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("Boiler"));
    table->selectRow(0);
    dialog.findChild<QPushButton *>(QStringLiteral("cmdBringBack"))->click();
    // Bringing the card back takes its row out of the list and puts the card into tblKivCards
    // again with its Kiv3 value.
    QCOMPARE(dialog.rowCount(), 0);
    QCOMPARE(project.db().scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString(),
             QStringLiteral("Boiler"));

    // A read-only user is turned away before the window shows.
    project.session().userStrength = UserRights::ReadOnly;
    // With the session set to read-only, open shows a refusal whose title is checked below instead
    // of showing the window.
    DeletedCardsDialog::open(project.context(), board, nullptr);
    QCOMPARE(project.dialogs.last().title, QStringLiteral("Sorry No Restore in Read Only Mode"));
}

KIVCARDS_TEST_MAIN(TestHistoryWindows)
#include "tst_historywindows.moc"
