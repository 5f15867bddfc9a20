// The card editor window driven as a user drives it: its parts and controls,
// the openers, the focus rules of the fields, the drop-down boxes, the colour,
// the lower labels, and the two ways out.
#include "support/testmain.h"
#include "board/boardgeometry.h"
#include "common/colour.h"
#include "editor/cardeditor.h"
#include "editor/editorplacement.h"
#include "store/cardlock.h"
#include "store/orgsettings.h"
#include "support/recordingboard.h"
#include "support/testproject.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlRecord>
#include <QTimeEdit>
#include <QTimer>
#include <QStyle>
#include <QtTest>

namespace {

// The board's date, handed to every editor through board(); new cards and templates take it as
// their start date.
const QDate BoardDate(2030, 6, 12);
// Exactly 30 characters, the longest value a field takes without a message; the tests add one or
// two characters to go over the limit.
const QString Thirty = QStringLiteral("123456789012345678901234567890");

// Receives what the desktop is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed to open, in order; the slot is registered as the mailto handler in
    // lowerLabelOpensItsField.
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Holds one project, a shown main window, the recording board and the editor under test. Each test
// builds its own Fixture, so recorded dialogs and board calls start empty.
class Fixture {
public:
    // Settings are loaded from the project first and then overridden, so the values set here win.
    // The frame is shown because ready() waits for the editor window to become active, and the
    // editor is placed relative to the frame.
    explicit Fixture(TestProject::Backend backend = TestProject::Backend::File) : project(backend)
    {
        OrgSettingsStore::loadInto(project.db(), session().settings);
        session().settings.panelsMax = 20;
        document().geometry.slotSpacing = 350;
        session().localeLanguage = QStringLiteral("ENG");
        frame.setObjectName(QStringLiteral("frmMDIMain"));
        frame.resize(1000, 760);
        frame.show();
    }
    // The editor may already have deleted itself; QPointer is then null and nothing is deleted
    // twice.
    ~Fixture()
    {
        if (editor)
            delete editor.data();
    }

    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }
    ScriptedDialogs &dialogs() { return project.dialogs; }
    // Headings run from "Panel 1" up to "Panel n", eight by default. cboPanel lists them in order,
    // so index 1 stands for panel 2 and index 4 for panel 5.
    EditorBoard board(int panels = 8) const
    {
        QStringList headings;
        for (int panel = 1; panel <= panels; ++panel)
            headings << QStringLiteral("Panel %1").arg(panel);
        return {BoardDate, headings};
    }
    // Returns the new card's Kiv_Ref; in a fresh project the first card added is ref 1, which is
    // why row(1) finds it.
    qint32 add(const QVariantMap &columns) { return qint32(project.addCard(columns)); }
    QSqlRecord row(qint64 ref)
    {
        // The result of first is dereferenced without a check, so this is only called for refs
        // whose row exists.
        return *project.db().first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
    }
    // Setting Combome to 1 on the label row named "lbl" plus the field gives that field a
    // drop-down list; every use calls this before the editor opens.
    void withList(const QStringList &fields)
    {
        for (const QString &field : fields)
            project.db().exec(QStringLiteral("UPDATE tblTCA SET Combome = 1 WHERE Kiv_Cardname = ?"),
                              {QStringLiteral("lbl") + field});
    }

    // The opener returns null when it refuses to open, for example for a deleted card; ready()
    // then reports false.
    bool open(qint64 ref)
    {
        editor = CardEditor::openCard(project.context(), &frame, board(), ref, &commands, printer);
        return ready();
    }
    bool openNew(int panel, PanelPoint position = {})
    {
        editor = CardEditor::openNewCard(project.context(), &frame, board(), panel, &commands, printer, position);
        return ready();
    }
    // Focus checks through QApplication::focusWidget only work once the editor is the active
    // window, so this waits for that.
    bool ready()
    {
        if (!editor)
            return false;
        return QTest::qWaitForWindowActive(editor);
    }

    template <typename W = QWidget>
    W *find(const char *name) const
    {
        // Returns null once the editor is gone, so a lookup after closing gives null rather than
        // touching freed memory.
        return editor ? editor->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }
    // Fields are named txtKiv followed by their number; the tests use numbers 3 to 20.
    QLineEdit *field(int n) const { return find<QLineEdit>(qPrintable(QStringLiteral("txtKiv%1").arg(n))); }
    QWidget *focus() const { return QApplication::focusWidget(); }
    // Moves the focus as a user does, with the mouse.
    void click(QWidget *widget) { widget->setFocus(Qt::MouseFocusReason); }
    // Sends a real Tab key, so the editor's own rules for leaving a field decide where the focus
    // goes.
    void tab(QWidget *from) { QTest::keyClick(from, Qt::Key_Tab); }
    // The editor deletes itself later; delivering pending deferred deletions first lets the
    // QPointer turn null, so this is true only once the editor is really gone.
    bool closed()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return editor.isNull();
    }

    TestProject project;
    QMainWindow frame;
    RecordingBoard commands;
    // Refers to the recording board's list, so it reads back the board calls the editor made, in
    // order, such as "suspend", "refresh" and "focus board".
    QStringList &calls = commands.calls;
    CardPrinter *printer = nullptr;  // none: btnPrint stays disabled
    // A QPointer, so the tests see when the editor deletes itself.
    QPointer<CardEditor> editor;
};

}  // namespace

class TestCardEditor : public QObject {
    Q_OBJECT

private slots:
    void partsAndControlsInTheirPlaces();
    void existingCardSavedThroughTheWindow_data();
    void existingCardSavedThroughTheWindow();
    void exitWritesNothingAndReleasesTheLock_data();
    void exitWritesNothingAndReleasesTheLock();
    void exitAfterReplicationRedrawsTheBoard();
    void newCardFromAPanel_data();
    void newCardFromAPanel();
    void newCardRefusedInFlipMode();
    void templateOpensAsANewCard();
    void editorOpensWhatItsRequestNames();
    void fieldLengthKeepsTheFocus_data();
    void fieldLengthKeepsTheFocus();
    void lastTopFieldMovesToTheLowerPart();
    void endDateBeforeStartDate();
    void newCardEndFollowsItsStart();
    void dropDownOverAField();
    void dropDownChoiceMovesOn_data();
    void dropDownChoiceMovesOn();
    void dropDownTooLong();
    void dropDownBeepsFromThirty();
    void saveButtonValidatesTheDropDown_data();
    void saveButtonValidatesTheDropDown();
    void cardColour_data();
    void cardColour();
    void lowerLabelOpensItsField();
    void memoMovesFullUsersToDone_data();
    void memoMovesFullUsersToDone();
    void readOnlyUserCannotSave();
    void printAndReplicateWorkThroughThePrinterAndTheBoard();
    void failedSaveKeepsTheEditorOpen();
    void escapeLeavesAsExitDoes();
    void storedDateThatCannotBeReadIsShownAndKept();
    void exitLeavesAFieldHoldingAnOverlongValue_data();
    void exitLeavesAFieldHoldingAnOverlongValue();
    void textShowsWholeInItsBoxes();
    void changedMeanwhileReloadsTheOtherVersion_data();
    void changedMeanwhileReloadsTheOtherVersion();
    void cardAnotherUserHasOpenShowsWhyItCannotBeSaved_data();
    void cardAnotherUserHasOpenShowsWhyItCannotBeSaved();
    void deletedCardDoesNotOpen();
};

// All expected geometries are written in twips and converted with the editor's own TwipScale, so
// the comparisons hold at any screen density.
void TestCardEditor::partsAndControlsInTheirPlaces()
{
    Fixture f;
    f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}});
    QVERIFY(f.open(1));
    CardEditor *editor = f.editor;
    QCOMPARE(editor->windowModality(), Qt::ApplicationModal);
    QVERIFY(editor->windowFlags() & Qt::FramelessWindowHint);

    const TwipScale scale = TwipScale::forDevice(*editor);
    auto px = [&](int left, int top, int width, int height) { return scale.toPixels(QRectF(left, top, width, height)); };
    QWidget *top = f.find("frmKivTop");
    QWidget *base = f.find("frmKivBase");
    QWidget *topShadow = f.find("frmTopShadow");
    QWidget *baseShadow = f.find("frmBaseShadow");
    QVERIFY(top && base && topShadow && baseShadow && f.find("picKivTop") && f.find("picKivBase"));
    QCOMPARE(top->geometry(), px(0, 0, 7005, 2025));
    // The top shadow is the top part moved 100 twips right and 130 down; the base shadow is the
    // base moved 100 right and 100 down and 15 twips taller.
    QCOMPARE(topShadow->geometry(), px(100, 130, 7005, 2025));
    QCOMPARE(base->geometry(), px(1600, 2040, 3885, 4590));
    QCOMPARE(baseShadow->geometry(), px(1700, 2140, 3885, 4605));
    QVERIFY(!topShadow->isEnabled() && !baseShadow->isEnabled());
    QCOMPARE(topShadow->palette().color(QPalette::Window), QColor(0x40, 0x40, 0x40));

    // The editor sits by the main window's middle, whatever the card, moved
    // as far as it takes to stay on the screen.
    const QSize inner(int(scale.toTwipsX(f.frame.width())), int(scale.toTwipsY(f.frame.height())));
    const QPoint centred = f.frame.mapToGlobal(
        scale.toPixels(QPointF(EditorPlacement::centredIn(inner).top.topLeft())));
    const QRect available = f.frame.screen()->availableGeometry();
    // 7105 is the top part's 7005 plus its 100 twip shadow offset; 6745 is the base shadow's top
    // of 2140 plus its height of 4605.
    QCOMPARE(editor->size(), px(0, 0, 7105, 6745).size());
    QCOMPARE(editor->geometry(), EditorPlacement::keptInside(QRect(centred, editor->size()), available));
    QVERIFY(available.contains(editor->frameGeometry()));

    QCOMPARE(f.find("dtpStartDate")->geometry(), px(840, 30, 1035, 285));
    QCOMPARE(f.find("dtpEndTime")->geometry(), px(2700, 360, 800, 285));
    QCOMPARE(f.find("cboPanel")->geometry(), px(4320, 30, 1215, 315));
    QCOMPARE(f.find("Check2")->geometry(), px(5160, 450, 195, 195));
    QCOMPARE(f.find("Check1")->geometry(), px(6720, 450, 195, 195));
    QCOMPARE(f.field(3)->geometry(), px(840, 660, 2655, 255));
    QCOMPARE(f.field(12)->geometry(), px(4320, 1740, 2655, 255));
    QCOMPARE(f.field(13)->geometry(), px(1020, 60, 2835, 255));
    QCOMPARE(f.field(20)->geometry(), px(1020, 1950, 2835, 285));
    QCOMPARE(f.find("txtMemo")->geometry(), px(60, 2250, 3795, 2295));
    QCOMPARE(f.find("lblkiv6")->geometry(), px(60, 1470, 735, 255));
    QVERIFY(f.find<QLabel>("lblkiv16") && f.find<QLabel>("lblComplete") && f.find<QLabel>("lblkiv7"));

    auto *exit = f.find<QPushButton>("btnExit");
    QCOMPARE(exit->text(), QStringLiteral("X"));
    QCOMPARE(exit->toolTip(), QStringLiteral("Exit No Change"));
    QCOMPARE(exit->geometry(), px(5740, 30, 300, 300));
    auto *done = f.find<QPushButton>("btnDone");
    QCOMPARE(done->parentWidget(), top);
    QCOMPARE(done->geometry(), px(6640, 30, 300, 300));
    QCOMPARE(done->toolTip(), QStringLiteral("OK save me"));
    QVERIFY(done->isEnabled());
    // Printing is not there yet: present, but disabled. A saved card can be replicated.
    QVERIFY(!f.find("btnPrint")->isEnabled());
    QVERIFY(f.find("btnReplicate")->isEnabled());
    QCOMPARE(f.find("btnReplicate")->toolTip(), QStringLiteral("Replicate this card"));
    QCOMPARE(f.find("btnPrint")->toolTip(), QStringLiteral("Print details for this card #1"));
    QVERIFY(!f.find("cboTop")->isVisible() && !f.find("cboBase")->isVisible());
    QCOMPARE(f.find<QTimeEdit>("dtpStartTime")->displayFormat(), QStringLiteral("HH:mm"));
    // Opening makes exactly one board call, "suspend"; everything else happens when the editor is
    // left.
    QCOMPARE(f.calls, QStringList{"suspend"});
}

// Runs the test once for each backend; KIVCARDS_FETCH_BACKEND reads the row's choice.
void TestCardEditor::existingCardSavedThroughTheWindow_data() { addBothBackendRows(); }

// Opening through board button 203 looks up the card in placement.cardRefs, hides that button and
// records the card in the user's kivrefopen. Saving emits saved once with the ref, clears the
// request and the hidden button before the editor deletes itself, writes the row and sets
// kivrefopen back to 0.
void TestCardEditor::existingCardSavedThroughTheWindow()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Fixture f(backend);
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv_End", "2030-06-12"},
                              {"Start_Time", "09:00:30"}, {"End_Time", "10:00:00"}, {"Kiv3", "before"},
                              {"Kiv14", "lower"}, {"Y_Coord", 1600}});
    f.document().placement.cardRefs.insert(203, ref);
    f.editor = CardEditor::openCardButton(f.project.context(), &f.frame, f.board(), 203, &f.commands, f.printer);
    QVERIFY(f.ready());
    QCOMPARE(f.editor->hiddenButton(), 203);
    QCOMPARE(f.editor->request().cardButton, 203);
    QCOMPARE(f.editor->request().cardRef, ref);
    QCOMPARE(f.project.db().scalar(QStringLiteral("SELECT kivrefopen FROM tblUsers WHERE userId = 'tester'")).toInt(),
             ref);

    QLineEdit *kiv3 = f.field(3);
    QCOMPARE(kiv3->text(), QStringLiteral("before"));
    kiv3->selectAll();
    // An apostrophe and a percent sign are stored exactly as typed.
    QTest::keyClicks(kiv3, QStringLiteral("O'Brien 100%"));
    // A cleared field is stored as NULL, not as an empty string.
    f.field(14)->clear();
    auto *panel = f.find<QComboBox>("cboPanel");
    QCOMPARE(panel->currentIndex(), 1);
    // Clicking first gives the combo the focus, as a user would before choosing.
    f.click(panel);
    // Index 4 is panel 5, which is what Owning_Panel holds after the save.
    panel->setCurrentIndex(4);
    f.find<QCheckBox>("Check1")->setChecked(true);
    QSignalSpy saved(f.editor.data(), &CardEditor::saved);
    QTest::mouseClick(f.find("btnDone"), Qt::LeftButton);

    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().first().toInt(), ref);
    // Left by a save: the editor names no card and hides no button.
    QVERIFY(f.editor);
    QCOMPARE(f.editor->request().cardRef, 0);
    QCOMPARE(f.editor->hiddenButton(), 0);
    QVERIFY(f.closed());
    const QSqlRecord row = f.row(ref);
    QCOMPARE(row.value("Kiv3").toString(), QStringLiteral("O'Brien 100%"));
    QVERIFY(row.value("Kiv14").isNull());
    QCOMPARE(row.value("Owning_Panel").toInt(), 5);
    QCOMPARE(row.value("Completed").toInt(), 1);
    // Start_Time keeps its seconds and Y_Coord keeps its value, though neither was edited.
    QCOMPARE(row.value("Start_Time").toString(), QStringLiteral("09:00:30"));
    QCOMPARE(row.value("Y_Coord").toDouble(), 1600.0);
    // "hide 0" comes after the save and before "refresh"; a new card's save does not send it.
    QCOMPARE(f.calls, (QStringList{"suspend", "hide 0", "refresh", "focus board"}));
    QCOMPARE(f.project.db().scalar(QStringLiteral("SELECT kivrefopen FROM tblUsers WHERE userId = 'tester'")).toInt(),
             0);
}

void TestCardEditor::exitWritesNothingAndReleasesTheLock_data() { addBothBackendRows(); }

// X writes nothing, clears the request and releases the lock, and the board only gets its focus
// back, without a refresh or any message.
void TestCardEditor::exitWritesNothingAndReleasesTheLock()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Fixture f(backend);
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv3", "untouched"}});
    QVERIFY(f.open(ref));
    f.field(3)->setText(QStringLiteral("changed"));
    QCOMPARE(f.editor->request().cardRef, ref);
    QTest::mouseClick(f.find("btnExit"), Qt::LeftButton);
    QVERIFY(f.editor);
    QCOMPARE(f.editor->request().cardRef, 0);
    QVERIFY(f.closed());
    QCOMPARE(f.row(ref).value("Kiv3").toString(), QStringLiteral("untouched"));
    QCOMPARE(f.project.db().scalar(QStringLiteral("SELECT kivrefopen FROM tblUsers WHERE userId = 'tester'")).toInt(),
             0);
    QCOMPARE(f.calls, (QStringList{"suspend", "focus board"}));
    QVERIFY(f.dialogs().messages.isEmpty());
}

void TestCardEditor::exitAfterReplicationRedrawsTheBoard()
{
    Fixture f;
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}});
    QVERIFY(f.open(ref));
    // Setting refreshAfterEdit while the editor is open makes X ask the board to redraw, and
    // leaving clears the flag.
    f.document().refreshAfterEdit = true;
    QTest::mouseClick(f.find("btnExit"), Qt::LeftButton);
    QVERIFY(f.closed());
    QCOMPARE(f.calls, (QStringList{"suspend", "refresh", "focus board"}));
    QVERIFY(!f.document().refreshAfterEdit);
}

void TestCardEditor::newCardFromAPanel_data() { addBothBackendRows(); }

// The colour setting holds the decimal text of a BGR number; both parts are painted with
// colourFromBgr of it and the same number is written to Colour. Panel 4 shows as index 3, and the
// y of the PanelPoint becomes Y_Coord.
void TestCardEditor::newCardFromAPanel()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Fixture f(backend);
    f.session().settings.cardColour = QString::number(0x00FF80FF);
    QVERIFY(f.openNew(4, PanelPoint{2000, {}}));
    QCOMPARE(f.editor->request().panel, 4);
    QCOMPARE(f.editor->request().cardRef, 0);
    QCOMPARE(f.find<QComboBox>("cboPanel")->currentIndex(), 3);
    QCOMPARE(f.find<QDateEdit>("dtpStartDate")->date(), BoardDate);
    QCOMPARE(f.find("picKivTop")->palette().color(QPalette::Window), colourFromBgr(0x00FF80FF));
    QCOMPARE(f.find("picKivBase")->palette().color(QPalette::Window), colourFromBgr(0x00FF80FF));
    QTest::keyClicks(f.field(3), QStringLiteral("New job"));
    QTest::mouseClick(f.find("btnDone"), Qt::LeftButton);
    QVERIFY(f.closed());
    // In a fresh project the new card is ref 1.
    const QSqlRecord row = f.row(1);
    QCOMPARE(row.value("Kiv3").toString(), QStringLiteral("New job"));
    QCOMPARE(row.value("Owning_Panel").toInt(), 4);
    QCOMPARE(row.value("Y_Coord").toDouble(), 2000.0);
    QCOMPARE(row.value("Kiv_Start").toString(), QStringLiteral("2030-06-12"));
    QCOMPARE(row.value("Colour").toLongLong(), 0x00FF80FFLL);
    QVERIFY(!f.calls.contains(QStringLiteral("hide 0")));
}

// In flip mode both ways to create a card refuse, each with its own message. The template refusal
// has an empty title, and neither makes any board call, so the board is never suspended.
void TestCardEditor::newCardRefusedInFlipMode()
{
    Fixture f;
    f.document().setFlipMode(true);
    QVERIFY(!f.openNew(1));
    QCOMPARE(f.dialogs().last().title, QStringLiteral("Sorry No Creation during Flip mode"));
    QCOMPARE(f.dialogs().last().text, QStringLiteral("It is inadvisable to Create KivCards in Re Analyse mode"));
    QVERIFY(!CardEditor::openFromTemplate(f.project.context(), &f.frame, f.board(), 1, &f.commands, f.printer));
    QCOMPARE(f.dialogs().last().title, QString());
    QCOMPARE(f.dialogs().last().text, QStringLiteral("Fast Card Create Not allowed in Flip mode"));
    QVERIFY(f.calls.isEmpty());
}

// A template opens as a new card: it copies Kiv5, the panel and Y_Coord, takes the board's date as
// its start and leaves Completed unticked. The copy gets the next ref, and the template's own row
// keeps its date.
void TestCardEditor::templateOpensAsANewCard()
{
    Fixture f;
    const qint32 templ = f.add({{"Owning_Panel", 3}, {"Kiv_Start", "2001-01-01"}, {"Kiv5", "Weekly"},
                                {"Colour", 0x0000FF}, {"Completed", 1}, {"Y_Coord", 1400}});
    f.editor = CardEditor::openFromTemplate(f.project.context(), &f.frame, f.board(), templ, &f.commands, f.printer);
    QVERIFY(f.ready());
    QCOMPARE(f.field(5)->text(), QStringLiteral("Weekly"));
    QVERIFY(!f.find<QCheckBox>("Check1")->isChecked());
    QCOMPARE(f.find<QDateEdit>("dtpStartDate")->date(), BoardDate);
    QCOMPARE(f.editor->request().templateRef, templ);
    QTest::mouseClick(f.find("btnDone"), Qt::LeftButton);
    QVERIFY(f.editor);
    // templateRef is cleared after the save, while the editor still exists.
    QCOMPARE(f.editor->request().templateRef, 0);
    QVERIFY(f.closed());
    QCOMPARE(f.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 2);
    const QSqlRecord copy = f.row(templ + 1);
    QCOMPARE(copy.value("Kiv5").toString(), QStringLiteral("Weekly"));
    QCOMPARE(copy.value("Owning_Panel").toInt(), 3);
    QCOMPARE(copy.value("Kiv_Start").toString(), QStringLiteral("2030-06-12"));
    QCOMPARE(copy.value("Y_Coord").toDouble(), 1400.0);
    QCOMPARE(f.row(templ).value("Kiv_Start").toString(), QStringLiteral("2001-01-01"));
}

// What the editor opens comes from its request alone, not from what the
// board's buttons show or what another editor was asked for before.
void TestCardEditor::editorOpensWhatItsRequestNames()
{
    Fixture f;
    const qint64 named = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv3", "named"}});
    const qint64 shown = f.add({{"Owning_Panel", 3}, {"Kiv_Start", "2001-01-01"}, {"Kiv3", "on the button"}});
    f.document().placement.cardRefs.insert(203, shown);
    f.session().settings.timeBanding = true;
    f.session().settings.timeBandInterval = QTime(0, 30);

    // Button 203 shows a different card from the one named, so a case that loaded the button's
    // card would fail. The last case repeats the first after the others, so nothing carries over
    // from earlier editors.
    const struct {
        const char *what;
        EditorRequest request;
        QString kiv3;
        QString panel;
        qint64 cardRef;  // what the request names once loaded
        bool isNew;
        float newCardY;
        QTime start;
    } cases[] = {
        {"a card", EditorRequest::card(named), "named", "2", named, false, 0, QTime(12, 0)},
        {"a template", EditorRequest::fromTemplate(shown), "on the button", "3", shown, true, 0, QTime(12, 0)},
        {"a new card", EditorRequest::newCard(5, PanelPoint{2500, QTime(10, 0)}), "", "5", 0, true, 2500,
         QTime(10, 0)},
        {"the card again", EditorRequest::card(named), "named", "2", named, false, 0, QTime(12, 0)},
    };
    for (const auto &c : cases) {
        // Built directly and given a request through load, not through an opener, so no button is
        // hidden and hiddenButton stays 0.
        QPointer<CardEditor> editor = new CardEditor(f.project.context(), &f.commands, f.printer, &f.frame);
        editor->load(c.request, f.board());
        const CardDraft draft = editor->draft();
        QVERIFY2(!editor->loaded().gone, c.what);
        QCOMPARE(draft.text(3), c.kiv3);
        QCOMPARE(draft.owningPanel, c.panel);
        QCOMPARE(draft.isNew(), c.isNew);
        QCOMPARE(draft.newCardY, c.newCardY);
        QCOMPARE(draft.startTime, c.start);
        QCOMPARE(editor->request().cardRef, c.cardRef);
        QCOMPARE(editor->hiddenButton(), 0);
        // exitEditor may delete the editor once deferred deletions are sent; the QPointer is then
        // null and deleting null does nothing.
        editor->exitEditor();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete editor.data();
    }
    QVERIFY(f.dialogs().messages.isEmpty());
}

void TestCardEditor::fieldLengthKeepsTheFocus_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");  // empty: no message, the focus moves on
    QTest::newRow("top, 30") << 5 << Thirty << "";
    QTest::newRow("top, 31") << 5 << Thirty + "x" << "KivCard Top";
    QTest::newRow("lower, 30") << 15 << Thirty << "";
    QTest::newRow("lower, 31") << 15 << Thirty + "x" << "KivCard Base";
}

// Thirty characters let Tab move on to the next field; thirty-one bring a message titled after the
// part the field lies in, keep the focus there and leave the text uncut.
void TestCardEditor::fieldLengthKeepsTheFocus()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, title);
    Fixture f;
    QVERIFY(f.openNew(1));
    QLineEdit *box = f.field(field);
    f.click(box);
    box->setText(text);
    f.tab(box);
    if (title.isEmpty()) {
        QVERIFY(f.dialogs().messages.isEmpty());
        QCOMPARE(f.focus(), f.field(field + 1));
    } else {
        QCOMPARE(f.dialogs().titles(), QStringList{title});
        QCOMPARE(f.focus(), box);
        QCOMPARE(box->text(), text);  // never shortened here
    }
}

// Leaving Kiv12 for any control sends the focus to Kiv13, the first field of the lower part.
void TestCardEditor::lastTopFieldMovesToTheLowerPart()
{
    Fixture f;
    QVERIFY(f.openNew(1));
    f.click(f.field(12));
    f.click(f.find("Check1"));  // wherever the user goes, Kiv12 hands on to the lower part
    QCOMPARE(f.focus(), f.field(13));

    // With Kiv11 over the limit, Tab from Kiv12 sends the focus back to Kiv11 without a message.
    f.field(11)->setText(Thirty + "x");
    f.click(f.field(12));
    f.tab(f.field(12));
    QCOMPARE(f.focus(), f.field(11));
    QVERIFY(f.dialogs().messages.isEmpty());

    // With a list on Kiv12, leaving its box hands on to the lower part too.
    Fixture g;
    // A second fixture, so that Kiv12 has a list; the focus given to Kiv12 passes to cboTop, and
    // its text is copied into Kiv12 when the box is left.
    g.withList({"Kiv12"});
    QVERIFY(g.openNew(1));
    g.click(g.field(12));
    auto *box = g.find<QComboBox>("cboTop");
    QCOMPARE(g.focus(), box);
    box->setEditText(QStringLiteral("typed"));
    g.click(g.find("Check2"));
    QCOMPARE(g.field(12)->text(), QStringLiteral("typed"));
    QCOMPARE(g.focus(), g.field(13));
}

// An end date before the start gives a message and moves the focus to the start date; an end time
// before the start gives its own message and moves the focus to the start time.
void TestCardEditor::endDateBeforeStartDate()
{
    Fixture f;
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv_End", "2030-06-12"}});
    QVERIFY(f.open(ref));
    auto *end = f.find<QDateEdit>("dtpEndDate");
    f.click(end);
    end->setDate(QDate(2030, 6, 11));
    f.click(f.field(3));
    QCOMPARE(f.dialogs().titles(), QStringList{"End Date Error"});
    QCOMPARE(f.dialogs().last().text, QStringLiteral("Your End Date is before Your Start Date"));
    QCOMPARE(f.focus(), f.find("dtpStartDate"));

    f.dialogs().clear();
    auto *endTime = f.find<QTimeEdit>("dtpEndTime");
    f.click(endTime);
    endTime->setTime(QTime(11, 59));
    f.click(f.field(3));
    QCOMPARE(f.dialogs().titles(), QStringList{"End Time Error"});
    QCOMPARE(f.focus(), f.find("dtpStartTime"));
}

// For a new card, a new start date becomes the end date too, and the end time is the start time
// plus timeBandInterval: 14:10 plus 45 minutes is 14:55.
void TestCardEditor::newCardEndFollowsItsStart()
{
    Fixture f;
    f.session().settings.timeBandInterval = QTime(0, 45);
    QVERIFY(f.openNew(1));
    auto *start = f.find<QDateEdit>("dtpStartDate");
    f.click(start);
    start->setDate(QDate(2030, 6, 5));
    f.click(f.field(3));
    QCOMPARE(f.find<QDateEdit>("dtpEndDate")->date(), QDate(2030, 6, 5));
    auto *startTime = f.find<QTimeEdit>("dtpStartTime");
    f.click(startTime);
    startTime->setTime(QTime(14, 10));
    f.click(f.field(3));
    QCOMPARE(f.find<QTimeEdit>("dtpEndTime")->time(), QTime(14, 55));
    QVERIFY(f.dialogs().messages.isEmpty());

    // An existing card's end date is left alone.
    QTest::mouseClick(f.find("btnExit"), Qt::LeftButton);
    QVERIFY(f.closed());
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-01"}, {"Kiv_End", "2030-06-20"}});
    QVERIFY(f.open(ref));
    start = f.find<QDateEdit>("dtpStartDate");
    f.click(start);
    start->setDate(QDate(2030, 6, 5));
    f.click(f.field(3));
    QCOMPARE(f.find<QDateEdit>("dtpEndDate")->date(), QDate(2030, 6, 20));
}

void TestCardEditor::dropDownOverAField()
{
    Fixture f;
    f.withList({"Kiv5"});
    // Alpha is stored on two cards but is listed once, and the panel 1 value is left out because
    // ignorePanel1 is set.
    f.add({{"Owning_Panel", 2}, {"Kiv5", "Zulu"}});
    f.add({{"Owning_Panel", 3}, {"Kiv5", "Alpha"}});
    f.add({{"Owning_Panel", 1}, {"Kiv5", "Only in panel one"}});
    f.document().options.ignorePanel1 = true;
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv5", "Alpha"}});
    QVERIFY(f.open(ref));

    f.click(f.field(4));
    QVERIFY(!f.find("cboTop")->isVisible());  // a field without a list is a plain box
    f.tab(f.field(4));
    // cboTop takes the place of Kiv5, with the same geometry, showing the field's value and
    // listing the values sorted.
    auto *combo = f.find<QComboBox>("cboTop");
    QVERIFY(combo->isVisible());
    QCOMPARE(f.focus(), combo);
    QCOMPARE(combo->geometry(), f.field(5)->geometry());
    QCOMPARE(combo->currentText(), QStringLiteral("Alpha"));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, (QStringList{"Alpha", "Zulu"}));
    // While the combo stands in for Kiv5, these still name the field's own control and column.
    QCOMPARE(f.editor->focusedFieldControl(), QStringLiteral("txtKiv5"));
    QCOMPARE(f.editor->focusedFieldColumn(), QStringLiteral("tblKivCards.Kiv5"));

    // A value typed that is not in the list is taken as it is.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo, QStringLiteral("Brand new value"));
    f.tab(combo);
    QVERIFY(!combo->isVisible());
    QCOMPARE(f.field(5)->text(), QStringLiteral("Brand new value"));
    QCOMPARE(f.focus(), f.field(6));
    QTest::mouseClick(f.find("btnDone"), Qt::LeftButton);
    QVERIFY(f.closed());
    QCOMPARE(f.row(ref).value("Kiv5").toString(), QStringLiteral("Brand new value"));
}

void TestCardEditor::dropDownChoiceMovesOn_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("next");
    QTest::newRow("Kiv12 to the lower part") << 12 << "cboTop" << "txtKiv13";
    QTest::newRow("Kiv7 to Kiv8") << 7 << "cboTop" << "txtKiv8";
    QTest::newRow("Kiv20 to the memo") << 20 << "cboBase" << "txtMemo";
}

// Down picks the first entry, "First" sorting before "Second", writes it into the field, hides the
// box and moves the focus on: Kiv7 to Kiv8, Kiv12 to Kiv13, Kiv20 to the memo.
void TestCardEditor::dropDownChoiceMovesOn()
{
    QFETCH(int, field);
    QFETCH(QString, combo);
    QFETCH(QString, next);
    Fixture f;
    const QString column = QStringLiteral("Kiv%1").arg(field);
    f.withList({column});
    f.add({{"Owning_Panel", 2}, {column, "First"}});
    f.add({{"Owning_Panel", 2}, {column, "Second"}});
    QVERIFY(f.openNew(2));

    f.click(f.field(field));
    auto *box = f.find<QComboBox>(qPrintable(combo));
    QCOMPARE(f.focus(), box);
    QTest::keyClick(box, Qt::Key_Down);  // moving through the list chooses an entry

    QCOMPARE(f.field(field)->text(), QStringLiteral("First"));
    QCOMPARE(f.focus()->objectName(), next);
    QVERIFY(!box->isVisible());
}

// Over 30 characters in cboTop gives a message, cuts the text to 30, keeps the box open and does
// not yet write the field; leaving again writes it. cboBase gives the same message but writes the
// cut text and lets the focus go.
void TestCardEditor::dropDownTooLong()
{
    Fixture f;
    f.withList({"Kiv6", "Kiv16"});
    QVERIFY(f.openNew(2));

    // cboTop keeps the focus and stays open with the text cut.
    f.click(f.field(6));
    auto *top = f.find<QComboBox>("cboTop");
    top->setEditText(Thirty + "x");
    f.click(f.field(3));
    QCOMPARE(f.dialogs().titles(), QStringList{"Drop Down Error"});
    QCOMPARE(f.dialogs().last().text,
             QStringLiteral("The length of this field must not exceed 30 characters and will be trimmed"));
    QCOMPARE(f.focus(), top);
    QVERIFY(top->isVisible());
    QCOMPARE(top->currentText(), Thirty);
    QCOMPARE(f.field(6)->text(), QString());
    f.click(f.field(3));
    QCOMPARE(f.field(6)->text(), Thirty);
    QVERIFY(!top->isVisible());

    // cboBase says the same, cuts the text and lets the focus go.
    f.dialogs().clear();
    f.click(f.field(16));
    auto *base = f.find<QComboBox>("cboBase");
    base->setEditText(Thirty + "yz");
    f.click(f.field(14));
    QCOMPARE(f.dialogs().titles(), QStringList{"Drop Down Error"});
    QCOMPARE(f.focus(), f.field(14));
    QVERIFY(!base->isVisible());
    QCOMPARE(f.field(16)->text(), Thirty);
}

// After 29 characters, "ab" takes the 30th quietly and beeps once on the 31st, but the 31st is
// still typed, making 31.
void TestCardEditor::dropDownBeepsFromThirty()
{
    Fixture f;
    f.withList({"Kiv13"});
    QVERIFY(f.openNew(2));
    f.click(f.field(13));
    auto *base = f.find<QComboBox>("cboBase");
    QTest::keyClicks(base, Thirty.left(29));
    QCOMPARE(f.dialogs().beeps, 0);
    QTest::keyClicks(base, QStringLiteral("ab"));  // the 30th is taken quietly, the 31st beeps
    QCOMPARE(f.dialogs().beeps, 1);
    QCOMPARE(base->currentText().size(), 31);
}

void TestCardEditor::saveButtonValidatesTheDropDown_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("saves");
    QTest::newRow("cboTop lets the save go on") << 9 << "Drop Down Validation" << true;
    QTest::newRow("cboBase stops it") << 17 << "Drop Down Validate" << false;
}

// Done with an over-long list entry shows a message whose title depends on the box. cboTop's cut
// value is saved; cboBase keeps the editor open with the text cut and writes no row.
void TestCardEditor::saveButtonValidatesTheDropDown()
{
    QFETCH(int, field);
    QFETCH(QString, title);
    QFETCH(bool, saves);
    Fixture f;
    f.withList({QStringLiteral("Kiv%1").arg(field)});
    QVERIFY(f.openNew(2));
    f.click(f.field(field));
    // The cast shows the focus went from the field to its list box.
    auto *box = qobject_cast<QComboBox *>(f.focus());
    QVERIFY(box);
    box->setEditText(Thirty + "x");
    QSignalSpy saved(f.editor.data(), &CardEditor::saved);

    QTest::mouseClick(f.find("btnDone"), Qt::LeftButton);

    QCOMPARE(f.dialogs().titles().value(0), title);
    QCOMPARE(saved.size(), saves ? 1 : 0);
    if (saves) {
        QVERIFY(f.closed());
        QCOMPARE(f.row(1).value(QStringLiteral("Kiv%1").arg(field)).toString(), Thirty);
    } else {
        QCOMPARE(f.focus(), box);
        QCOMPARE(box->currentText(), Thirty);
        QCOMPARE(f.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 0);
    }
}

void TestCardEditor::cardColour_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("title");
    QTest::newRow("British, chosen") << "ENG" << false << "Card Colour";
    QTest::newRow("American, chosen") << "ENU" << false << "Card Color";
    QTest::newRow("cancelled") << "ENG" << true << "Card Colour";
}

// The scripted dialog returns the queued colour, or nullopt for Cancel, which keeps 0x00AABBCC.
// The colour dialog's title follows localeLanguage, ENU giving the American spelling.
void TestCardEditor::cardColour()
{
    QFETCH(QString, language);
    QFETCH(bool, cancel);
    QFETCH(QString, title);
    Fixture f;
    f.session().localeLanguage = language;
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Colour", 0x00AABBCC}});
    QVERIFY(f.open(ref));
    f.dialogs().colours.push_back(cancel ? std::nullopt : std::optional<quint32>(0x000000FF));

    // The top labels lie on the card but are not its background.
    QTest::mouseClick(f.find("lblKiv3"), Qt::LeftButton);
    QVERIFY(f.dialogs().colourTitles.isEmpty());
    QWidget *picture = f.find("picKivTop");
    // The point at 3515, 2005 twips inside picKivTop is covered by no child, which childAt
    // confirms, so the click lands on the card's background.
    const QPoint between = TwipScale::forDevice(*picture).toPixels(QPointF(3515, 2005));
    QVERIFY(!picture->childAt(between));
    QTest::mouseClick(picture, Qt::LeftButton, {}, between);

    QCOMPARE(f.dialogs().colourTitles, QStringList{title});
    const quint32 expected = cancel ? 0x00AABBCC : 0x000000FF;
    QCOMPARE(f.editor->cardColour(), expected);
    QCOMPARE(f.find("picKivBase")->palette().color(QPalette::Window), colourFromBgr(expected));
    QTest::mouseClick(f.find("btnDone"), Qt::LeftButton);
    QVERIFY(f.closed());
    QCOMPARE(quint32(f.row(ref).value("Colour").toLongLong()), expected);
}

// A click on a lower label opens a mailto URL built from that field's value, while top labels and
// empty fields do nothing. The handler is removed before the comparison, so later tests do not use
// it.
void TestCardEditor::lowerLabelOpensItsField()
{
    Fixture f;
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv14", "bob@example.org"},
                              {"Kiv4", "ann@example.org"}});
    QVERIFY(f.open(ref));
    QTest::mouseClick(f.find("lblKiv4"), Qt::LeftButton);  // top labels do nothing
    QTest::mouseClick(f.find("lblKiv15"), Qt::LeftButton);  // an empty field does nothing
    QVERIFY(catcher.urls.isEmpty());
    QTest::mouseClick(f.find("lblKiv14"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("mailto:bob@example.org"))});
}

void TestCardEditor::memoMovesFullUsersToDone_data()
{
    QTest::addColumn<QString>("strength");
    QTest::addColumn<QString>("focus");
    QTest::newRow("full user") << "3" << "btnDone";
    QTest::newRow("read-only user") << "1" << "txtKiv13";
}

// Leaving the memo for Kiv13 sends a strength "3" user to btnDone; a strength "1" user stays on
// Kiv13, Done being disabled for them.
void TestCardEditor::memoMovesFullUsersToDone()
{
    QFETCH(QString, strength);
    QFETCH(QString, focus);
    Fixture f;
    f.session().userStrength = strength;
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}});
    QVERIFY(f.open(ref));
    f.click(f.find("txtMemo"));
    f.click(f.field(13));
    QCOMPARE(f.focus()->objectName(), focus);
}

// A read-only user sees the card but cannot save or replicate it, and no kivrefopen is set for
// anyone.
void TestCardEditor::readOnlyUserCannotSave()
{
    Fixture f;
    f.session().userStrength = QStringLiteral("1");
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv3", "look"}});
    QVERIFY(f.open(ref));
    QVERIFY(!f.find("btnDone")->isEnabled());
    QVERIFY(!f.find("btnReplicate")->isEnabled());
    QCOMPARE(f.field(3)->text(), QStringLiteral("look"));
    QCOMPARE(f.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblUsers WHERE kivrefopen <> 0")).toInt(), 0);
    QTest::mouseClick(f.find("btnExit"), Qt::LeftButton);
    QVERIFY(f.closed());
}

// The printer's whilePrinting callback runs during the print and checks that Done and X are
// hidden; they are shown again afterwards, and the printer records the printed ref.
void TestCardEditor::printAndReplicateWorkThroughThePrinterAndTheBoard()
{
    Fixture f;
    RecordingPrinter printer;
    QList<qint64> &printed = printer.printed;
    printer.whilePrinting = [&] { QVERIFY(!f.find("btnDone")->isVisible() && !f.find("btnExit")->isVisible()); };
    f.printer = &printer;
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}});
    QVERIFY(f.open(ref));
    QVERIFY(f.find("btnPrint")->isEnabled());
    QVERIFY(f.find("btnReplicate")->isEnabled());
    QTest::mouseClick(f.find("btnPrint"), Qt::LeftButton);
    QCOMPARE(printed, QList<qint64>{ref});
    QVERIFY(f.find("btnDone")->isVisible() && f.find("btnExit")->isVisible());
    QTest::mouseClick(f.find("btnExit"), Qt::LeftButton);
    QVERIFY(f.closed());

    // A new card has nothing to print or replicate yet.
    QVERIFY(f.openNew(1));
    QVERIFY(!f.find("btnPrint")->isEnabled());
    QVERIFY(!f.find("btnReplicate")->isEnabled());
}

// With time banding on, the new card overlaps the 11:30 to 12:30 booking. Yes to the question lets
// the write go ahead, and the over-long Kiv3 then fails it; the editor stays open with both parts
// shown, the text kept and still only one row.
void TestCardEditor::failedSaveKeepsTheEditorOpen()
{
    Fixture f;
    f.session().settings.timeBanding = true;
    f.session().settings.timeBandUnits = 1;
    f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv_End", "2030-06-12"}, {"Start_Time", "11:30:00"},
           {"End_Time", "12:30:00"}});
    QVERIFY(f.openNew(2));  // a new card at 12:00 overlaps the booking
    f.field(3)->setText(Thirty + "x");
    // Scripted answers are used in order by the questions asked.
    f.dialogs().answers = {DialogAnswer::Yes};
    QTest::mouseClick(f.find("btnDone"), Qt::LeftButton);

    // The question was answered Yes, then the over-long field failed the write.
    QCOMPARE(f.dialogs().messages.size(), 2);
    QCOMPARE(f.dialogs().messages.at(0).title, QStringLiteral("Earlier Bookings with later finishes"));
    QVERIFY(f.dialogs().messages.at(1).text.contains(QStringLiteral("KivTop Done")));
    QVERIFY(!f.closed());
    QVERIFY(f.find("frmKivTop")->isVisible());
    QVERIFY(f.find("frmKivBase")->isVisible());
    QCOMPARE(f.field(3)->text(), Thirty + "x");
    QCOMPARE(f.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 1);

    // An answer of No leaves it open too, with the focus on the start time.
    f.dialogs().clear();
    f.field(3)->setText(QStringLiteral("short"));
    // No stops the save before any write and puts the focus on the start time.
    f.dialogs().answers = {DialogAnswer::No};
    QTest::mouseClick(f.find("btnDone"), Qt::LeftButton);
    QCOMPARE(f.dialogs().titles(), QStringList{"Earlier Bookings with later finishes"});
    QVERIFY(f.find("frmKivTop")->isVisible());
    QCOMPARE(f.focus(), f.find("dtpStartTime"));
}

// A date the editor cannot read is shown as its stored text. Done then shows one message and
// writes nothing, so neither the date nor the Kiv4 change is saved until the user picks dates.
void TestCardEditor::storedDateThatCannotBeReadIsShownAndKept()
{
    Fixture f;
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "10000-01-01"}, {"Kiv_End", "10000-01-02"},
                              {"Kiv4", "Boiler"}});
    QVERIFY(f.open(ref));
    auto *start = f.find<QDateEdit>("dtpStartDate");
    auto *end = f.find<QDateEdit>("dtpEndDate");
    QCOMPARE(start->text(), QStringLiteral("10000-01-01"));
    QCOMPARE(end->text(), QStringLiteral("10000-01-02"));

    // A change elsewhere is not saved over the stored dates.
    f.field(4)->setText(QStringLiteral("Radiator"));
    QTest::mouseClick(f.find("btnDone"), Qt::LeftButton);
    QCOMPARE(f.dialogs().titles().size(), 1);
    QCOMPARE(f.dialogs().last().text,
             QStringLiteral("The Start Date of this KivCard is stored as \"10000-01-01\", which is not a date KivCards "
                            "can read.\r\nChoose a date for the Start Date; nothing has been saved."));
    QVERIFY(!f.closed());
    QCOMPARE(f.row(ref).value("Kiv_Start").toString(), QStringLiteral("10000-01-01"));
    QCOMPARE(f.row(ref).value("Kiv4").toString(), QStringLiteral("Boiler"));

    // Dates the user picks are saved.
    start->setDate(QDate(2031, 5, 6));
    end->setDate(QDate(2031, 5, 7));
    QTest::mouseClick(f.find("btnDone"), Qt::LeftButton);
    QVERIFY(f.closed());
    QCOMPARE(f.row(ref).value("Kiv_Start").toString(), QStringLiteral("2031-05-06"));
    QCOMPARE(f.row(ref).value("Kiv4").toString(), QStringLiteral("Radiator"));
}

// close() alone leaves the editor open; Escape takes the same path as X and writes nothing.
void TestCardEditor::escapeLeavesAsExitDoes()
{
    Fixture f;
    QVERIFY(f.openNew(1));
    // Closing the window by other means leaves it open ...
    f.editor->close();
    QVERIFY(!f.closed());
    QVERIFY(f.editor->isVisible());
    // ... but Escape is X: the editor closes and writes nothing.
    f.field(3)->setText(QStringLiteral("typed"));
    QTest::keyClick(f.field(3), Qt::Key_Escape);
    QVERIFY(f.closed());
    QCOMPARE(f.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards WHERE Kiv3 = 'typed'")).toInt(), 0);
}

void TestCardEditor::exitLeavesAFieldHoldingAnOverlongValue_data()
{
    QTest::addColumn<int>("field");
    QTest::newRow("top part") << 4;
    QTest::newRow("last top field") << 12;
    QTest::newRow("lower part") << 15;
}

// The length message must not trap the user: X always leaves, writes nothing
// and releases the card.
void TestCardEditor::exitLeavesAFieldHoldingAnOverlongValue()
{
    // Covers a top field, the last top field Kiv12 with its own focus rule, and a lower field.
    QFETCH(int, field);
    Fixture f;
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {QStringLiteral("Kiv%1").arg(field), "Boiler"}});
    QVERIFY(f.open(ref));
    QLineEdit *box = f.field(field);
    f.click(box);
    box->setText(Thirty + "x");
    QTest::mouseClick(f.find("btnExit"), Qt::LeftButton);
    QVERIFY(f.closed());
    QVERIFY(f.dialogs().messages.isEmpty());
    QCOMPARE(f.row(ref).value(QStringLiteral("Kiv%1").arg(field)).toString(), QStringLiteral("Boiler"));
    QCOMPARE(f.project.db().scalar(QStringLiteral("SELECT kivrefopen FROM tblUsers WHERE userId = 'tester'")).toInt(),
             0);
}

// Every label (design captions and typical aliases), the dates and times, and
// a full field of ordinary text show whole at the card's own sizes; fields
// open at their beginning.
void TestCardEditor::textShowsWholeInItsBoxes()
{
    // The aliases repeat through the fields by (n - 3) modulo 7, so Kiv3 and Kiv10 both read
    // "Customer".
    Fixture f;
    const QStringList aliases{"Customer", "Telephone", "Address", "Postcode", "Engineer", "Contact", "Reference"};
    for (int n = 3; n <= 20; ++n)
        f.project.db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = ?, Showme = 1 WHERE Kiv_Cardname = ?"),
                            {aliases.at((n - 3) % aliases.size()), QStringLiteral("lblKiv%1").arg(n)});
    const QString sample = QStringLiteral("Annual check of fire exits, B2");  // 30 characters, no wide letters
    QCOMPARE(sample.size(), 30);
    QVariantMap columns{{"Owning_Panel", 2}, {"Kiv_Start", "2030-09-28"}, {"Kiv_End", "2030-12-28"},
                        {"Start_Time", "23:58:00"}, {"End_Time", "23:59:00"}};
    for (int n = 3; n <= 20; ++n)
        columns.insert(QStringLiteral("Kiv%1").arg(n), sample);
    QVERIFY(f.open(f.add(columns)));
    CardEditor *editor = f.editor;

    const QList<QLabel *> labels = editor->findChildren<QLabel *>();
    // Twenty-six labels in all; each caption must fit its contents width and its height.
    QCOMPARE(labels.size(), 26);
    QStringList captions;
    for (const QLabel *label : labels) {
        captions << label->text();
        const QFontMetrics metrics(label->font());
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 qPrintable(label->objectName() + ": " + label->text()));
        QVERIFY2(metrics.tightBoundingRect(label->text()).height() <= label->height(), qPrintable(label->objectName()));
    }
    QVERIFY(captions.contains("Telephone") && captions.contains("StartTime") && captions.contains("Complete"));

    // A line edit leaves 2 pixels each side of its text, inside its frame.
    const int frame = editor->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    for (const char *name : {"dtpStartDate", "dtpEndDate", "dtpStartTime", "dtpEndTime"}) {
        auto *picker = f.find<QDateTimeEdit>(name);
        auto *text = picker->findChild<QLineEdit *>();
        QVERIFY(text && !text->text().isEmpty());
        // Four pixels are taken off the inner line edit's width for the two pixels it leaves on
        // each side.
        QVERIFY2(text->fontMetrics().horizontalAdvance(text->text()) <= text->width() - 4,
                 qPrintable(QString::fromLatin1(name) + ": " + text->text()));
    }
    for (int n = 3; n <= 20; ++n) {
        QLineEdit *box = f.field(n);
        QCOMPARE(box->text(), sample);
        // A field opens with its cursor at 0, so a full 30-character value shows from its
        // beginning.
        QCOMPARE(box->cursorPosition(), 0);
        QVERIFY2(box->fontMetrics().horizontalAdvance(sample) <= box->width() - 2 * frame - 4,
                 qPrintable(box->objectName()));
    }
    QVERIFY(editor->font().pointSizeF() >= 6.0);
}

// Another user changed the open card; the user chooses to see their version:
// the editor stays open showing it (what was typed here is gone) and a save
// from there goes through without a question.
void TestCardEditor::changedMeanwhileReloadsTheOtherVersion_data() { addBothBackendRows(); }

// Another connection changes Kiv3 while the card is open. Yes to "KivCard Changed" reloads the
// stored version, so Kiv4 goes back to its stored value and the lock is kept; the next save asks
// nothing and keeps the reloaded Kiv3 with the new Kiv5.
void TestCardEditor::changedMeanwhileReloadsTheOtherVersion()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Fixture f(backend);
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv3", "Boiler"}, {"Kiv4", "Mill Lane"}});
    QVERIFY(f.open(ref));
    {
        // Scoped so the second connection is closed before the editor saves.
        ProjectDatabase other(f.project.path());
        other.exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'Boiler and tank' WHERE Kiv_Ref = ?"), {ref});
    }
    f.field(4)->setText(QStringLiteral("Typed here"));
    f.dialogs().answers.push_back(DialogAnswer::Yes);
    QTest::mouseClick(f.find("btnDone"), Qt::LeftButton);

    QCOMPARE(f.dialogs().titles(), QStringList{QStringLiteral("KivCard Changed")});
    QVERIFY(!f.closed());
    QCOMPARE(f.field(3)->text(), QStringLiteral("Boiler and tank"));
    QCOMPARE(f.field(4)->text(), QStringLiteral("Mill Lane"));
    QCOMPARE(f.project.db().scalar(QStringLiteral("SELECT kivrefopen FROM tblUsers WHERE userId = 'tester'")).toInt(),
             ref);

    f.field(5)->setText(QStringLiteral("Checked"));
    QTest::mouseClick(f.find("btnDone"), Qt::LeftButton);
    QVERIFY(f.closed());
    QCOMPARE(f.dialogs().messages.size(), 1);
    QCOMPARE(f.row(ref).value("Kiv3").toString(), QStringLiteral("Boiler and tank"));
    QCOMPARE(f.row(ref).value("Kiv5").toString(), QStringLiteral("Checked"));
}

void TestCardEditor::cardAnotherUserHasOpenShowsWhyItCannotBeSaved_data() { addBothBackendRows(); }

// Alice, on her own connection, has the card open; the user looks at it.
// (On a server her lock lasts as long as her connection.)
void TestCardEditor::cardAnotherUserHasOpenShowsWhyItCannotBeSaved()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Fixture f(backend);
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv3", "Boiler"}});
    ProjectDatabase alice(f.project.path());
    CardLock::hold(alice, QStringLiteral("alice"), ref, QDate::currentDate());
    f.dialogs().answers.push_back(DialogAnswer::Cancel);
    QVERIFY(f.open(ref));

    QCOMPARE(f.dialogs().titles(), QStringList{QStringLiteral("KivCard Open")});
    auto *notice = f.find<QLabel>("lblViewOnly");
    QVERIFY(notice && notice->isVisible());
    // The notice begins with the user id that holds the lock.
    QCOMPARE(notice->text(), QStringLiteral("alice has this KivCard open: you may look at it but not save it."));
    QVERIFY(!notice->geometry().intersects(f.find("txtMemo")->geometry()));
    QVERIFY(!f.find("btnDone")->isEnabled());
    QVERIFY(!f.find<QTimer>("tmrLockRefresh")->isActive());
    QCOMPARE(f.field(3)->text(), QStringLiteral("Boiler"));
    QTest::mouseClick(f.find("btnExit"), Qt::LeftButton);
    QVERIFY(f.closed());
    QCOMPARE(f.project.db().scalar(QStringLiteral("SELECT kivrefopen FROM tblUsers WHERE userId = 'alice'")).toInt(),
             ref);
}

// The board still showed a card another user has deleted: the editor says so
// and does not open; the board is drawn again without it.
void TestCardEditor::deletedCardDoesNotOpen()
{
    Fixture f;
    const qint64 ref = f.add({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}});
    {
        ProjectDatabase other(f.project.path());
        other.exec(QStringLiteral("DELETE FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
    }
    QVERIFY(!f.open(ref));
    QCOMPARE(f.dialogs().messages.size(), 1);
    QCOMPARE(f.dialogs().last().text, QStringLiteral("This KivCard has been deleted by another user."));
    QVERIFY(f.calls.contains(QStringLiteral("refresh")));
    QVERIFY(f.calls.contains(QStringLiteral("focus board")));
    QVERIFY(!f.editor);
}

KIVCARDS_TEST_MAIN(TestCardEditor)
#include "tst_cardeditor.moc"
