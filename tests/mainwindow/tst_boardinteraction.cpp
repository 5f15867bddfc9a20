// The board as a person uses it in the running main window: a click opens a
// card, a double-click or toolbar button 5 creates one, a drag moves one, and
// each change shows on the board at once and survives a restart.
#include "support/testmain.h"
#include "mainwindow/mainwindow.h"

#include "board/boardcanvas.h"
#include "board/boardview.h"
#include "mainwindow/boardinteraction.h"
#include "mainwindow/boardwindow.h"
#include "support/testproject.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// Owns a test project and the main window opened on it. The constructor prepares the session, and
// start() builds the window, so any cards a test adds in between are already stored when the board
// first loads.
struct RunningBoard {
    TestProject project;
    std::unique_ptr<MainWindow> window;

    RunningBoard()
    {
        // The start-up reads the rights from the settings, as the sign-on leaves them.
        project.session().userStrength.clear();
        project.session().projectPath.clear();
        // Makes the project the tester's most recent one. start() passes an empty path and then
        // expects a loaded board, with the session's own path cleared just above.
        project.makeMostRecentForTester();
    }

    // Builds a new window on each call, so calling it again after window.reset() opens a second
    // window on the same project and settings. A failed QVERIFY here returns only from this
    // helper, but the test is still marked failed.
    void start()
    {
        window = std::make_unique<MainWindow>(project.context(), MainWindowOptions{testerSignsOn, {}});
        // A fixed size keeps the canvas, and so the card, panel and heading rectangles the tests
        // click, the same from run to run.
        window->resize(1280, 900);
        window->show();
        QVERIFY(window->start(QString()));
        QVERIFY(window->board().isLoaded());
    }

    BoardCanvas *canvas() const { return window->board().view()->canvas(); }

    // Searches the canvas's placed cards for one with the given button number. It returns nullptr
    // when none matches, which lets the tests check absence as well as presence, as after a drag.
    const PlacedCard *card(int button) const
    {
        for (const PlacedCard &card : canvas()->contents().cards) {
            if (card.button == button)
                return &card;
        }
        return nullptr;
    }

    // Asks the interaction for its open editor on every call rather than keeping one, so a test
    // can poll it after save() until it reports none.
    CardEditor *editor() const { return window->interaction().openEditor(); }

    // Needs an open editor, because editor() is used without a check. The line edit is found by
    // object name, and that name is printed if it is missing.
    void type(const QString &field, const QString &text) const
    {
        auto *edit = editor()->findChild<QLineEdit *>(field);
        QVERIFY2(edit, qPrintable(field));
        edit->setText(text);
    }
};

}  // namespace

class BoardInteractionTest : public QObject {
    Q_OBJECT
private slots:
    void clickOpensTheCardAndSaveShowsAtOnce();
    void doubleClickCreatesACardInThatPanel();
    void toolbarButtonFiveCreatesInPanelOne();
    void draggedCardStaysAfterARestart();
    void dragShowsTheUsersMoveIcon();
    void readOnlyUserCannotRenameAPanel();
    void eachLoadChoosesTheCardHeadingAfresh();
};

void BoardInteractionTest::clickOpensTheCardAndSaveShowsAtOnce()
{
    RunningBoard board;
    // addCard returns the row's Kiv_Ref, which the later query uses to read back exactly this row.
    const qint64 ref = board.project.addCard({{"Owning_Panel", 2}, {"Kiv3", "Fit kitchen"},
                                              {"Kiv_Start", QDate::currentDate().toString(Qt::ISODate)},
                                              {"Kiv_End", QDate::currentDate().toString(Qt::ISODate)}});
    board.start();
    // The only card in panel 2 is expected on button 201. The other tests follow the same pattern,
    // panel times one hundred plus one: 301, 101 and 401.
    QVERIFY(board.card(201));

    const QPoint centre = board.canvas()->cardRect(201).center();
    QTest::mousePress(board.canvas(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(board.canvas(), Qt::LeftButton, {}, centre);
    QVERIFY(board.editor());
    // While the editor is open the card it edits is hidden on the canvas. Once it has saved,
    // hiddenCard() drops back to 0.
    QCOMPARE(board.canvas()->hiddenCard(), 201);
    QCOMPARE(board.editor()->findChild<QLineEdit *>(QStringLiteral("txtKiv3"))->text(), QStringLiteral("Fit kitchen"));

    // The quotes and the percent sign must come back unchanged, both from the database row and in
    // the board's caption.
    board.type(QStringLiteral("txtKiv3"), QStringLiteral("Fit \"new\" kitchen 100%"));
    board.editor()->save();
    // QTRY_VERIFY polls while processing events, so the editor is allowed to close after save()
    // returns rather than at once.
    QTRY_VERIFY(!board.editor());

    QCOMPARE(board.project.db().scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString(),
             QStringLiteral("Fit \"new\" kitchen 100%"));
    QCOMPARE(board.card(201)->caption, QStringLiteral("Fit \"new\" kitchen 100%"));
    QCOMPARE(board.canvas()->hiddenCard(), 0);
}

void BoardInteractionTest::doubleClickCreatesACardInThatPanel()
{
    RunningBoard board;
    board.start();
    // The board must start empty, so the card found later on button 301 can only be the one
    // created here.
    QVERIFY(board.canvas()->contents().cards.isEmpty());

    const QPoint inPanel3 = board.canvas()->panelRect(3).center();
    QTest::mouseDClick(board.canvas(), Qt::LeftButton, {}, inPanel3);
    QVERIFY(board.editor());
    // The non-ASCII letter must survive the round trip to the database and back into the caption.
    board.type(QStringLiteral("txtKiv3"), QStringLiteral("Survey ü"));
    board.editor()->save();
    QTRY_VERIFY(!board.editor());

    const auto row = board.project.db().first(QStringLiteral("SELECT Owning_Panel, Kiv3, Kiv_Start FROM tblKivCards"));
    QVERIFY(row);
    QCOMPARE(row->value(0).toInt(), 3);
    QCOMPARE(row->value(1).toString(), QStringLiteral("Survey ü"));
    // The new card's start date is today's date, stored as ISO text.
    QCOMPARE(row->value(2).toString(), QDate::currentDate().toString(Qt::ISODate));
    QVERIFY(board.card(301));
    QCOMPARE(board.card(301)->caption, QStringLiteral("Survey ü"));
}

void BoardInteractionTest::toolbarButtonFiveCreatesInPanelOne()
{
    RunningBoard board;
    board.start();
    QAction *newCard = board.window->action(QStringLiteral("tbrMainButton5"));
    QVERIFY(newCard->isEnabled());
    newCard->trigger();
    QVERIFY(board.editor());
    board.type(QStringLiteral("txtKiv3"), QStringLiteral("From the toolbar"));
    board.editor()->save();
    QTRY_VERIFY(!board.editor());
    // The toolbar has no position to point at, so its new card goes to panel 1 and, as the first
    // card there, takes button 101.
    QCOMPARE(board.project.db().scalar(QStringLiteral("SELECT Owning_Panel FROM tblKivCards")).toInt(), 1);
    QVERIFY(board.card(101));
}

void BoardInteractionTest::draggedCardStaysAfterARestart()
{
    RunningBoard board;
    const qint64 ref = board.project.addCard({{"Owning_Panel", 1}, {"Kiv3", "Move me"},
                                              {"Kiv_Start", QDate::currentDate().toString(Qt::ISODate)},
                                              {"Kiv_End", QDate::currentDate().toString(Qt::ISODate)}});
    board.start();
    QVERIFY(board.card(101));

    // Emitting the view's signal directly exercises the handler without a real mouse drag. The
    // arguments are button 101, panel 4 and 2000.
    emit board.window->board().view()->cardDragged(101, 4, 2000);

    QCOMPARE(board.project.db().scalar(QStringLiteral("SELECT Owning_Panel FROM tblKivCards WHERE Kiv_Ref = ?"), {ref})
                 .toInt(),
             4);
    QVERIFY(board.card(401));
    // The card's old button must be gone, so the move leaves no copy behind in panel 1.
    QVERIFY(!board.card(101));

    // A restart on the same project and settings shows the card where it was dropped.
    board.window.reset();
    board.project.db().replace();
    board.start();
    QVERIFY(board.card(401));
    // The same Kiv_Ref after the restart shows it is the same row that was moved, not a new card.
    QCOMPARE(board.card(401)->ref, qint64(ref));
}

void BoardInteractionTest::dragShowsTheUsersMoveIcon()
{
    RunningBoard board;
    board.project.addCard({{"Owning_Panel", 2}, {"Kiv3", "Drag me"},
                           {"Kiv_Start", QDate::currentDate().toString(Qt::ISODate)},
                           {"Kiv_End", QDate::currentDate().toString(Qt::ISODate)}});
    const QString icon = board.project.filePath(QStringLiteral("hand.ico"));
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The ICO writer may be missing, so PNG data saved under the same name serves as the fallback.
    QVERIFY(picture.save(icon, "ICO") || picture.save(icon, "PNG"));
    board.project.settings().setUser(QStringLiteral("tester"), QStringLiteral("moveicon"), icon);
    board.start();
    BoardCanvas *canvas = board.canvas();
    const QPoint centre = canvas->cardRect(201).center();

    // The right button drags (buttons not swapped): the pointer is the icon.
    QTest::mousePress(canvas, Qt::RightButton, {}, centre);
    QVERIFY(canvas->isDragging());
    QCOMPARE(canvas->cursor().shape(), Qt::BitmapCursor);
    QVERIFY(!canvas->cursor().pixmap().isNull());
    QTest::mouseRelease(canvas, Qt::RightButton, {}, centre);
    QVERIFY(!canvas->isDragging());

    // Without the file the card's outline is dragged.
    QVERIFY(QFile::remove(icon));
    // The file is removed after start() and the drag falls back to the outline. The icon file is
    // therefore looked up again on each drag press, not loaded once at start.
    QTest::mousePress(canvas, Qt::RightButton, {}, centre);
    QVERIFY(canvas->isDragging());
    QCOMPARE(canvas->cursor().shape(), Qt::DragMoveCursor);
    QVERIFY(canvas->dragIcon().isNull());
    QTest::mouseRelease(canvas, Qt::RightButton, {}, centre);
}

void BoardInteractionTest::readOnlyUserCannotRenameAPanel()
{
    RunningBoard board;
    board.project.settings().setUser(QStringLiteral("tester"), QStringLiteral("Strength"), QStringLiteral("1"));
    board.start();
    // Clears the messages from start-up, so the count below holds only the refusal caused by the
    // click.
    board.project.dialogs.clear();
    QTest::mouseClick(board.canvas(), Qt::LeftButton, {}, board.canvas()->headingRect(2).center());
    QCOMPARE(board.project.dialogs.messages.size(), 1);
    // The refusal must leave the heading unchanged, both on the canvas and in tblPanel.
    QCOMPARE(board.canvas()->heading(2), QStringLiteral("Panel 2"));
    QCOMPARE(board.project.db().scalar(QStringLiteral("SELECT Display_name FROM tblPanel WHERE Panel = 2")).toString(),
             QStringLiteral("Panel 2"));
}

void BoardInteractionTest::eachLoadChoosesTheCardHeadingAfresh()
{
    // A heading column left from the project opened before must not stick.
    RunningBoard board;
    // Kiv9 is written into the session before the load, yet the caption comes from Kiv3. The load
    // therefore chooses the heading column itself instead of reusing this value.
    board.project.session().settings.cardDispField = QStringLiteral("Kiv9");
    board.project.addCard({{"Owning_Panel", 1}, {"Kiv3", "Shown"}, {"Kiv9", "Stale"},
                           {"Kiv_Start", QDate::currentDate().toString(Qt::ISODate)}});
    board.start();
    QVERIFY(board.card(101));
    QCOMPARE(board.card(101)->caption, QStringLiteral("Shown"));
}

KIVCARDS_TEST_MAIN(BoardInteractionTest)
#include "tst_boardinteraction.moc"
