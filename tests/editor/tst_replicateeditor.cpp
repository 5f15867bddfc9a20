// The card editor's replicate button and fast-create opening, driven as a
// user drives them: when the button can be used, the dialog it opens over the
// card, the completed colour, the board redrawn after copies on its date, and
// a new card filled from a fast-create template.
#include "support/testmain.h"
#include "editor/cardeditor.h"
#include "editor/fastcreatebar.h"
#include "store/orgsettings.h"
#include "support/dialogdriving.h"
#include "support/recordingboard.h"
#include "support/testproject.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMainWindow>
#include <QPointer>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

namespace {

// This date is given to both the editor and the recording board. Copies dated on it make leaving
// the editor redraw the board.
const QDate BoardDate(2030, 6, 12);

class Fixture {
public:
    // Retro is on here, so copies dated before today are not refused. The shown frame is the
    // editor's parent.
    Fixture()
    {
        OrgSettingsStore::loadInto(project.db(), session().settings);
        session().settings.panelsMax = 20;
        session().settings.allowRetro = true;
        frame.resize(1000, 760);
        frame.show();
        board.date = BoardDate;
    }
    // editor is a QPointer and becomes null once a closed editor has been deleted. Only an editor
    // that is still alive is deleted here.
    ~Fixture()
    {
        if (editor)
            delete editor.data();
    }

    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }
    ScriptedDialogs &dialogs() { return project.dialogs; }
    // Four panel names follow the date. cboPanel shows panel n at index n − 1, so Owning_Panel 3
    // sits at index 2.
    EditorBoard editorBoard() const { return {BoardDate, {"One", "Two", "Three", "Four"}}; }
    qint32 add(const QVariantMap &columns) { return qint32(project.addCard(columns)); }
    int cardCount() { return project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(); }
    QSqlRecord row(qint64 ref)
    {
        // The record is dereferenced without a check, so callers pass only references that exist.
        return *project.db().first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
    }

    bool shown(CardEditor *opened)
    {
        editor = opened;
        // This stores the editor for find() and closed(). A null editor, or one that never becomes
        // active, gives false.
        return editor && QTest::qWaitForWindowActive(editor);
    }
    template <typename W = QWidget>
    W *find(const char *name) const
    {
        return editor ? editor->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }
    bool closed()
    {
        // This runs pending deleteLater calls now, so an editor that closed itself reads as null
        // at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return editor.isNull();
    }

    // Presses btnReplicate; drive runs on the dialog once it is up.
    void replicate(const std::function<void(QDialog *)> &drive)
    {
        bool driven = false;
        // The click below opens the modal dialog and blocks inside it. Queued with a zero delay,
        // this code runs in the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog && dialog->objectName() == QStringLiteral("frmReplicate"));
            drive(dialog);
            driven = true;
            // A refused run leaves the dialog open, so it is cancelled here. Otherwise the click
            // below would never return.
            if (dialog->isVisible())
                QTest::mouseClick(button(dialog, "cmdRep0"), Qt::LeftButton);
        });
        QTest::mouseClick(find("btnReplicate"), Qt::LeftButton);
        // This fails if the queued code never got as far as driving the dialog.
        QVERIFY(driven);
    }

    TestProject project;
    QMainWindow frame;
    RecordingBoard board;
    RecordingPrinter printer;
    // This names the list of references the printer was asked to print.
    QList<qint64> &printed = printer.printed;
    QPointer<CardEditor> editor;
};

QVariantMap sourceCard()
{
    // The card is completed and removed, with its own colour. Tests clear those flags where they
    // need a plain card.
    return {{"Owning_Panel", 3}, {"Kiv_Start", "2030-06-01"}, {"Kiv_End", "2030-06-01"}, {"Start_Time", "08:15:00"},
            {"End_Time", "09:45:00"}, {"Kiv3", "Alpha"}, {"Kiv12", "Twelve"}, {"Kiv_memo", "Memo"},
            {"Colour", 0x00336699}, {"Y_Coord", 1300}, {"Completed", 1}, {"Removed", 1}};
}

}  // namespace

class TestReplicateEditor : public QObject {
    Q_OBJECT

private slots:
    void replicateOnlyForASavedCardAndAFullUser();
    void copiesOnTheBoardsDateRedrawTheBoardOnExit();
    void completedCopiesTurnTheEditorToTheCompletedColour();
    void fastCreateOpensANewCardFromTheNewestTemplate();
    void fastCreateRefusedInFlipMode();
};

// The button works only for a saved card opened by openCard. It does not work for a new card, a
// template opening, or a user strength of "1".
void TestReplicateEditor::replicateOnlyForASavedCardAndAFullUser()
{
    Fixture f;
    const qint64 ref = f.add(sourceCard());
    QVERIFY(f.shown(CardEditor::openCard(f.project.context(), &f.frame, f.editorBoard(), ref, &f.board, &f.printer)));
    QVERIFY(f.find("btnReplicate")->isEnabled());
    QTest::mouseClick(f.find("btnExit"), Qt::LeftButton);
    QVERIFY(f.closed());

    QVERIFY(f.shown(CardEditor::openNewCard(f.project.context(), &f.frame, f.editorBoard(), 2, &f.board, &f.printer)));
    QVERIFY(!f.find("btnReplicate")->isEnabled());
    QTest::mouseClick(f.find("btnExit"), Qt::LeftButton);
    QVERIFY(f.closed());

    QVERIFY(f.shown(CardEditor::openFromTemplate(f.project.context(), &f.frame, f.editorBoard(), ref, &f.board, &f.printer)));
    QVERIFY(!f.find("btnReplicate")->isEnabled());
    QTest::mouseClick(f.find("btnExit"), Qt::LeftButton);
    QVERIFY(f.closed());

    f.session().userStrength = QStringLiteral("1");
    QVERIFY(f.shown(CardEditor::openCard(f.project.context(), &f.frame, f.editorBoard(), ref, &f.board, &f.printer)));
    QVERIFY(!f.find("btnReplicate")->isEnabled());
}

void TestReplicateEditor::copiesOnTheBoardsDateRedrawTheBoardOnExit()
{
    Fixture f;
    QVariantMap card = sourceCard();
    card.insert("Completed", 0);
    card.insert("Removed", 0);
    const qint64 ref = f.add(card);
    QVERIFY(f.shown(CardEditor::openCard(f.project.context(), &f.frame, f.editorBoard(), ref, &f.board, &f.printer)));
    // An unsaved change goes into the copies.
    f.find<QLineEdit>("txtKiv4")->setText(QStringLiteral("Unsaved"));

    // Daily, two copies from the board's 2030-06-12, dated the 12th and the 13th. References are
    // handed out in turn, so ref + 2 is the copy for the 13th.
    f.replicate([](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QRadioButton *>("optRep1"), Qt::LeftButton, {}, QPoint(5, 5));
        typeInto(box(dialog, "txtOccs"), QStringLiteral("2"));
        dialog->findChild<QDateEdit *>("DTPickerRep")->setDate(BoardDate);
        QTest::mouseClick(button(dialog, "cmdRep1"), Qt::LeftButton);
    });
    QCOMPARE(f.dialogs().last().text, QStringLiteral("KivCards added for 2 Days"));
    QCOMPARE(f.cardCount(), 3);
    const QSqlRecord copy = f.row(ref + 2);
    QCOMPARE(copy.value("Kiv_Start").toString(), QStringLiteral("2030-06-13"));
    QCOMPARE(copy.value("Kiv4").toString(), QStringLiteral("Unsaved"));
    QCOMPARE(copy.value("Owning_Panel").toInt(), 3);
    QCOMPARE(copy.value("Start_Time").toString(), QStringLiteral("08:15:00"));
    // The editor stays open on the source card, which is not written.
    QVERIFY(f.find("frmKivTop")->isVisible());
    QVERIFY(f.row(ref).value("Kiv4").isNull());

    f.board.calls.clear();
    QTest::mouseClick(f.find("btnExit"), Qt::LeftButton);
    QVERIFY(f.closed());
    // One copy falls on the board's date, so leaving redraws the board exactly once, and the
    // document's refreshAfterEdit flag ends cleared.
    QCOMPARE(f.board.count("refresh"), 1);
    QVERIFY(!f.document().refreshAfterEdit);
    QCOMPARE(f.cardCount(), 3);
}

void TestReplicateEditor::completedCopiesTurnTheEditorToTheCompletedColour()
{
    Fixture f;
    // The completed colour is stored as the decimal text of the colour number.
    f.session().settings.cardCompColour = QString::number(0x00A0B0C0);
    QVariantMap card = sourceCard();
    card.insert("Completed", 0);
    const qint64 ref = f.add(card);
    QVERIFY(f.shown(CardEditor::openCard(f.project.context(), &f.frame, f.editorBoard(), ref, &f.board, &f.printer)));
    f.find<QCheckBox>("Check1")->setChecked(true);
    // Option 0 is left chosen, so one copy is made for 2030-07-01, which is reference ref + 1.
    // That date is not the board's date.
    f.replicate([](QDialog *dialog) {
        dialog->findChild<QDateEdit *>("DTPickerRep")->setDate(QDate(2030, 7, 1));
        QTest::mouseClick(button(dialog, "cmdRep1"), Qt::LeftButton);
    });
    // Ticking Check1 before replicating turns both the editor and the copy to the completed
    // colour. The copy is also marked "Via replicate".
    QCOMPARE(f.editor->cardColour(), quint32(0x00A0B0C0));
    const QSqlRecord copy = f.row(ref + 1);
    QCOMPARE(copy.value("Colour").toLongLong(), 0x00A0B0C0);
    QCOMPARE(copy.value("Removed_Reason").toString(), QStringLiteral("Via replicate"));
    // Not on the board's date: leaving does not redraw.
    f.board.calls.clear();
    QTest::mouseClick(f.find("btnExit"), Qt::LeftButton);
    QCOMPARE(f.board.count("refresh"), 0);
}

void TestReplicateEditor::fastCreateOpensANewCardFromTheNewestTemplate()
{
    Fixture f;
    // Cards 12 and 33 come first. Template 40 is the newest, and it and card 12 both have Kiv3
    // "Alpha".
    f.add({{"Kiv_Ref", 12}, {"Owning_Panel", 2}, {"Kiv3", "Alpha"}, {"Kiv_Start", "2030-01-01"}});
    f.add({{"Kiv_Ref", 33}, {"Owning_Panel", 2}, {"Kiv3", "Beta"}, {"Kiv_Start", "2030-01-01"}});
    QVariantMap templ = sourceCard();
    templ.insert("Kiv_Ref", 40);
    f.add(templ);

    QComboBox fieldBox, valueBox;
    // The bar calls this with the chosen template's reference. The editor it opens is kept in the
    // fixture so that shown() and closed() can follow it.
    FastCreateBar bar(f.project.context(), fieldBox, valueBox, [&](qint64 ref) {
        f.editor = CardEditor::openFromTemplate(f.project.context(), &f.frame, f.editorBoard(), ref, &f.board, &f.printer);
    });
    bar.fillFields();
    // The value box is read only after this returns. Its first entry is "Alpha".
    bar.waitForValues();
    QCOMPARE(valueBox.itemText(0), QStringLiteral("Alpha"));

    bar.chooseValue(0);
    QVERIFY(f.shown(f.editor));
    QCOMPARE(f.find<QLineEdit>("txtKiv3")->text(), QStringLiteral("Alpha"));
    QCOMPARE(f.find<QLineEdit>("txtKiv12")->text(), QStringLiteral("Twelve"));
    // Fields are copied from template 40, but the start date becomes the board's date and both
    // check boxes start clear. The template's colour is kept.
    QCOMPARE(f.find<QDateEdit>("dtpStartDate")->date(), BoardDate);
    QCOMPARE(f.find<QTimeEdit>("dtpStartTime")->time(), QTime(8, 15));
    QCOMPARE(f.find<QComboBox>("cboPanel")->currentIndex(), 2);
    QVERIFY(!f.find<QCheckBox>("Check1")->isChecked() && !f.find<QCheckBox>("Check2")->isChecked());
    QCOMPARE(f.editor->cardColour(), quint32(0x00336699));
    QVERIFY(!f.find("btnReplicate")->isEnabled());
    // Print acts on the template's reference, 40, since the new card has no reference yet.
    QTest::mouseClick(f.find("btnPrint"), Qt::LeftButton);
    QCOMPARE(f.printed, QList<qint64>{40});
    // No card lock for a template.
    QCOMPARE(f.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblUsers WHERE kivrefopen <> 0")).toInt(), 0);

    // X writes nothing.
    QTest::mouseClick(f.find("btnExit"), Qt::LeftButton);
    QVERIFY(f.closed());
    QCOMPARE(f.cardCount(), 3);

    // Saving adds a card on the board's date, and the value list offers it at once.
    bar.chooseValue(0);
    QVERIFY(f.shown(f.editor));
    // This lets the bar learn of the saved card, which is how its template list can put that card
    // first.
    QObject::connect(f.editor, &CardEditor::saved, &bar, &FastCreateBar::cardSaved);
    QTest::mouseClick(f.find("btnDone"), Qt::LeftButton);
    QVERIFY(f.closed());
    QCOMPARE(f.cardCount(), 4);
    const qint64 added = f.project.db().scalar(QStringLiteral("SELECT max(Kiv_Ref) FROM tblKivCards")).toLongLong();
    const QSqlRecord saved = f.row(added);
    // The saved card takes the board's date and is not completed, even though template 40 is
    // completed.
    QCOMPARE(saved.value("Kiv_Start").toString(), QStringLiteral("2030-06-12"));
    QCOMPARE(saved.value("Completed").toInt(), 0);
    QCOMPARE(saved.value("Kiv3").toString(), QStringLiteral("Alpha"));
    QCOMPARE(valueBox.itemText(0), QStringLiteral("Alpha"));
    QCOMPARE(bar.templateRefs().first(), added);
    // The template is unchanged.
    QCOMPARE(f.row(40).value("Completed").toInt(), 1);
    QCOMPARE(f.row(40).value("Kiv_Start").toString(), QStringLiteral("2030-06-01"));
}

void TestReplicateEditor::fastCreateRefusedInFlipMode()
{
    Fixture f;
    f.add({{"Kiv_Ref", 40}, {"Owning_Panel", 2}, {"Kiv3", "Alpha"}});
    QComboBox fieldBox, valueBox;
    bool opened = false;
    FastCreateBar bar(f.project.context(), fieldBox, valueBox, [&](qint64 ref) {
        f.editor = CardEditor::openFromTemplate(f.project.context(), &f.frame, f.editorBoard(), ref, &f.board, &f.printer);
        opened = f.editor != nullptr;
    });
    bar.fillFields();
    bar.waitForValues();
    // Flip mode is turned on after the values are filled and before a value is chosen.
    f.document().setFlipMode(true);
    bar.chooseValue(0);
    // The callback never runs. One untitled message is shown and no card is added.
    QVERIFY(!opened);
    QCOMPARE(f.dialogs().messages.size(), 1);
    QCOMPARE(f.dialogs().last().title, QString());
    QCOMPARE(f.dialogs().last().text, QStringLiteral("Fast Card Create Not allowed in Flip mode"));
    QCOMPARE(f.cardCount(), 1);
}

KIVCARDS_TEST_MAIN(TestReplicateEditor)
#include "tst_replicateeditor.moc"
