/*
 * Drives the real main window through a Harness that holds a test project and a MainWindow that
 * has not started yet, and checks its menus, toolbar, bar layout, the ways a project is opened,
 * the pausing of the timed refresh, and the refusals given to read-only users. Every message and
 * file request goes to project.dialogs: a test pushes paths into dialogs.files for open requests
 * to return, then reads messages and fileRequests afterwards. Most tests call start(QString())
 * first, which opens the project that settings slot A names. The BarLayout tests are arithmetic on
 * forWidth alone, with no window.
 */
#include "support/testmain.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/refreshcontrol.h"

#include "board/boardcanvas.h"
#include "board/boardview.h"
#include "editor/fastcreatebar.h"
#include "mainwindow/boardwindow.h"
#include "store/schema.h"
#include "support/testproject.h"
#include "store/fulltextindex.h"
#include "store/indexbuildjob.h"
#include "store/schemaupgrade.h"
#include "store/schemaversion.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// A project, the settings naming it as the most recent, and a main window
// that has not started yet.
struct Harness {
    // Declared before the window so that it is destroyed after it, since the window is built on
    // project.context().
    TestProject project;
    std::unique_ptr<MainWindow> window;

    Harness()
    {
        // Path and strength are cleared so that start() has to fill them from the settings and the
        // sign-on; startsOnTheMostRecentProject checks that they come back as the project's path
        // and "3".
        project.session().projectPath.clear();
        project.session().userStrength.clear();
        project.makeMostRecentForTester();
        // testerSignsOn is the sign-on step that start() runs; the second member of the options is
        // left empty.
        window = std::make_unique<MainWindow>(project.context(), MainWindowOptions{testerSignsOn, {}});
    }

    // Finds any descendant of the window by its objectName, or returns null.
    template <typename T>
    T *find(const QString &name) const { return window->findChild<T *>(name); }
    QAction *action(const QString &name) const { return window->action(name); }
    // Empty when the window has no central widget, such as before start().
    QString centralName() const { return window->centralWidget() ? window->centralWidget()->objectName() : QString(); }
};

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare equal.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a line of plain text, so the file is not a project; a failed open is silent and the path
// is returned either way.
QString writeTextFile(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("not a project\n");
    return path;
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void menuItems_data();
    void menuItems();
    void toolbarAndBar();
    void barLayout_data();
    void barLayout();
    void valueBoxStaysBesideTheCaption();
    void windowSizes_data();
    void windowSizes();

    void startsOnTheMostRecentProject();
    void olderProjectIsUpgradedAndIndexedAfterTheBoardShows();
    void missingProjectThenOpenDialog_data();
    void missingProjectThenOpenDialog();
    void unusableProjectOffersAnotherOne();
    void recentEntryOpensItsProject();

    void closingRefusedWhileTheBoardIsBusy();
    void menusSuspendTheRefresh();
    void editMenuWarnsReadOnlyUsers_data();
    void editMenuWarnsReadOnlyUsers();
    void readOnlyUserCannotDeleteFromMenuOrToolbar();
    void failedRefreshIsReportedAndReleasesTheBoard();
    void passwordCommandOpensTheChangeDialog();
    void projectSettingsCommandSavesAndReloadsTheBoard();
    void reanalysedBoardLeadsBackToTheNormalBoard();
    void anotherUsersSettingsReachTheBoardAtItsRefresh();
};

// One row per menu entry: its objectName, its caption with '&' marking the access key, and whether
// it is enabled before start().
void TestMainWindow::menuItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");

    const struct {
        const char *name;
        const char *caption;
        bool enabled;
    } items[] = {
        {"mnuFileTop", "&File", true},
        {"mnuNew", "&New", true},
        {"mnuOpen", "&Open", true},
        {"mnuAs", "Save &As", true},
        {"mnuExit", "E&xit", true},
        {"mnuEdit", "&Edit", true},
        {"mnuFandR", "Find and &Replace", true},
        {"mnuTransfer", "Transfer &KivCards", true},
        {"mnuImport", "&Import KivCards...", true},
        {"mnuDelete", "De&lete", true},
        {"mnuCompact", "Comp&act", true},
        {"mnuPrint", "&Print", true},
        {"mnuReports", "&Reports", true},
        {"mnuReportsT", "KivCards for the Day", true},
        {"mnuReportsZ", "Listing for the Day", true},
        {"mnuRptBuilder", "Report Builder", true},
        {"mnuPass", "Pass&word", true},
        {"mnuSettings", "Settin&gs", true},
        {"mnuSettingsProj", "Project Settings", true},
        {"mnuPerView", "Period View", false},
        {"qryByWeek", "View by Week", true},
        {"qryByMonth", "View by Month", true},
        {"qryByQuarter", "View by Quarter", true},
        {"qryByYear", "View by Year", true},
        {"qryClear", "Clear View", true},
        {"mnuDateDisp", "Date View", false},
        {"qryEqual", "Date Only", true},
        {"qryEqandLess", "Date and Prior", true},
        {"qryEqandGrtr", "Date and Future", true},
        {"qryLess", "Prior Only", true},
        {"qryGrtr", "Future Only", true},
        {"mnuNormalBoard", "Back to the Normal Board", false},
        {"mnuSFont", "Use Small Fonts", true},
        {"mnuBlock", "Block Time", true},
        {"mnuCount", "Count Cards", true},
        {"mnuBtnSwap", "Swap Drag + Open Buttons", true},
        {"mnuSettingsIcon", "Choose Move Icon", true},
        {"mnuRefresh", "Refresh Interval", true},
        {"mnuReminder", "Remind me", true},
        {"mnuPnlOne", "Ignore Panel 1", true},
        {"mnuDedDate", "Deduce Date", true},
        {"mnuShowQTime", "Show Queue Time", true},
        {"mnuHelp", "&Help", true},
        {"mnuHelpT", "KivCards Help", true},
        {"mnuHelpZ", nullptr, true},
        {"mnuHelpA", "About", true},
    };
    // A null caption becomes an empty string, which menuItems takes as "do not check the text";
    // only mnuHelpZ has one.
    for (const auto &item : items)
        QTest::newRow(item.name) << QString::fromLatin1(item.name)
                                 << (item.caption ? QString::fromLatin1(item.caption) : QString()) << item.enabled;
}

void TestMainWindow::menuItems()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    Harness harness;
    // window->action must know the name, and that action must be a QAction child of that name or
    // belong to a QMenu of that name, so top-level menus pass through their QMenu object.
    QAction *item = harness.action(name);
    QVERIFY2(item, qPrintable(name));
    QVERIFY(harness.window->findChildren<QAction *>(name).contains(item)
            || harness.find<QMenu>(name) != nullptr);
    if (!caption.isEmpty())
        QCOMPARE(item->text(), caption);
    QCOMPARE(item->isEnabled(), enabled);
}

void TestMainWindow::toolbarAndBar()
{
    // Runs on a window that has not started, so it checks what exists before any project loads.
    Harness harness;
    QToolBar *toolbar = harness.find<QToolBar>(QStringLiteral("tbrMain0"));
    QVERIFY(toolbar);
    // The buttons whose commands have standard shortcuts name them.
    const QStringList tips{QStringLiteral("Create a New Project (Ctrl+N)"), QStringLiteral("Open an Existing Project (Ctrl+O)"),
                           QStringLiteral("Save Project As (Ctrl+Shift+S)"), QStringLiteral("Screen Print"),
                           QStringLiteral("New KivCard"),          QStringLiteral("Find Cards (Ctrl+F)"),
                           QStringLiteral("Re Analyse the KivCards"), QStringLiteral("Remove Old KivCards"),
                           QStringLiteral("Compact the Database")};
    const QList<QAction *> buttons = toolbar->actions();
    // Exactly nine buttons, named tbrMainButton1 to tbrMainButton9 in order; the tip list is in
    // that same order.
    QCOMPARE(buttons.size(), 9);
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(buttons.at(i)->objectName(), QStringLiteral("tbrMainButton%1").arg(i + 1));
        QCOMPARE(buttons.at(i)->toolTip(), tips.at(i));
        QVERIFY(!buttons.at(i)->icon().isNull());
        // Every button's command is in place.
        QVERIFY(buttons.at(i)->isEnabled());
    }

    // The four recent-project entries exist from the start but stay hidden until there is a
    // project to show in them.
    for (int i = 0; i < 4; ++i) {
        QAction *entry = harness.action(QStringLiteral("mnuFileMRU%1").arg(i));
        QVERIFY(entry);
        QVERIFY(!entry->isVisible());
    }

    QCOMPARE(harness.find<QComboBox>(QStringLiteral("cboAutoField"))->toolTip(), QStringLiteral("Fast Card Find "));
    QCOMPARE(harness.find<QComboBox>(QStringLiteral("cboAutoComp"))->toolTip(), QStringLiteral("Fast Card Create "));
    QVERIFY(!harness.find<QLineEdit>(QStringLiteral("txtOper"))->isEnabled());
    auto *refresh = harness.find<QPushButton>(QStringLiteral("cmdRefresh"));
    QCOMPARE(refresh->text(), QStringLiteral("Refresh Off"));
    QCOMPARE(refresh->toolTip(), QStringLiteral("Refresh - for Multi User Systems"));
    QCOMPARE(harness.find<QPushButton>(QStringLiteral("cmdDown"))->text(), QStringLiteral("-"));
    QCOMPARE(harness.find<QPushButton>(QStringLiteral("cmdUp"))->text(), QStringLiteral("+"));
    QVERIFY(harness.find<QDateEdit>(QStringLiteral("DTPicker1")));
    QVERIFY(harness.find<QTimer>(QStringLiteral("tmrRefresh")));
    QVERIFY(harness.find<QToolBar>(QStringLiteral("coolKivBar")));
    // The fast-create boxes are filled by a board load: until then they cannot be used.
    for (const char *name : {"cboAutoField", "cboAutoComp"})
        QVERIFY2(!harness.find<QWidget>(QString::fromLatin1(name))->isEnabled(), name);
    // Unlike the two fast-create boxes, the refresh button, the step buttons and the date picker
    // can be used before any board loads.
    for (const char *name : {"cmdRefresh", "cmdDown", "DTPicker1", "cmdUp"})
        QVERIFY2(harness.find<QWidget>(QString::fromLatin1(name))->isEnabled(), name);

    // The bar's controls sit where the layout rule puts them.
    harness.window->resize(1200, 700);
    auto *picker = harness.find<QDateEdit>(QStringLiteral("DTPicker1"));
    auto *up = harness.find<QPushButton>(QStringLiteral("cmdUp"));
    auto *down = harness.find<QPushButton>(QStringLiteral("cmdDown"));
    // The + button starts right where the picker ends, and the - button ends right where it
    // starts, so the three sit edge to edge with no gap.
    QCOMPARE(up->x(), picker->x() + picker->width());
    QCOMPARE(down->x() + down->width(), picker->x());
    QVERIFY(picker->x() + picker->width() < harness.window->width());
}

// forWidth takes widths in units far larger than pixels: the row names pair 12000 with 800 pixels
// and 28800 with 1920, which is 15 units to a pixel. In every row the picker starts 2000 before
// the width (16000 gives 14000) and the refresh button starts 3500 before it (16000 gives 12500).
void TestMainWindow::barLayout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QRect>("picker");
    QTest::addColumn<QRect>("refresh");
    QTest::addColumn<QRect>("autoComp");
    QTest::addColumn<QRect>("oper");
    QTest::newRow("wide window") << 16000 << QRect(14000, 50, 1200, 300) << QRect(12500, 50, 1035, 300)
                                 << QRect(4400, 30, 1200, BarLayout::ComboHeight) << QRect(6500, 70, 3000, 250);
    QTest::newRow("exactly 14000") << 14000 << QRect(12000, 50, 1200, 300) << QRect(10500, 50, 1035, 300)
                                   << QRect(4400, 30, 1200, BarLayout::ComboHeight) << QRect(5700, 70, 3000, 250);
    // 800 pixels: the caption narrows to the room between the value box and
    // the refresh button; the value box stays where it was.
    QTest::newRow("800 pixels") << 12000 << QRect(10000, 50, 1200, 300) << QRect(8500, 50, 1035, 300)
                                << QRect(4400, 30, 1200, BarLayout::ComboHeight) << QRect(5700, 70, 2700, 250);
    QTest::newRow("1920 pixels") << 28800 << QRect(26800, 50, 1200, 300) << QRect(25300, 50, 1035, 300)
                                 << QRect(4400, 30, 1200, BarLayout::ComboHeight) << QRect(12900, 70, 3000, 250);
}

void TestMainWindow::barLayout()
{
    QFETCH(int, width);
    QFETCH(QRect, picker);
    QFETCH(QRect, refresh);
    QFETCH(QRect, autoComp);
    QFETCH(QRect, oper);
    // A layout is worked out for the width alone; no widget is made.
    const BarLayout bar = BarLayout::forWidth(width);
    QCOMPARE(bar.picker, picker);
    // The - button is 300 wide and ends where the picker starts, and the + button starts 1200
    // further on, at the picker's right edge; the field box stays at 3250 at every width.
    QCOMPARE(bar.down, QRect(picker.left() - 300, 50, 300, 300));
    QCOMPARE(bar.up, QRect(picker.left() + 1200, 50, 300, 300));
    QCOMPARE(bar.refresh, refresh);
    QCOMPARE(bar.autoComp, autoComp);
    QCOMPARE(bar.autoField, QRect(3250, 30, 1100, BarLayout::ComboHeight));
    QCOMPARE(bar.oper, oper);
    // Every pair of the seven boxes is checked for overlap, and i and j in the message are their
    // places in this list.
    const QList<QRect> boxes{bar.picker, bar.down, bar.up, bar.refresh, bar.autoComp, bar.autoField, bar.oper};
    for (int i = 0; i < boxes.size(); ++i) {
        for (int j = i + 1; j < boxes.size(); ++j)
            QVERIFY2(!boxes.at(i).intersects(boxes.at(j)), qPrintable(QStringLiteral("boxes %1 and %2").arg(i).arg(j)));
    }
}

void TestMainWindow::valueBoxStaysBesideTheCaption()
{
    // Every width from the narrowest with room for a caption to a wide
    // screen: the fast-create boxes, the caption and the refresh button stay
    // in that order, apart.
    for (const int toolbarLeft : {0, 120}) {
        // Starts 9400 past the toolbar's left edge, the narrowest width tested, and steps by 15,
        // one pixel at the rate of the data rows, up to 40000, which is about 2040 widths for each
        // toolbar position.
        for (int width = toolbarLeft + 9400; width <= 40000; width += 15) {
            const BarLayout bar = BarLayout::forWidth(width, toolbarLeft);
            const QString where = QStringLiteral("width %1, toolbar at %2").arg(width).arg(toolbarLeft);
            QVERIFY2(bar.oper.width() > 0, qPrintable(where));
            // QRect::right() is left plus width minus one, so right() < left() lets two boxes
            // touch without overlapping.
            QVERIFY2(bar.autoField.right() < bar.autoComp.left(), qPrintable(where));
            QVERIFY2(bar.autoComp.right() < bar.oper.left(), qPrintable(where));
            QVERIFY2(bar.oper.right() < bar.refresh.left(), qPrintable(where));
            // The value box keeps its place at 4400 past the toolbar's left edge at every width;
            // only the caption gives way.
            QCOMPARE(bar.autoComp.left(), toolbarLeft + 4400);
        }
    }
}

void TestMainWindow::windowSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1600x1000") << QSize(1600, 1000);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void TestMainWindow::windowSizes()
{
    QFETCH(QSize, size);
    Harness harness;
    // Started and shown before the resize, so the checks see a laid-out window at the requested
    // size.
    QVERIFY(harness.window->start(QString()));
    harness.window->show();
    harness.window->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(harness.window.get()));
    QCOMPARE(harness.window->size(), size);

    // The bar: the value box beside the caption, on its left, apart from it.
    auto *field = harness.find<QComboBox>(QStringLiteral("cboAutoField"));
    auto *value = harness.find<QComboBox>(QStringLiteral("cboAutoComp"));
    auto *oper = harness.find<QLineEdit>(QStringLiteral("txtOper"));
    auto *refresh = harness.find<QPushButton>(QStringLiteral("cmdRefresh"));
    QVERIFY(field->geometry().right() < value->geometry().left());
    QVERIFY2(value->geometry().right() < oper->geometry().left(),
             qPrintable(QStringLiteral("value box ends at %1, caption starts at %2")
                            .arg(value->geometry().right()).arg(oper->geometry().left())));
    QVERIFY(oper->geometry().right() < refresh->geometry().left());
    // The caption's text must fit its box in the box's own font at every window size.
    QVERIFY(QFontMetrics(oper->font()).horizontalAdvance(oper->text()) <= oper->width());

    // The board's title: inside the view, over the panels, no wider than its room.
    BoardView *view = harness.window->board().view();
    QVERIFY(view);
    const BoardCanvas *canvas = view->canvas();
    const BoardTitle &title = canvas->titleShown();
    QVERIFY(!title.text.isEmpty());
    // The canvas sits inside the view at pos(), so -pos() is the canvas point at the view's
    // top-left; with the viewport's size it is the part of the canvas that can be seen. A canvas
    // at (-200, 0) gives a seen area that starts at x 200.
    const QRect seen(-canvas->pos(), view->viewport()->size());
    QVERIFY2(seen.contains(title.rect.united(title.shadowRect)),
             qPrintable(QStringLiteral("title %1..%2, view %3..%4")
                            .arg(title.rect.left()).arg(title.shadowRect.right()).arg(seen.left()).arg(seen.right())));
    const int panels = harness.window->highestPanel();
    // The panels run from panel 1 to the highest panel, each end clipped to the seen area, so the
    // title is compared with the panels the user can see.
    const int panelsLeft = std::max(canvas->panelRect(1).left(), seen.left());
    const int panelsRight = std::min(canvas->panelRect(panels).right(), seen.right());
    // Sums of left and right are twice the centre, so comparing them avoids halving; a difference
    // of 2 allows the centres to be one pixel apart. A title at 100..300 gives 400, panels at
    // 0..398 give 398, and it passes.
    QVERIFY2(qAbs((title.rect.left() + title.rect.right()) - (panelsLeft + panelsRight)) <= 2,
             qPrintable(QStringLiteral("title %1..%2 over panels %3..%4")
                            .arg(title.rect.left()).arg(title.rect.right()).arg(panelsLeft).arg(panelsRight)));
    QVERIFY(QFontMetrics(title.font).horizontalAdvance(title.text) <= title.rect.width());
}

void TestMainWindow::startsOnTheMostRecentProject()
{
    Harness harness;
    QVERIFY(harness.window->start(QString()));

    // After start the central widget is the board, named frmMain.
    QCOMPARE(harness.centralName(), QStringLiteral("frmMain"));
    QVERIFY(harness.window->board().isLoaded());
    QCOMPARE(harness.project.session().projectPath, harness.project.path());
    // The sign-on gives the tester strength "3" and one row in tblUsers, not one per start.
    QCOMPARE(harness.project.session().userStrength, QStringLiteral("3"));
    QCOMPARE(harness.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblUsers WHERE userId = 'tester'")).toInt(),
             1);
    QCOMPARE(harness.find<QDateEdit>(QStringLiteral("DTPicker1"))->date(), QDate::currentDate());
    QCOMPARE(harness.find<QLineEdit>(QStringLiteral("txtOper"))->text(), QStringLiteral("No Date Selection"));
    QVERIFY(harness.find<QPushButton>(QStringLiteral("cmdRefresh"))->toolTip().contains(QStringLiteral("KivCards Displayed")));
    QVERIFY2(harness.project.dialogs.messages.isEmpty(), qPrintable(harness.project.dialogs.titles().join(',')));
    // The board load fills the fast-create field box and chooses its first field.
    auto *fields = harness.find<QComboBox>(QStringLiteral("cboAutoField"));
    QVERIFY(fields->isEnabled());
    // The board load fills the field box with 18 entries and picks Kiv3; fastCreate().field()
    // gives it with its table name in front.
    QCOMPARE(fields->count(), 18);
    QCOMPARE(fields->currentText(), QStringLiteral("Kiv3"));
    QCOMPARE(harness.window->fastCreate().field(), QStringLiteral("tblKivCards.Kiv3"));

    QAction *first = harness.action(QStringLiteral("mnuFileMRU0"));
    QVERIFY(first->isVisible());
    // The first recent entry is "&1 " followed by the path; the second stays hidden because only
    // one project is known.
    QCOMPARE(first->text(), QStringLiteral("&1 ") + harness.project.path());
    QVERIFY(!harness.action(QStringLiteral("mnuFileMRU1"))->isVisible());
}

void TestMainWindow::olderProjectIsUpgradedAndIndexedAfterTheBoardShows()
{
    Harness harness;
    TestProject &project = harness.project;
    project.addCard({{"Owning_Panel", 1}, {"Kiv_Start", QDate::currentDate().toString(Qt::ISODate)}, {"Kiv3", "Boiler"}});
    // A project of version 2: no word index, stamped 1 as such files were.
    FullTextIndex::drop(project.db());
    project.db().exec(QStringLiteral("ALTER TABLE tblUsers DROP COLUMN lockstamp"));
    project.db().exec(QStringLiteral("PRAGMA user_version = 1"));
    project.db().close();

    QSignalSpy indexed(&harness.window->indexBuild(), &IndexBuildJob::finished);
    QVERIFY(harness.window->start(QString()));
    QVERIFY(harness.window->board().isLoaded());
    QVERIFY2(project.dialogs.messages.isEmpty(), qPrintable(project.dialogs.titles().join(',')));
    // start() upgrades the file to the program's version and leaves a copy at copyPathFor first;
    // the index is built later, so the test waits for the job's finished signal.
    QCOMPARE(SchemaVersion::stamped(project.db()), SchemaVersion::Program);
    QVERIFY(QFile::exists(SchemaUpgrade::copyPathFor(project.path(), SchemaVersion::Program)));
    QVERIFY(indexed.wait(20000));
    QCOMPARE(indexed.last().at(0).value<IndexBuild::Outcome>(), IndexBuild::Outcome::Built);
    QVERIFY(FullTextIndex::isPresent(project.db()));
}

void TestMainWindow::missingProjectThenOpenDialog_data()
{
    QTest::addColumn<bool>("pickTheProject");
    QTest::newRow("user cancels the open dialog") << false;
    QTest::newRow("user picks the project") << true;
}

void TestMainWindow::missingProjectThenOpenDialog()
{
    QFETCH(bool, pickTheProject);
    Harness harness;
    const QString moved = harness.project.filePath(QStringLiteral("Moved.mdb"));
    // Slot A names a file that does not exist, so start() has to report it and then ask for
    // another.
    harness.project.settings().setProgram(QStringLiteral("A"), moved);
    // A queued path is what the open dialog returns; with none queued, the request comes back
    // cancelled.
    if (pickTheProject)
        harness.project.dialogs.files.push_back(harness.project.path());

    QVERIFY(harness.window->start(QString()));

    const ScriptedDialogs &dialogs = harness.project.dialogs;
    // At least one message: the first has no title and begins with the missing file's path between
    // \r\n line breaks.
    QVERIFY(dialogs.messages.size() >= 1);
    QCOMPARE(dialogs.messages.first().title, QString());
    QVERIFY(dialogs.messages.first().text.startsWith(QStringLiteral("You are trying to start with a file called \r\n")
                                                     + moved + QStringLiteral("\r\n")));
    QCOMPARE(dialogs.fileRequests.size(), 1);
    QCOMPARE(dialogs.fileRequests.first().title, QStringLiteral("Open a Project"));
    // The picked project becomes slot A and the missing file moves down to slot B, showing as the
    // second recent entry.
    if (pickTheProject) {
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(harness.window->board().isLoaded());
        QCOMPARE(harness.project.session().projectPath, harness.project.path());
        QCOMPARE(harness.project.settings().program(QStringLiteral("A")), harness.project.path());
        QCOMPARE(harness.project.settings().program(QStringLiteral("B")), moved);
        QCOMPARE(harness.action(QStringLiteral("mnuFileMRU1"))->text(), QStringLiteral("&2 ") + moved);
    } else {
        // Two messages: the missing file and the cancelled open; the board stays unloaded and the
        // attempt does not create the missing file.
        QCOMPARE(dialogs.titles(), (QStringList{QString(), QStringLiteral("Open Project Cancelled")}));
        QVERIFY(!harness.window->board().isLoaded());
        QVERIFY(!QFileInfo::exists(moved));
        // The window stays, so File > Open can still find the project.
        QVERIFY(harness.action(QStringLiteral("mnuOpen"))->isEnabled());
    }
}

void TestMainWindow::unusableProjectOffersAnotherOne()
{
    Harness harness;
    QVERIFY(harness.window->start(QString()));
    QVERIFY(harness.window->board().isLoaded());
    // A text file with a project's extension, and its bytes taken before the open.
    const QString text = writeTextFile(harness.project.filePath(QStringLiteral("Notes.mdb")));
    const QByteArray before = fileBytes(text);
    ScriptedDialogs &dialogs = harness.project.dialogs;
    dialogs.clear();

    // File > Open picks the text file, then cancels the dialog offered after
    // the refusal.
    dialogs.files.push_back(text);
    // Triggering the action runs the whole open command, including the scripted dialogs.
    harness.action(QStringLiteral("mnuOpen"))->trigger();

    // The refusal has its own title, then the second file request, the one offered after the
    // refusal, is cancelled because the queue is empty, so there are two file requests in all.
    QCOMPARE(dialogs.titles(), (QStringList{QStringLiteral("Main Form Load"), QStringLiteral("Open Project Cancelled")}));
    QVERIFY(dialogs.messages.first().text.startsWith(QStringLiteral("Error -2147467259 ")));
    QCOMPARE(dialogs.fileRequests.size(), 2);
    QVERIFY(!harness.window->board().isLoaded());
    // The refused file is left byte for byte as it was, and no Notes_ backup copy is made of it.
    QCOMPARE(fileBytes(text), before);
    QVERIFY(QDir(harness.project.filePath(QStringLiteral("AutoBackup")))
                .entryList({QStringLiteral("Notes_*")}, QDir::Files)
                .isEmpty());

    // The toolbar's folder button is the way back.
    dialogs.clear();
    dialogs.files.push_back(harness.project.path());
    // Toolbar button index 1 is Open, whose tip is "Open an Existing Project".
    harness.find<QToolBar>(QStringLiteral("tbrMain0"))->actions().at(1)->trigger();
    QVERIFY(harness.window->board().isLoaded());
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(harness.action(QStringLiteral("mnuFileMRU0"))->text(), QStringLiteral("&1 ") + harness.project.path());
    // The refused file still goes into the recent list, now second behind the project that opened.
    QCOMPARE(harness.action(QStringLiteral("mnuFileMRU1"))->text(), QStringLiteral("&2 ") + text);
}

void TestMainWindow::recentEntryOpensItsProject()
{
    Harness harness;
    const QString other = harness.project.filePath(QStringLiteral("Other.mdb"));
    // A second real project, named in slot B so that it appears as the second recent entry.
    Schema::createProject(other, QStringLiteral("tester"));
    harness.project.settings().setProgram(QStringLiteral("B"), other);
    QVERIFY(harness.window->start(QString()));
    QAction *second = harness.action(QStringLiteral("mnuFileMRU1"));
    QCOMPARE(second->text(), QStringLiteral("&2 ") + other);

    second->trigger();

    // The entry switches the session, the database connection and the board to the other file, and
    // slots A and B swap.
    QCOMPARE(harness.project.session().projectPath, other);
    QVERIFY(harness.window->board().isLoaded());
    QCOMPARE(harness.project.settings().program(QStringLiteral("A")), other);
    QCOMPARE(harness.project.settings().program(QStringLiteral("B")), harness.project.path());
    QCOMPARE(harness.action(QStringLiteral("mnuFileMRU0"))->text(), QStringLiteral("&1 ") + other);
    QCOMPARE(harness.project.db().path(), other);
    // The new file holds exactly one user row.
    QCOMPARE(harness.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblUsers")).toInt(), 1);
}

void TestMainWindow::closingRefusedWhileTheBoardIsBusy()
{
    Harness harness;
    QVERIFY(harness.window->start(QString()));
    harness.window->show();
    ScriptedDialogs &dialogs = harness.project.dialogs;
    dialogs.clear();
    // While boardBusy is set, each way of leaving gives a message and the window stays.
    harness.project.document().boardBusy = true;

    // close() returns false when the close event is refused.
    QVERIFY(!harness.window->close());
    QVERIFY(harness.window->isVisible());
    QCOMPARE(dialogs.last().title, QStringLiteral("Exit KivCards"));
    QCOMPARE(dialogs.last().text,
             QStringLiteral("Leaving KivCards part way through a Refresh can give errors,\r\n"
                            "Please wait until the screen has fully refreshed, or switch Refresh Off - Thanks.\r\n"
                            "Use the folder icon (Open an Existing Project) as an escape route"));

    harness.action(QStringLiteral("mnuExit"))->trigger();
    QVERIFY(harness.window->isVisible());
    QCOMPARE(dialogs.last().title, QStringLiteral("Exit KivCards"));
    // The Exit command's text differs from the close event's: it has no line about the folder
    // icon.
    QCOMPARE(dialogs.last().text, QStringLiteral("Leaving KivCards part way through a Refresh can give errors,\r\n"
                                                 "Please wait until the screen has fully refreshed,\r\n"
                                                 "or switch Refresh Off - Thanks"));

    // Opening the File menu while the board is busy also warns, under its own title, so there are
    // three messages in all.
    emit harness.window->menus().file->aboutToShow();
    QCOMPARE(dialogs.last().title, QStringLiteral("KivCards Lite File Menu"));
    QCOMPARE(dialogs.messages.size(), 3);

    harness.project.document().boardBusy = false;
    // Once the board is no longer busy, Exit closes the window with no new message.
    harness.action(QStringLiteral("mnuExit"))->trigger();
    QVERIFY(!harness.window->isVisible());
    QCOMPARE(dialogs.messages.size(), 3);
}

void TestMainWindow::menusSuspendTheRefresh()
{
    Harness harness;
    // The user's view row asks for a refresh every 5 seconds.
    harness.project.db().exec(QStringLiteral("INSERT INTO tblOrg (System_name, Owner, Time_banding_units) "
                                             "VALUES ('zzzzzztester', 'tester', 5000)"));
    harness.project.db().close();
    QVERIFY(harness.window->start(QString()));
    QTimer &timer = harness.window->refreshTimer();
    auto *button = harness.find<QPushButton>(QStringLiteral("cmdRefresh"));
    QVERIFY(timer.isActive());
    QCOMPARE(button->text(), QStringLiteral("Refresh On"));

    // Opening any menu pauses the refresh: the timer stops and the button text and tip say so.
    emit harness.window->menus().settings->aboutToShow();
    QVERIFY(!timer.isActive());
    QVERIFY(harness.window->refreshControl().isPaused());
    QCOMPARE(button->text(), QStringLiteral("Refresh Off"));
    QCOMPARE(button->toolTip(), QStringLiteral("Refresh switched off during Menu Options"));

    // Back on the board, the refresh resumes.
    emit harness.window->board().view()->focusSinkEntered();
    QVERIFY(timer.isActive());
    QVERIFY(!harness.window->refreshControl().isPaused());
    QCOMPARE(button->text(), QStringLiteral("Refresh On"));

    // Opening a project brings the interval the user keeps in that project;
    // one where the user never chose an interval refreshes every 30 seconds.
    const QString other = harness.project.filePath(QStringLiteral("Other.mdb"));
    Schema::createProject(other, QStringLiteral("tester"));
    harness.project.dialogs.files.push_back(other);
    // The File menu is opened before Open, as a user would, which pauses the refresh; the open
    // brings it back on with the new project's interval.
    emit harness.window->menus().file->aboutToShow();
    harness.action(QStringLiteral("mnuOpen"))->trigger();
    QCOMPARE(harness.project.document().options.refreshInterval, 30000);
    QVERIFY(timer.isActive());
    QCOMPARE(button->text(), QStringLiteral("Refresh On"));
    harness.project.dialogs.files.push_back(harness.project.path());
    emit harness.window->menus().file->aboutToShow();
    harness.action(QStringLiteral("mnuOpen"))->trigger();
    // Opening the first project again restores its 5000.
    QCOMPARE(harness.project.document().options.refreshInterval, 5000);
    QVERIFY(timer.isActive());
}

void TestMainWindow::editMenuWarnsReadOnlyUsers_data()
{
    QTest::addColumn<QString>("strength");
    QTest::addColumn<bool>("warned");
    QTest::newRow("full user") << QStringLiteral("3") << false;
    QTest::newRow("read-only user") << QStringLiteral("1") << true;
}

void TestMainWindow::editMenuWarnsReadOnlyUsers()
{
    QFETCH(QString, strength);
    QFETCH(bool, warned);
    Harness harness;
    // The Strength user setting: "3" is a full user and "1" is read-only.
    harness.project.settings().setUser(QStringLiteral("tester"), QStringLiteral("Strength"), strength);
    QVERIFY(harness.window->start(QString()));
    harness.project.dialogs.clear();

    emit harness.window->menus().edit->aboutToShow();

    QCOMPARE(harness.project.dialogs.messages.size(), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(harness.project.dialogs.last().title, QStringLiteral("Edit Menu Options Rejection"));
        QCOMPARE(harness.project.dialogs.last().text,
                 QStringLiteral("Sorry your administrator has decided you are Read Only"));
    }
    // Whether or not it warns, opening the Edit menu leaves the refresh paused.
    QVERIFY(harness.window->refreshControl().isPaused());
}

void TestMainWindow::readOnlyUserCannotDeleteFromMenuOrToolbar()
{
    Harness harness;
    harness.project.settings().setUser(QStringLiteral("tester"), QStringLiteral("Strength"), QStringLiteral("1"));
    QVERIFY(harness.window->start(QString()));
    const qint64 cards = harness.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toLongLong();
    QToolBar *toolbar = harness.find<QToolBar>(QStringLiteral("tbrMain0"));
    // The menu's Delete and toolbar button 7, Remove Old KivCards, are both refused with the same
    // message, and no frmDelete window appears.
    for (QAction *command : {harness.action(QStringLiteral("mnuDelete")), toolbar->actions().at(7)}) {
        harness.project.dialogs.clear();
        command->trigger();
        QCOMPARE(harness.project.dialogs.messages.size(), 1);
        QCOMPARE(harness.project.dialogs.last().title, QStringLiteral("Sorry No Delete in Read Only Mode"));
        QCOMPARE(harness.project.dialogs.last().text,
                 QStringLiteral("Sorry you are designated as Read Only you can not Delete"));
        QVERIFY(!harness.window->findChild<QDialog *>(QStringLiteral("frmDelete")));
    }
    // No card is removed by either command.
    QCOMPARE(harness.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toLongLong(), cards);
}

void TestMainWindow::failedRefreshIsReportedAndReleasesTheBoard()
{
    Harness harness;
    QVERIFY(harness.window->start(QString()));
    harness.window->show();
    ScriptedDialogs &dialogs = harness.project.dialogs;
    dialogs.clear();
    // Another program breaks the project under the board.
    harness.project.db().exec(QStringLiteral("DROP VIEW qryAllRecs"));
    harness.project.db().exec(QStringLiteral("DROP VIEW qryFindit"));
    harness.project.db().exec(QStringLiteral("DROP TABLE tblKivCards"));

    // refreshBoard returns false on failure and reports it with a message that ends with the
    // module name.
    QVERIFY(!harness.window->refreshBoard());

    QVERIFY(!dialogs.messages.isEmpty());
    QVERIFY(dialogs.last().text.endsWith(QStringLiteral("Error found during module MainRefresh")));
    // The failed refresh does not keep the program from closing.
    QVERIFY(!harness.project.document().boardBusy);
    QVERIFY(harness.window->close());
}

void TestMainWindow::passwordCommandOpensTheChangeDialog()
{
    Harness harness;
    QVERIFY(harness.window->start(QString()));
    harness.project.document().options.refreshInterval = 45000;
    // backAtBoard starts the timer with the interval set just before it.
    harness.window->backAtBoard();
    QVERIFY(harness.window->refreshTimer().isActive());

    harness.action(QStringLiteral("mnuPass"))->trigger();
    auto *dialog = harness.window->findChild<QDialog *>(QStringLiteral("frmSetPassword"));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(harness.window->refreshControl().isPaused());
    QVERIFY(!harness.window->refreshTimer().isActive());

    // Hiding the dialog, without destroying it, is enough to end the pause and start the timer
    // again.
    dialog->hide();
    QVERIFY(!harness.window->refreshControl().isPaused());
    QVERIFY(harness.window->refreshTimer().isActive());
}

void TestMainWindow::projectSettingsCommandSavesAndReloadsTheBoard()
{
    Harness harness;
    QVERIFY(harness.window->start(QString()));
    harness.project.document().options.refreshInterval = 45000;
    harness.window->backAtBoard();
    // The board starts with 30 slots from the project's settings.
    QCOMPARE(harness.window->board().layout().geometry.slotCount(), 30);

    // Cancel: nothing saved, the refresh back on.
    harness.action(QStringLiteral("mnuSettingsProj"))->trigger();
    QPointer<QDialog> dialog = harness.find<QDialog>(QStringLiteral("frmSettings"));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), harness.window->windowTitle() + QStringLiteral(" Settings"));
    QVERIFY(harness.window->refreshControl().isPaused());
    QVERIFY(!harness.window->refreshTimer().isActive());
    // cmdMain(0) is Cancel and cmdMain(1) is OK; the QPointer turns null once the dialog is
    // destroyed, and QTRY_VERIFY waits for that.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdMain(0)")), Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(!harness.window->refreshControl().isPaused());
    QVERIFY(harness.window->refreshTimer().isActive());

    // OK: saved, and the board built again from the file.
    harness.action(QStringLiteral("mnuSettingsProj"))->trigger();
    dialog = harness.find<QDialog>(QStringLiteral("frmSettings"));
    QVERIFY(dialog);
    auto *slotBox = dialog->findChild<QLineEdit *>(QStringLiteral("txtMain(2)"));
    // Selecting all first makes the typed "12" replace the slot count instead of adding to it.
    slotBox->selectAll();
    QTest::keyClicks(slotBox, QStringLiteral("12"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdMain(1)")), Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(harness.project.dialogs.messages.isEmpty());
    // OK saves the settings and rebuilds the board from the file, now with 12 slots, and no
    // message is shown.
    QCOMPARE(harness.window->board().layout().geometry.slotCount(), 12);
    QVERIFY(!harness.window->refreshControl().isPaused());
    QVERIFY(harness.window->refreshTimer().isActive());
}

void TestMainWindow::reanalysedBoardLeadsBackToTheNormalBoard()
{
    Harness harness;
    QVERIFY(harness.window->start(QString()));
    QAction *back = harness.action(QStringLiteral("mnuNormalBoard"));
    QVERIFY(!back->isEnabled());

    // A re-analysed board offers the way back ...
    BoardDocument &document = harness.project.document();
    // A flip field with flip mode on makes the next refresh draw a re-analysed board, which
    // enables the way back.
    document.setFlipField(QStringLiteral("Kiv3"));
    document.setFlipMode(true);
    harness.window->refreshBoard();
    QVERIFY(back->isEnabled());

    // ... which loads the normal board again.
    emit harness.window->menus().settings->aboutToShow();
    back->trigger();
    QVERIFY(!document.flipMode());
    QVERIFY(!back->isEnabled());
    QCOMPARE(harness.centralName(), QStringLiteral("frmMain"));
    QVERIFY(harness.project.dialogs.messages.isEmpty());
    QVERIFY(!harness.window->refreshControl().isPaused());
}

void TestMainWindow::anotherUsersSettingsReachTheBoardAtItsRefresh()
{
    Harness harness;
    QVERIFY(harness.window->start(QString()));
    QCOMPARE(harness.window->board().layout().geometry.slotCount(), 30);
    auto *picker = harness.find<QDateEdit>(QStringLiteral("DTPicker1"));
    QVERIFY(picker);
    const QDate shown = QDate::currentDate().addDays(3);
    picker->setDate(shown);

    {
        // A second connection to the same file, in its own block so that it is closed before the
        // refresh, acting as another user changing shared settings.
        ProjectDatabase other(harness.project.path());
        other.exec(QStringLiteral("UPDATE tblPanel SET Slots_Number = 12"));
        other.exec(QStringLiteral("UPDATE tblOrg SET Organisation = 'Renamed Ltd' WHERE Org_Id = 1"));
    }
    // The refresh reads the changes: the slot count becomes 12 and the new name appears in the
    // window title, while the date the user picked stays shown.
    QVERIFY(harness.window->refreshBoard());
    QCOMPARE(harness.window->board().layout().geometry.slotCount(), 12);
    QVERIFY(harness.window->windowTitle().contains(QStringLiteral("Renamed Ltd")));
    QCOMPARE(harness.window->displayedDate(), shown);
    QVERIFY(harness.project.dialogs.messages.isEmpty());
}

KIVCARDS_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
