// The Settings menu's options on the real menus (enabling, storage, reloads,
// refusals), the toolbar's new card and its refresh stop, the Edit menu's
// Find and Replace guard, and the Help menu with the shipped manual.
#include "support/testmain.h"
#include "mainwindow/viewoptions.h"

#include "editor/cardeditor.h"
#include "mainwindow/aboutwindow.h"
#include "mainwindow/helpcommands.h"
#include "mainwindow/menus.h"
#include "mainwindow/refreshcontrol.h"
#include "store/orgsettings.h"
#include "store/userview.h"
#include "support/recordingboard.h"
#include "support/testproject.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QTimer>
#include <QtTest>

namespace {

// The main window's menus with the options wired to them, on a project
// whose settings are loaded, with a running refresh.
class Window {
public:
    // The order of steps matters: stored settings load first so the overrides below win over them,
    // and the menus, refresh and board are all wired before ViewOptions is built on them.
    explicit Window(TestProject &project, int panels = 8) : project(project)
    {
        OrgSettingsStore::loadInto(project.db(), project.session().settings);
        project.session().settings.useDate = true;
        // A nonzero interval of 30000 ms lets the refresh run; remindMeWarnsWithoutRefresh sets it
        // to 0 afterwards to get the warning.
        project.document().options.refreshInterval = 30000;
        menus = MainMenus::build(frame);
        // The main window keeps the toolbar in its cool bar.
        menus.toolbar->setParent(&frame);
        // The reload callback only counts its calls and reports success, so tests read reloads to
        // see which options reload the board.
        refresh = std::make_unique<RefreshControl>(project.context(), timer, refreshButton, [this] {
            ++reloads;
            return true;
        });
        board.panels = panels;
        board.folder = project.folder();
        // A refresh the board asks for goes back through RefreshControl, so it is counted in
        // reloads and not in rebuilds.
        board.onRefresh = [this] { return refresh->refreshBoard(); };
        // rebuilds counts board reloads on their own; showQueueTime expects one per accepted
        // switch.
        board.onReload = [this] { ++rebuilds; };
        // The board shares the refresh's pause state, so a pause taken by the options or the
        // toolbar is seen by both.
        board.usePauses(refresh->pauses());
        // Created only after the board's callbacks are set, and given the same context, frame and
        // board.
        options = std::make_unique<ViewOptions>(project.context(), frame, board);
        // Starts the refresh as if the user were back at the board; settingsMenuOpening expects
        // the timer to be active after this.
        refresh->backAtBoard();
    }

    // Looks up a menu action by its object name, such as "mnuReminder".
    QAction *item(const QString &name) const { return menus.action(name); }
    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }
    // Reads one per-user setting for the user "tester"; options stored there hold "Y" or "N" per
    // toggles.
    QString registry(const char *key) { return project.settings().user(QStringLiteral("tester"), QString::fromLatin1(key)); }
    // The tblOrg row named 'zzzzzztester' holds the per-view options; the optional is empty until
    // an option writes it, which the refused cases in deduceDate and showQueueTime rely on.
    std::optional<QSqlRecord> viewRow()
    {
        return project.db().first(QStringLiteral("SELECT * FROM tblOrg WHERE System_name = 'zzzzzztester'"));
    }

    TestProject &project;
    QMainWindow frame;
    MainMenus menus;
    QTimer timer;
    QPushButton refreshButton;
    // Held by pointer because it is built in the body from timer, refreshButton and a callback
    // that captures this.
    std::unique_ptr<RefreshControl> refresh;
    RecordingBoard board;
    // Declared last, so it is destroyed first, before the board and refresh it was given.
    std::unique_ptr<ViewOptions> options;
    int reloads = 0;
    int rebuilds = 0;
};

}  // namespace

// The slots fall into three groups: the Settings menu's options, the toolbar and Edit menu guards,
// and the Help menu.
class TestViewOptions : public QObject {
    Q_OBJECT
private slots:
    void settingsMenuOpening_data();
    void settingsMenuOpening();
    void toggles_data();
    void toggles();
    void optionsSurviveARestart_data();
    void optionsSurviveARestart();
    void deduceDate_data();
    void deduceDate();
    void showQueueTime();
    void remindMeWarnsWithoutRefresh_data();
    void remindMeWarnsWithoutRefresh();
    void chooseMoveIcon();

    void toolbarStopsTheRefreshFirst();
    void newCardRefusedInFlipMode();
    void newCardOpensTheEditorOnPanelOne();
    void findAndReplaceGuard_data();
    void findAndReplaceGuard();

    void manualMissingNamesItsPath();
    void manualAndWebSiteOpenInTheBrowser();
    void openDocument_data();
    void openDocument();
    void shippedManualLinksResolve();
    void aboutWindow();
};

// Three inputs (banding, dates, Block Time) and three expected states, for Per View and Date
// Display, Remind me and Block Time.
void TestViewOptions::settingsMenuOpening_data()
{
    QTest::addColumn<bool>("timeBanding");
    QTest::addColumn<bool>("useDate");
    QTest::addColumn<bool>("blockTime");
    QTest::addColumn<bool>("viewMenus");
    QTest::addColumn<bool>("reminder");
    QTest::addColumn<bool>("block");

    // Across the rows, Per View and Date Display are enabled only with dates and no banding,
    // Remind me follows useDate, and Block Time follows timeBanding.
    QTest::newRow("dates, no banding") << false << true << true << true << true << false;
    QTest::newRow("dates, time banded") << true << true << true << false << true << true;
    QTest::newRow("time banded, block off") << true << true << false << false << true << true;
    QTest::newRow("no dates") << false << false << false << false << false << false;
    QTest::newRow("no dates, time banded") << true << false << true << false << false << true;
}

void TestViewOptions::settingsMenuOpening()
{
    QFETCH(bool, timeBanding);
    QFETCH(bool, useDate);
    QFETCH(bool, blockTime);
    QFETCH(bool, viewMenus);
    QFETCH(bool, reminder);
    QFETCH(bool, block);

    TestProject project;
    Window window(project);
    // Set after the Window is built and before the menu opens, since opening the menu is when the
    // states are expected to follow them.
    window.session().settings.timeBanding = timeBanding;
    window.session().settings.useDate = useDate;
    window.document().options.blockTime = blockTime;
    // Checked beforehand so the rows without dates show that Remind me is also unchecked, not just
    // disabled.
    window.item(QStringLiteral("mnuReminder"))->setChecked(true);
    QVERIFY(window.timer.isActive());

    // Emitting aboutToShow stands for opening the menu; the refresh is expected to stop and stay
    // paused while it is open.
    emit window.menus.settings->aboutToShow();
    QVERIFY(!window.timer.isActive());
    QVERIFY(window.refresh->isPaused());
    QCOMPARE(window.item(QStringLiteral("mnuPerView"))->isEnabled(), viewMenus);
    QCOMPARE(window.item(QStringLiteral("mnuDateDisp"))->isEnabled(), viewMenus);
    QCOMPARE(window.item(QStringLiteral("mnuReminder"))->isEnabled(), reminder);
    QCOMPARE(window.item(QStringLiteral("mnuReminder"))->isChecked(), reminder);
    QCOMPARE(window.item(QStringLiteral("mnuBlock"))->isEnabled(), block);
    // Block Time is checked only when enabled and blockTime is set; in "time banded, block off" it
    // is enabled but unchecked.
    QCOMPARE(window.item(QStringLiteral("mnuBlock"))->isChecked(), block && blockTime);
    // The options that are always there.
    for (const char *name : {"mnuSFont", "mnuCount", "mnuBtnSwap", "mnuSettingsIcon", "mnuRefresh", "mnuPnlOne",
                             "mnuDedDate", "mnuShowQTime"})
        QVERIFY2(window.item(QString::fromLatin1(name))->isEnabled(), name);
}

// For each option, where it is stored, what the view row holds when on, how many reloads one
// switch causes, and whether the refresh timer runs again afterwards.
void TestViewOptions::toggles_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("registryKey");  // empty: kept in the view row
    QTest::addColumn<QString>("rowColumn");    // empty: kept in the registry
    QTest::addColumn<QVariant>("rowOn");
    QTest::addColumn<int>("reloads");
    QTest::addColumn<bool>("resumes");
    // Adds the backend column that each row fills with File or Server.
    addBackendColumn();

    const auto file = TestProject::Backend::File;
    // Small Fonts lives in the view row's Warn_NoCards column as 1, reloads once and restarts the
    // refresh.
    QTest::newRow("Use Small Fonts") << "mnuSFont" << "" << "Warn_NoCards" << QVariant(1) << 1 << true << file;
    QTest::newRow("Count Cards") << "mnuCount" << "showcount" << "" << QVariant() << 1 << true << file;
    // Block Time reloads once but leaves the refresh stopped.
    QTest::newRow("Block Time") << "mnuBlock" << "block" << "" << QVariant() << 1 << false << file;
    // Swapping the buttons neither reloads nor restarts the refresh.
    QTest::newRow("Swap Drag + Open Buttons") << "mnuBtnSwap" << "SwapButtons" << "" << QVariant() << 0 << false
                                              << file;
    QTest::newRow("Remind me") << "mnuReminder" << "reminder" << "" << QVariant() << 1 << true << file;
    // Ignore Panel 1 writes "labelsinone" to Address2 without a reload.
    QTest::newRow("Ignore Panel 1") << "mnuPnlOne" << "" << "Address2" << QVariant("labelsinone") << 0 << false << file;
    // The options kept in the view row, on a server project.
    const auto server = TestProject::Backend::Server;
    QTest::newRow("Use Small Fonts, server") << "mnuSFont" << "" << "Warn_NoCards" << QVariant(1) << 1 << true << server;
    QTest::newRow("Ignore Panel 1, server") << "mnuPnlOne" << "" << "Address2" << QVariant("labelsinone") << 0 << false
                                            << server;
}

void TestViewOptions::toggles()
{
    QFETCH(QString, item);
    QFETCH(QString, registryKey);
    QFETCH(QString, rowColumn);
    QFETCH(QVariant, rowOn);
    QFETCH(int, reloads);
    QFETCH(bool, resumes);
    KIVCARDS_FETCH_BACKEND(backend);

    TestProject project(backend);
    Window window(project);
    // Block Time is enabled only with banding, as settingsMenuOpening shows, so banding is
    // switched on for every row.
    window.session().settings.timeBanding = true;  // so that Block Time can be chosen
    // Opening the menu first sets the enabled states and pauses the refresh, as a user would see
    // them.
    emit window.menus.settings->aboutToShow();
    QAction *action = window.item(item);
    QVERIFY(action->isEnabled());
    // On a fresh project every option here starts off, so the first trigger turns it on.
    QVERIFY(!action->isChecked());

    action->trigger();
    QVERIFY(action->isChecked());
    if (!registryKey.isEmpty())
        QCOMPARE(project.settings().user(QStringLiteral("tester"), registryKey), QStringLiteral("Y"));
    if (!rowColumn.isEmpty()) {
        const auto row = window.viewRow();
        QVERIFY(row);
        QCOMPARE(row->value(rowColumn), rowOn);
    }
    // After one switch reloads equals the row's count, for example 1 for Count Cards and 0 for
    // Ignore Panel 1.
    QCOMPARE(window.reloads, reloads);
    // Whether the timer is active again tells if the option restarted the refresh it found paused.
    QCOMPARE(window.timer.isActive(), resumes);
    QVERIFY(project.dialogs.messages.isEmpty());

    // The second trigger turns the option back off.
    action->trigger();
    QVERIFY(!action->isChecked());
    if (!registryKey.isEmpty())
        QCOMPARE(project.settings().user(QStringLiteral("tester"), registryKey), QStringLiteral("N"));
    if (!rowColumn.isEmpty()) {
        const QVariant off = window.viewRow()->value(rowColumn);
        // A switched-off column may be null or 0; both are accepted.
        QVERIFY(off.isNull() || off.toInt() == 0);
    }
    // Switching off reloads as often as switching on, so the total is twice the row's count.
    QCOMPARE(window.reloads, 2 * reloads);
}

// Each backend gets one row.
void TestViewOptions::optionsSurviveARestart_data() { addBothBackendRows(); }

void TestViewOptions::optionsSurviveARestart()
{
    KIVCARDS_FETCH_BACKEND(backend);
    TestProject project(backend);
    {
        // The Window lives in its own scope, so it is gone before the options are read back and
        // only the stored registry and view row remain.
        Window window(project, 8);
        // A month view with 8 panels meets both Deduce Date conditions checked in deduceDate, so
        // it is accepted.
        window.document().setPeriodView(PeriodView::Month);
        // Each option starts off and is triggered once, so all six end up on.
        for (const char *name : {"mnuCount", "mnuSFont", "mnuPnlOne", "mnuDedDate", "mnuShowQTime", "mnuBtnSwap"})
            window.item(QString::fromLatin1(name))->trigger();
        // Swapping the buttons records "drag buttons" on the board once.
        QCOMPARE(window.board.count(QStringLiteral("drag buttons")), 1);
        QVERIFY(window.document().options.swapButtons);
    }
    // A fresh document gets its options from the registry by restoreOptions and from the view row
    // by restoreViewRow, as after a restart.
    BoardDocument restarted;
    const QString user = QStringLiteral("tester");
    UserView::restoreOptions(project.settings(), user, restarted.options);
    UserView::restoreViewRow(project.db(), user, restarted);
    QVERIFY(restarted.options.showCount);
    QVERIFY(restarted.options.swapButtons);
    QVERIFY(restarted.options.useSmallFonts);
    QVERIFY(restarted.options.ignorePanel1);
    QVERIFY(restarted.options.deduceDate);
    QVERIFY(restarted.options.showQueueTime);

    // The view row options are per project: another project knows nothing of them.
    TestProject other;
    BoardDocument elsewhere;
    UserView::restoreViewRow(other.db(), user, elsewhere);
    const BoardViewOptions &options = elsewhere.options;
    QVERIFY(!options.useSmallFonts && !options.ignorePanel1 && !options.deduceDate && !options.showQueueTime);
}

// Deduce Date needs at least 7 panels and a period view of "w", "m" or "y"; each refusal gives its
// own message, and the panel message has no title and names the count.
void TestViewOptions::deduceDate_data()
{
    QTest::addColumn<int>("panels");
    QTest::addColumn<QString>("period");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString periodText = QStringLiteral("Deduce Date only works if the Period View is set to Week, Month or Year");
    QTest::newRow("6 panels") << 6 << "m" << false << ""
                              << "For Deduce Date to work you must have a minimum of 7 panels, you have 6";
    QTest::newRow("7 panels, month view") << 7 << "m" << true << "" << "";
    QTest::newRow("7 panels, week view") << 7 << "w" << true << "" << "";
    QTest::newRow("12 panels, year view") << 12 << "y" << true << "" << "";
    QTest::newRow("7 panels, quarter view") << 7 << "q" << false << "Deduce Date Period View not set" << periodText;
    QTest::newRow("7 panels, no period") << 7 << "" << false << "Deduce Date Period View not set" << periodText;
}

void TestViewOptions::deduceDate()
{
    QFETCH(int, panels);
    QFETCH(QString, period);
    QFETCH(bool, accepted);
    QFETCH(QString, title);
    QFETCH(QString, text);

    TestProject project;
    Window window(project, panels);
    // The period view is given as a letter code; an empty code means no period.
    window.document().setPeriodView(period);
    QAction *deduce = window.item(QStringLiteral("mnuDedDate"));

    // One trigger from off is either accepted or refused and reported.
    deduce->trigger();
    QCOMPARE(deduce->isChecked(), accepted);
    QCOMPARE(window.document().options.deduceDate, accepted);
    if (accepted) {
        QVERIFY(project.dialogs.messages.isEmpty());
        // Accepting writes "deddate" to the view row's Address3; switching off leaves it null.
        QCOMPARE(window.viewRow()->value(QStringLiteral("Address3")).toString(), QStringLiteral("deddate"));
        deduce->trigger();
        QVERIFY(!deduce->isChecked());
        QVERIFY(!window.document().options.deduceDate);
        QVERIFY(window.viewRow()->value(QStringLiteral("Address3")).isNull());
    } else {
        QCOMPARE(project.dialogs.messages.size(), 1);
        QCOMPARE(project.dialogs.last().title, title);
        QCOMPARE(project.dialogs.last().text, text);
        // A refusal writes no view row at all.
        QVERIFY(!window.viewRow());
    }
}

// Show Queue Time is refused while time banding is on; with banding off it sets Time_banding in
// the view row and rebuilds the board on each switch.
void TestViewOptions::showQueueTime()
{
    TestProject project;
    Window window(project);
    QAction *queue = window.item(QStringLiteral("mnuShowQTime"));

    window.session().settings.timeBanding = true;
    queue->trigger();
    // The refusal leaves the item unchecked, rebuilds nothing and writes no row; only the message
    // is shown.
    QVERIFY(!queue->isChecked());
    QVERIFY(!window.document().options.showQueueTime);
    QCOMPARE(window.rebuilds, 0);
    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().title, QString());
    QCOMPARE(project.dialogs.last().text,
             QStringLiteral("Show queue time will not work with timebanding\r\n"
                            "However it does use the values on the timebanding tab in Project Settings\r\n"
                            "To use it go to Project Settings, Check time banding, make your entries, uncheck "
                            "timebanding"));
    QVERIFY(!window.viewRow());

    window.session().settings.timeBanding = false;
    queue->trigger();
    QVERIFY(queue->isChecked());
    QVERIFY(window.document().options.showQueueTime);
    // Accepting writes 1 to Time_banding and rebuilds once through the board's onReload, not
    // through the refresh.
    QCOMPARE(window.viewRow()->value(QStringLiteral("Time_banding")).toInt(), 1);
    QCOMPARE(window.rebuilds, 1);

    queue->trigger();
    QVERIFY(!window.document().options.showQueueTime);
    // Switching off writes 0 and rebuilds a second time.
    QCOMPARE(window.viewRow()->value(QStringLiteral("Time_banding")).toInt(), 0);
    QCOMPARE(window.rebuilds, 2);
}

void TestViewOptions::remindMeWarnsWithoutRefresh_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("warned");
    // An interval of 0 means the refresh is off, which is the only row that warns.
    QTest::newRow("refresh off") << 0 << true;
    QTest::newRow("refresh every 30 s") << 30000 << false;
}

void TestViewOptions::remindMeWarnsWithoutRefresh()
{
    QFETCH(int, interval);
    QFETCH(bool, warned);

    TestProject project;
    Window window(project);
    window.document().options.refreshInterval = interval;
    // Remind me is switched on whether or not it warns.
    window.item(QStringLiteral("mnuReminder"))->trigger();
    QVERIFY(window.document().options.remindMe);
    QCOMPARE(project.dialogs.messages.size(), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(project.dialogs.last().title, QStringLiteral("Reminder Click"));
        QCOMPARE(project.dialogs.last().text,
                 QStringLiteral("Warning for Reminder to work as intended Refresh must be activated, and it's not!"));
        QCOMPARE(project.dialogs.last().icon, MessageIcon::Information);
    }
    // Switching it off never warns.
    window.item(QStringLiteral("mnuReminder"))->trigger();
    QCOMPARE(project.dialogs.messages.size(), warned ? 1 : 0);
    // One reload for switching on and one for switching off, warning or not.
    QCOMPARE(window.reloads, 2);
}

// The file dialog's answer is queued in dialogs.files; the first request is expected to start in
// the program's Icons folder and store the chosen path under "moveicon".
void TestViewOptions::chooseMoveIcon()
{
    TestProject project;
    Window window(project);
    const QString icon = project.filePath(QStringLiteral("hand.ico"));
    project.dialogs.files.push_back(icon);
    window.item(QStringLiteral("mnuSettingsIcon"))->trigger();
    QCOMPARE(window.registry("moveicon"), icon);
    QCOMPARE(project.dialogs.fileRequests.last().title, QStringLiteral("Choose an icon"));
    QCOMPARE(project.dialogs.fileRequests.last().filter, QStringLiteral("Icon Files (*.ico) |*.ico"));
    // It starts among the icons the program ships.
    QCOMPARE(project.dialogs.fileRequests.last().directory, project.folder() + QStringLiteral("/Icons"));
    QVERIFY(project.dialogs.messages.isEmpty());

    // Cancelled: the icon stays, and the dialog started at it.
    QFile chosen(icon);
    // Creating the file makes the stored icon exist; the second request is then expected to start
    // at it, gets no file as after a cancel, keeps the icon and explains why.
    QVERIFY(chosen.open(QIODevice::WriteOnly));
    chosen.close();
    window.item(QStringLiteral("mnuSettingsIcon"))->trigger();
    QCOMPARE(project.dialogs.fileRequests.last().directory, icon);
    QCOMPARE(window.registry("moveicon"), icon);
    QCOMPARE(project.dialogs.last().title, QStringLiteral("Move Icon not changed"));
    QCOMPARE(project.dialogs.last().text, QStringLiteral("A new move icon has not been selected"));
}

// Buttons 1, 2 and 9 each get a command that records whether the refresh was paused when it ran.
void TestViewOptions::toolbarStopsTheRefreshFirst()
{
    TestProject project;
    Window window(project);
    ToolbarCommands toolbar(project.context(), window.frame, window.board);
    QList<bool> suspendedWhenRun;
    for (int button : {1, 2, 9})
        toolbar.setCommand(button, [&] { suspendedWhenRun << window.refresh->isPaused(); });
    for (int button : {1, 2, 9}) {
        // The refresh is restarted before each press, so each button has to stop it on its own.
        window.refresh->backAtBoard();
        // Buttons are numbered from 1 while toolButtons counts from 0.
        QAction *action = window.menus.toolButtons.at(button - 1);
        QVERIFY(action->isEnabled());
        action->trigger();
        QVERIFY(!window.timer.isActive());
    }
    QCOMPARE(suspendedWhenRun, (QList<bool>{true, true, true}));
}

void TestViewOptions::newCardRefusedInFlipMode()
{
    TestProject project;
    Window window(project);
    ToolbarCommands toolbar(project.context(), window.frame, window.board);
    int opened = 0;
    toolbar.setNewCard([&](int) { ++opened; });
    project.document().setFlipMode(true);

    // The fifth tool button is New Card; in flip mode it refuses with a message and never calls
    // the new-card callback.
    window.menus.toolButtons.at(4)->trigger();
    QCOMPARE(opened, 0);
    QCOMPARE(project.dialogs.titles(), QStringList{"Sorry No Creation during Flip mode"});
    QCOMPARE(project.dialogs.last().text, QStringLiteral("It is inadvisable to Create KivCards in Re Analyse mode"));
    // The refresh stays paused after the refusal.
    QVERIFY(window.refresh->isPaused());
}

void TestViewOptions::newCardOpensTheEditorOnPanelOne()
{
    TestProject project;
    Window window(project);
    ToolbarCommands toolbar(project.context(), window.frame, window.board);
    QPointer<CardEditor> editor;
    // Starts at 4 so that seeing 1 afterwards proves the callback set it.
    int chosenPanel = 4;
    toolbar.setNewCard([&](int panel) {
        chosenPanel = panel;
        // A fixed two-panel board for the editor to open on.
        const EditorBoard board{QDate(2024, 3, 13), {QStringLiteral("Panel 1"), QStringLiteral("Panel 2")}};
        editor = CardEditor::openNewCard(project.context(), &window.frame, board, panel);
    });
    QVERIFY(window.menus.toolButtons.at(4)->isEnabled());

    window.menus.toolButtons.at(4)->trigger();
    QCOMPARE(chosenPanel, 1);
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    // The editor's draft holds the owning panel as text, "1" for panel one.
    QCOMPARE(editor->draft().owningPanel, QStringLiteral("1"));
    QVERIFY(project.dialogs.messages.isEmpty());
    editor->exitEditor();
    // QTRY_VERIFY waits until the closed editor is deleted and the QPointer clears.
    QTRY_VERIFY(!editor);
}

// Strength "3" is a full user and "1" read-only; when both apply the flip mode refusal is the one
// shown.
void TestViewOptions::findAndReplaceGuard_data()
{
    QTest::addColumn<bool>("flipMode");
    QTest::addColumn<QString>("strength");
    QTest::addColumn<QString>("title");

    QTest::newRow("full user") << false << "3" << "";
    QTest::newRow("flip mode") << true << "3" << "Sorry No Replace during Flip Mode";
    QTest::newRow("read-only user") << false << "1" << "Sorry No Replace in Read Only Mode";
    QTest::newRow("read-only user in flip mode") << true << "1" << "Sorry No Replace during Flip Mode";
}

void TestViewOptions::findAndReplaceGuard()
{
    QFETCH(bool, flipMode);
    QFETCH(QString, strength);
    QFETCH(QString, title);

    TestProject project;
    Window window(project);
    int opened = 0;
    // Attaches the guard to the frame's Find and Replace item; the callback counts how often it is
    // let through.
    EditMenuGuards::connectFindAndReplace(project.context(), window.frame, [&] { ++opened; });
    project.document().setFlipMode(flipMode);
    project.session().userStrength = strength;

    window.item(QStringLiteral("mnuFandR"))->trigger();
    QCOMPARE(opened, title.isEmpty() ? 1 : 0);
    // A refusal shows exactly one message with the row's title; a full user outside flip mode sees
    // none.
    QCOMPARE(project.dialogs.titles(), title.isEmpty() ? QStringList() : QStringList{title});
}

// The project folder holds no Help file, so showing the manual opens nothing and reports the full
// native path.
void TestViewOptions::manualMissingNamesItsPath()
{
    TestProject project;
    QList<QUrl> opened;
    HelpCommands help(project.context(), nullptr, project.folder(), [&](const QUrl &url) {
        opened << url;
        return true;
    });
    help.showManual();
    const QString expected = QDir::toNativeSeparators(project.folder() + QStringLiteral("/Help/KivCards.html"));
    QCOMPARE(help.manualPath(), expected);
    QVERIFY(opened.isEmpty());
    // The message has an empty title.
    QCOMPARE(project.dialogs.titles(), QStringList{QString()});
    QCOMPARE(project.dialogs.last().text,
             QStringLiteral("The file you require ") + expected
                 + QStringLiteral(" can not be found\r\nTry and locate it yourself or reinstall the Help files into "
                                  "this directory"));
}

void TestViewOptions::manualAndWebSiteOpenInTheBrowser()
{
    TestProject project;
    // A program folder whose name holds an at sign: still a file, no mail.
    QDir(project.folder()).mkpath(QStringLiteral("kiv@home/Help"));
    const QString folder = project.filePath(QStringLiteral("kiv@home"));
    QFile manual(folder + QStringLiteral("/Help/KivCards.html"));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.write("<html></html>");
    manual.close();

    QMainWindow frame;
    MainMenus menus = MainMenus::build(frame);
    QList<QUrl> opened;
    HelpCommands help(project.context(), &frame, folder, [&](const QUrl &url) {
        opened << url;
        return true;
    });
    // Wires the Help items on the frame's menus to this HelpCommands.
    help.connectMenu(frame);
    for (const char *name : {"mnuHelpT", "mnuHelpZ", "mnuHelpA"})
        QVERIFY(menus.action(QString::fromLatin1(name))->isEnabled());

    menus.action(QStringLiteral("mnuHelpT"))->trigger();
    menus.action(QStringLiteral("mnuHelpZ"))->trigger();
    // Both items call the opener, each with the manual as a file URL.
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.at(0), QUrl::fromLocalFile(manual.fileName()));
    // There is no web site: the item shows the installed manual.
    QCOMPARE(opened.at(1), QUrl::fromLocalFile(manual.fileName()));
    QVERIFY(project.dialogs.messages.isEmpty());
}

// Each row gives the text to open, the URL the opener should get and the message to show; at most
// one of the last two is set.
void TestViewOptions::openDocument_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");      // empty: nothing opened
    QTest::addColumn<QString>("message");  // empty: nothing said
    // A mail address becomes a mailto URL, while a web address passes through unchanged.
    QTest::newRow("mail address") << "anne@example.org" << "mailto:anne@example.org" << "";
    QTest::newRow("web address") << "https://example.org/plan" << "https://example.org/plan" << "";
    // Empty text opens nothing and says nothing.
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("a name") << "Smith" << ""
                            << "There is nothing to open for \"Smith\": it is not a web address, a mail address "
                               "or an existing document";
}

void TestViewOptions::openDocument()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    QFETCH(QString, message);
    TestProject project;
    QList<QUrl> opened;
    HelpCommands help(project.context(), nullptr, project.folder(), [&](const QUrl &address) {
        opened << address;
        return false;  // the handler's answer is not examined
    });
    help.openDocument(text);
    if (url.isEmpty()) {
        QVERIFY(opened.isEmpty());
    } else {
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toString(), url);
    }
    if (message.isEmpty()) {
        QVERIFY(project.dialogs.messages.isEmpty());
    } else {
        QCOMPARE(project.dialogs.titles(), QStringList{"Nothing to Open"});
        QCOMPARE(project.dialogs.last().text, message);
    }
}

void TestViewOptions::shippedManualLinksResolve()
{
    // QFINDTESTDATA resolves the shipped manual's index relative to the test sources; an empty
    // result means it was not found.
    const QString index = QFINDTESTDATA("../../resources/manual/KivCards.html");
    QVERIFY(!index.isEmpty());
    const QDir folder = QFileInfo(index).dir();
    const QStringList pages = folder.entryList({QStringLiteral("*.html")});
    // At least six HTML pages are expected beside the index.
    QVERIFY(pages.size() >= 6);
    static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"#:]+)\""));
    for (const QString &page : pages) {
        QFile file(folder.filePath(page));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY2(html.contains(QStringLiteral("<title>")), qPrintable(page));
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            // Each captured target must exist in the manual's folder; a failure names the page and
            // the target.
            QVERIFY2(folder.exists(target), qPrintable(page + QStringLiteral(" -> ") + target));
        }
    }
}

void TestViewOptions::aboutWindow()
{
    TestProject project;
    HelpCommands help(project.context());
    // showAbout returns the shown dialog; the QPointer clears once it is deleted.
    QPointer<AboutDialog> about = help.showAbout();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QCOMPARE(about->windowTitle(), QStringLiteral("About KivCards"));
    QCOMPARE(about->findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
             QStringLiteral("Version ") + QStringLiteral(KIVCARDS_VERSION));
    QCOMPARE(about->findChild<QLabel *>(QStringLiteral("lblUser"))->text(), QStringLiteral("Signed on as tester"));

    // The system's tool when it has one ...
    QStringList started;
    // The finder reports a path only for "hardinfo" and the launcher records the program instead
    // of starting it.
    about->setToolFinder([](const QString &name) {
        return name == QStringLiteral("hardinfo") ? QStringLiteral("/usr/bin/hardinfo") : QString();
    });
    about->setLauncher([&](const QString &program, const QStringList &) {
        started << program;
        return true;
    });
    about->findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->click();
#if defined(Q_OS_LINUX)
    // Only on Linux is the found tool expected to be launched.
    QCOMPARE(started, QStringList{"/usr/bin/hardinfo"});
    QVERIFY(project.dialogs.messages.isEmpty());
#endif

    // ... else what can be said about it.
    about->setToolFinder([](const QString &) { return QString(); });
    about->findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->click();
    QCOMPARE(project.dialogs.last().title, QStringLiteral("System Information"));
    QVERIFY(project.dialogs.last().text.contains(QSysInfo::currentCpuArchitecture()));
    about->close();
    // Closing the dialog is expected to delete it, which clears the QPointer.
    QTRY_VERIFY(!about);
}

KIVCARDS_TEST_MAIN(TestViewOptions)
#include "tst_viewoptions.moc"
