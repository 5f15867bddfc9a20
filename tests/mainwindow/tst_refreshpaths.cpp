// The main window as a user on a shared project meets it: a new board is
// drawn before anything is said about it, and the timed refresh that a menu,
// a dialog or a card stops always comes back.
#include "support/testmain.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/refreshcontrol.h"

#include "board/boardcanvas.h"
#include "board/boardview.h"
#include "mainwindow/boardwindow.h"
#include "mainwindow/datenavigation.h"
#include "support/testproject.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include <memory>

namespace {

// A started main window on a project with dates in use.
struct Window {
    TestProject project;
    ScriptedDialogs dialogs;
    AppContext context{project.settings(), dialogs};
    std::unique_ptr<MainWindow> window;

    explicit Window(const QDate &today = QDate::currentDate())
    {
        project.db().exec(QStringLiteral("UPDATE tblOrg SET Use_Date = 1, Warn_NoCards = 1 WHERE Org_Id = 1"));
        // The tester refreshes every 20 seconds.
        project.db().exec(QStringLiteral("INSERT INTO tblOrg (System_name, Owner, Time_banding_units) VALUES (?, ?, ?)"),
                          {QStringLiteral("zzzzzztester"), QStringLiteral("tester"), 20000});
        project.addCard({{QStringLiteral("Owning_Panel"), 1}, {QStringLiteral("Kiv_Start"), today.toString(Qt::ISODate)},
                         {QStringLiteral("Kiv_End"), today.toString(Qt::ISODate)}, {QStringLiteral("Kiv3"), QStringLiteral("Today")}});
        project.db().close();
        project.makeMostRecentForTester();
        window = std::make_unique<MainWindow>(context, MainWindowOptions{testerSignsOn, {}});
    }

    BoardCanvas *canvas() const { return window->board().view() ? window->board().view()->canvas() : nullptr; }
    template <typename T>
    T *find(const char *name) const { return window->findChild<T *>(QLatin1String(name)); }
};

}  // namespace

class TestRefreshPaths : public QObject {
    Q_OBJECT
private slots:
    void messagesStandOverTheNewBoard();
    void menuClosedWithoutACommandResumes_data();
    void menuClosedWithoutACommandResumes();
    void boardTakingTheFocusBackResumes();
};

// Stepping to a day without cards: "There are No KivCards for this date"
// shows over the new, empty board with the new date in its title, not over
// yesterday's cards.
void TestRefreshPaths::messagesStandOverTheNewBoard()
{
    const QDate today = QDate::currentDate();
    Window w(today);
    QVERIFY(w.window->start(QString()));
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QVERIFY(w.canvas());
    QCOMPARE(w.canvas()->contents().cards.size(), 1);

    QStringList seen;
    w.dialogs.whileShown = [&](const RecordedMessage &message) {
        seen << QStringLiteral("%1|%2|%3")
                    .arg(message.text)
                    .arg(w.canvas()->contents().cards.size())
                    .arg(w.canvas()->title());
    };
    w.dialogs.messages.clear();
    w.find<QAbstractButton>("cmdUp")->click();
    QCOMPARE(w.find<QDateEdit>("DTPicker1")->date(), today.addDays(1));
    QCOMPARE(seen.size(), 1);
    const QStringList parts = seen.first().split(QLatin1Char('|'));
    QCOMPARE(parts.at(0), QStringLiteral("There are No KivCards for this date"));
    QCOMPARE(parts.at(1), QStringLiteral("0"));
    QCOMPARE(parts.at(2), boardTitle(w.context.session.settings, w.context.document, today.addDays(1)));
}

void TestRefreshPaths::menuClosedWithoutACommandResumes_data()
{
    QTest::addColumn<QString>("menu");
    for (const char *name : {"mnuFileTop", "mnuEdit", "mnuReports", "mnuSettings", "mnuHelp"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A menu opened and left with Escape: the refresh it stopped comes back.
void TestRefreshPaths::menuClosedWithoutACommandResumes()
{
    QFETCH(QString, menu);
    Window w;
    QVERIFY(w.window->start(QString()));
    w.window->show();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    const BoardDocument &document = w.context.document;
    QCOMPARE(document.options.refreshInterval, 20000);
    QVERIFY(!w.window->refreshControl().isPaused());

    auto *opened = w.window->findChild<QMenu *>(menu);
    QVERIFY(opened);
    opened->popup(w.window->mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(opened->isVisible());
    QVERIFY(w.window->refreshControl().isPaused());
    QCOMPARE(w.find<QAbstractButton>("cmdRefresh")->text(), QStringLiteral("Refresh Off"));

    QTest::keyClick(opened, Qt::Key_Escape);
    QTRY_VERIFY(!opened->isVisible());
    QTRY_VERIFY(!w.window->refreshControl().isPaused());
    QCOMPARE(w.find<QAbstractButton>("cmdRefresh")->text(), QStringLiteral("Refresh On"));
}

// Whatever stopped the refresh, a click on the board brings it back.
void TestRefreshPaths::boardTakingTheFocusBackResumes()
{
    Window w;
    QVERIFY(w.window->start(QString()));
    w.window->show();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    const BoardDocument &document = w.context.document;
    BoardCanvas *canvas = w.canvas();
    QVERIFY(canvas);

    for (int round = 0; round < 2; ++round) {  // the second time the board has the focus already
        w.window->pauseUntilBack();
        QVERIFY(w.window->refreshControl().isPaused());
        const QPoint empty = canvas->panelRect(3).center();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, empty);
        QVERIFY(!w.window->refreshControl().isPaused());
        QVERIFY(w.window->board().view()->focusSink()->hasFocus());
    }
}

KIVCARDS_TEST_MAIN(TestRefreshPaths)
#include "tst_refreshpaths.moc"
