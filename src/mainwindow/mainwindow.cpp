/*
 * Builds and runs the main window. It sets up the menus, a cool bar with fast find and create, the
 * refresh switch and the date controls, the board window, and the status bar's housekeeping and
 * index-build lines. The constructor wires every command and feature; start() then runs the
 * startup sequence and loads the board. Each load goes through reloadBoard, which retries with a
 * newly chosen project when the load offers one. It then goes through afterLoad, which titles the
 * window, refreshes, and starts the day's housekeeping and the word index. The timed refresh is
 * paused while menus, dialogs and commands run, and leaving is refused while the board is busy.
 */
#include "mainwindow/mainwindow.h"

#include "board/boardgeometry.h"
#include "board/boardview.h"
#include "board/commandrunner.h"
#include "common/dialogs.h"
#include "common/kiverror.h"
#include "mainwindow/aboutwindow.h"
#include "editor/fastcreatebar.h"
#include "mainwindow/boardinteraction.h"
#include "mainwindow/connectionstatus.h"
#include "mainwindow/datenavigation.h"
#include "mainwindow/helpcommands.h"
#include "mainwindow/indexbuildstatus.h"
#include "mainwindow/housekeepingstatus.h"
#include "mainwindow/menurefresh.h"
#include "mainwindow/refreshcontrol.h"
#include "location/serverprojectdialog.h"
#include "mainwindow/viewcommands.h"
#include "mainwindow/viewoptions.h"
#include "board/boardcanvas.h"
#include "board/wheelscroll.h"
#include "mainwindow/boardwindow.h"
#include "common/errorreport.h"
#include "mainwindow/flipdialog.h"
#include "mainwindow/projectfilecommands.h"
#include "mainwindow/splash.h"
#include "settings/settingsdialog.h"
#include "reports/qtprintdialogs.h"
#include "reports/reportcommands.h"
#include "store/projectlocation.h"
#include "store/appcontext.h"
#include "store/fulltextindex.h"
#include "store/indexbuildjob.h"
#include "store/projectopener.h"
#include "store/userview.h"
#include "tools/deletecommand.h"
#include "tools/deletedcardsdialog.h"
#include "tools/finddialog.h"
#include "tools/replacedialog.h"
#include "tools/importdialog.h"
#include "tools/transferdialog.h"
#include "users/setpassworddialog.h"
#include "users/signon.h"
#include "users/userrights.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Each empty folder is taken from the running program's folders, and a given one is kept. For
// example, a given program folder with an empty userData keeps that program folder and takes the
// current userData.
InstallFolders defaultFolders(InstallFolders folders)
{
    const InstallFolders current = InstallFolders::current();
    if (folders.program.isEmpty())
        folders.program = current.program;
    if (folders.userData.isEmpty())
        folders.userData = current.userData;
    return folders;
}

const QString BackOneDay = QStringLiteral("Backwards One Day");
const QString ForwardOneDay = QStringLiteral("Forwards One Day");
const QString RefreshOff = QStringLiteral("Refresh Off");

}  // namespace

// Shown by the File menu and by Exit while a refresh is under way.
QString MainWindow::busyExitText()
{
    return joinLines({QStringLiteral("Leaving KivCards part way through a Refresh can give errors,"),
                      QStringLiteral("Please wait until the screen has fully refreshed,"),
                      QStringLiteral("or switch Refresh Off - Thanks")});
}

// The close box's version of the message, which also points to Open as a way out.
QString MainWindow::busyCloseText()
{
    return joinLines({QStringLiteral("Leaving KivCards part way through a Refresh can give errors,"),
                      QStringLiteral("Please wait until the screen has fully refreshed, or switch Refresh Off - Thanks."),
                      QStringLiteral("Use the folder icon (Open an Existing Project) as an escape route")});
}

MainWindow::MainWindow(AppContext &context, MainWindowOptions options, QWidget *parent)
    : QMainWindow(parent), m_context(context), m_options(std::move(options))
{
    setObjectName(QStringLiteral("frmMDIMain"));
    setWindowTitle(QStringLiteral("KivCards"));
    // The folders are settled before the sign-on is chosen, because the default sign-on reads
    // m_options.folders when it runs.
    m_options.folders = defaultFolders(m_options.folders);
    if (!m_options.signOn) {
        m_options.signOn = [this](AppContext &context) { runSignOn(context, this, m_options.folders); };
    }

    // The menus come first, because buildCoolBar moves the menus' toolbar into the band.
    m_menus = MainMenus::build(*this);
    buildCoolBar();

    m_refreshTimer.setParent(this);
    m_refreshTimer.setObjectName(QStringLiteral("tmrRefresh"));
    // A one-second tick; resetViewControls puts the interval back to this value when the project
    // changes.
    m_refreshTimer.setInterval(1000);

    m_board = new BoardWindow(m_context, *this);
    m_board->setOpenProjectHook([this] { openProject(); });
    // After each refresh, the refresh button's tip shows the text the board hands back. Normal
    // Board can be used only while the document is in flip mode.
    connect(m_board, &BoardWindow::refreshed, this, [this](const QString &tip) {
        m_refreshButton->setToolTip(tip);
        action(QStringLiteral("mnuNormalBoard"))->setEnabled(m_context.document.flipMode());
    });
    m_interaction = new BoardInteraction(m_context, *m_board, *this, *this, this);
    // Each new view of the board gets the focus hook, the mouse interaction and the wheel
    // scrolling, so a view made by a later load is wired like the first one.
    connect(m_board, &BoardWindow::viewCreated, this, [this](BoardView *view) {
        // The board's focus box taking the focus brings the refresh back.
        connect(view, &BoardView::focusSinkEntered, this, &MainWindow::backAtBoard);
        m_interaction->attach(view);
        WheelScroller::attach(*view);
    });

    statusBar()->setObjectName(QStringLiteral("sbrStatus"));
    // The window itself is the BoardCommands whose refresh the housekeeping pauses during
    // compaction.
    m_housekeeping = new HousekeepingStatus(*statusBar(), *this, this);
    m_indexBuild = new IndexBuildJob(this);
    // The status widget is parented to the status bar, so the window keeps no pointer to it.
    new IndexBuildStatus(*m_indexBuild, *statusBar());

    connectCommands();
    connectFeatures();
    resize(1024, 700);
}

// The day's housekeeping stops before the rest of the window goes.
MainWindow::~MainWindow() { m_housekeeping->stop(); }

// Builds the cool bar as one fixed, non-movable toolbar holding a band of controls. The band's
// height comes from BarLayout's twip height, scaled for this screen. Its controls are only created
// here; arrangeCoolBar places them.
void MainWindow::buildCoolBar()
{
    m_coolBar = new QToolBar(QStringLiteral("coolKivBar"), this);
    m_coolBar->setObjectName(QStringLiteral("coolKivBar"));
    m_coolBar->setMovable(false);
    m_coolBar->setFloatable(false);
    // With its toggle disabled, the bar cannot be hidden from the toolbar context menu.
    m_coolBar->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, m_coolBar);

    m_band = new QWidget;
    m_band->setObjectName(QStringLiteral("coolKivBand"));
    m_band->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const TwipScale scale = TwipScale::forDevice(*this);
    m_band->setFixedHeight(scale.toPixelsY(BarLayout::BarHeight));
    // The bar's sizes were made for an 8 point font.
    QFont barFont = m_band->font();
    barFont.setPointSize(8);
    m_band->setFont(barFont);
    m_coolBar->addWidget(m_band);

    QToolBar *toolbar = m_menus.toolbar;
    // The menus' toolbar sits at the band's left edge; arrangeCoolBar sets its width so that it
    // ends where Fast Card Find begins.
    toolbar->setParent(m_band);
    toolbar->move(0, 0);
    toolbar->setFixedHeight(m_band->height());

    m_autoField = new QComboBox(m_band);
    m_autoField->setObjectName(QStringLiteral("cboAutoField"));
    m_autoField->setToolTip(QStringLiteral("Fast Card Find "));
    m_autoComp = new QComboBox(m_band);
    m_autoComp->setObjectName(QStringLiteral("cboAutoComp"));
    m_autoComp->setToolTip(QStringLiteral("Fast Card Create "));

    m_oper = new QLineEdit(m_band);
    m_oper->setObjectName(QStringLiteral("txtOper"));
    m_oper->setFrame(false);
    m_oper->setAlignment(Qt::AlignCenter);
    m_oper->setReadOnly(true);
    // The read-only operator line takes the band's colour in both the enabled and the disabled
    // state, so that it reads as a label.
    QPalette operPalette = m_oper->palette();
    operPalette.setColor(QPalette::Base, m_band->palette().color(QPalette::Window));
    operPalette.setColor(QPalette::Disabled, QPalette::Base, m_band->palette().color(QPalette::Window));
    m_oper->setPalette(operPalette);

    m_refreshButton = new QPushButton(RefreshOff, m_band);
    m_refreshButton->setObjectName(QStringLiteral("cmdRefresh"));
    m_refreshButton->setToolTip(QStringLiteral("Refresh - for Multi User Systems"));

    m_down = new QPushButton(QStringLiteral("-"), m_band);
    m_down->setObjectName(QStringLiteral("cmdDown"));
    m_down->setToolTip(BackOneDay);
    m_picker = new QDateEdit(QDate::currentDate(), m_band);
    m_picker->setObjectName(QStringLiteral("DTPicker1"));
    m_picker->setCalendarPopup(true);
    QFont pickerFont = m_picker->font();
    pickerFont.setPointSize(7);
    m_picker->setFont(pickerFont);
    // The short numeric date fits the picker's width; a locale whose short
    // format spells the month out gets day/month/year digits.
    const QString shortFormat = QLocale::system().dateFormat(QLocale::ShortFormat);
    // For example, a short format of "d MMM yyyy" becomes "dd/MM/yyyy", while "M/d/yy" is kept as
    // it is.
    m_picker->setDisplayFormat(shortFormat.contains(QStringLiteral("MMM")) ? QStringLiteral("dd/MM/yyyy")
                                                                             : shortFormat);
    m_up = new QPushButton(QStringLiteral("+"), m_band);
    m_up->setObjectName(QStringLiteral("cmdUp"));
    m_up->setToolTip(ForwardOneDay);

    // Fast find and create, the refresh switch and the date navigation come
    // with their own features; until then they show their state only.
    m_oper->setEnabled(false);
    for (QWidget *control : std::initializer_list<QWidget *>{m_autoField, m_autoComp, m_refreshButton, m_down,
                                                             m_picker, m_up})
        control->setEnabled(false);
    arrangeCoolBar();
}

// Turns the window's width into twips and asks BarLayout for each control's rectangle at that
// width. It then maps the rectangles back to pixels. This runs after building and on every resize,
// and does nothing before buildCoolBar has made the band.
void MainWindow::arrangeCoolBar()
{
    if (!m_band)
        return;
    const TwipScale scale = TwipScale::forDevice(*this);
    const int innerWidth = int(std::lround(scale.toTwipsX(width())));
    const BarLayout bar = BarLayout::forWidth(innerWidth, 0);
    // A zero minimum lets the band shrink when the window narrows.
    m_band->setMinimumWidth(0);
    const auto place = [&scale](QWidget *widget, const QRect &twips) {
        widget->setGeometry(scale.toPixels(QRectF(twips)));
    };
    place(m_picker, bar.picker);
    place(m_down, bar.down);
    place(m_up, bar.up);
    place(m_refreshButton, bar.refresh);
    place(m_autoComp, bar.autoComp);
    place(m_autoField, bar.autoField);
    place(m_oper, bar.oper);
    // The menus' toolbar fills the band up to the left edge of Fast Card Find.
    m_menus.toolbar->setFixedWidth(scale.toPixelsX(bar.autoField.left()));
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    arrangeCoolBar();
}

// The File and Edit menus have their own opening handlers, which also pause the refresh. Every
// other top-level menu only pauses it until the board is back.
void MainWindow::connectCommands()
{
    connect(m_menus.file, &QMenu::aboutToShow, this, &MainWindow::fileMenuOpening);
    connect(m_menus.edit, &QMenu::aboutToShow, this, &MainWindow::editMenuOpening);
    for (QMenu *menu : m_menus.topLevelMenus()) {
        if (menu != m_menus.file && menu != m_menus.edit)
            connect(menu, &QMenu::aboutToShow, this, &MainWindow::pauseUntilBack);
    }
    // A menu closed without a command gives the refresh back.
    new MenuRefreshResume(*this, m_menus.topLevelMenus(), this);
    connect(action(QStringLiteral("mnuOpen")), &QAction::triggered, this, &MainWindow::openProject);
    connect(action(QStringLiteral("mnuOpenServer")), &QAction::triggered, this, &MainWindow::openServerProject);
    connect(action(QStringLiteral("mnuExit")), &QAction::triggered, this, &MainWindow::exitProgram);
    // Each recent item captures its own index by value.
    for (int i = 0; i < m_menus.recent.size(); ++i)
        connect(m_menus.recent.at(i), &QAction::triggered, this, [this, i] { openRecent(i); });
}

// Creates the feature objects, each parented to the window, and hooks the toolbar buttons and menu
// items to them. m_refresh must exist before ConnectionStatus and before any command that pauses.
// m_interaction, made in the constructor, is needed by Find and by fast create.
void MainWindow::connectFeatures()
{
    // The refresh control draws the board through drawBoard, which also tells it whether the draw
    // worked.
    m_refresh = new RefreshControl(m_context, m_refreshTimer, *m_refreshButton, [this] { return drawBoard(); }, this);
    new ConnectionStatus(*m_refresh, *statusBar());
    // Every redraw ends in refreshBoard(), which puts up the title.
    m_navigation = new DateNavigation(m_context, *m_down, *m_picker, *m_up, *this, {}, this);
    new ViewCommands(m_context, *this, *this, *m_oper, *m_down, *m_up, *m_navigation, this);

    new ViewOptions(m_context, *this, *this, this);

    // Every toolbar command stops the refresh first.
    auto *toolbar = new ToolbarCommands(m_context, *this, *this, this);
    toolbar->setCommand(2, [this] { openProject(); });
    toolbar->setNewCard([this](int panel) { m_interaction->newCardFromToolbar(panel); });
    toolbar->setCommand(6, [this] {
        // A card chosen in Find is opened through the board interaction, and Find is given what
        // openCard returns.
        FindDialog::open(m_context, *this, [this](qint64 ref) -> QObject * { return m_interaction->openCard(ref); },
                         this);
    });
    EditMenuGuards::connectFindAndReplace(m_context, *this, [this] {
        // Replace gets the board's headings as they are when the command runs.
        ReplaceDialog::open(m_context, *this, m_board->layout().headings, this);
    });
    connectProjectFiles(*toolbar);
    connectCardTools(*toolbar);

    m_fastCreate = new FastCreateBar(m_context, *m_autoField, *m_autoComp,
                                     [this](qint64 ref) { m_interaction->newCardFromTemplate(ref); }, this);
    connect(m_interaction, &BoardInteraction::cardSaved, m_fastCreate, &FastCreateBar::cardSaved);

    // Reports, the card report and "Print Panels" (mnuPrint and toolbar button 4).
    PrintDialogs *printDialogs = m_options.printDialogs;
    // Print dialogs given in the options are used as they are. Otherwise the window makes its own
    // Qt dialogs and owns them through m_ownPrintDialogs.
    if (!printDialogs) {
        m_ownPrintDialogs = std::make_unique<QtPrintDialogs>(m_context.dialogs, this);
        printDialogs = m_ownPrintDialogs.get();
    }
    // The reports ask for the view when they run, so they always use whichever view the board has
    // at that time.
    m_reports = new ReportCommands(m_context, *this, *printDialogs, [this] { return m_board->view(); }, this);
    m_reports->connectMenus(*this);
    toolbar->setCommand(4, [this] { m_reports->printPanels(); });

    (new HelpCommands(m_context, this, m_options.folders.program, {}, this))->connectMenu(*this);

    // The settings dialog keeps the refresh off while it is open; its OK
    // reloads the board, its Cancel gives the board the focus back.
    connect(action(QStringLiteral("mnuSettingsProj")), &QAction::triggered, this, [this] {
        CommandRunner(m_context, *this).runDeciding(QStringLiteral("Settings Form Load"), [this] {
            // SettingsDialog::open answering true asks nothing more of the runner. Answering false
            // asks it to resume the refresh.
            return SettingsDialog::open(m_context, *this, windowTitle()) ? AfterCommand::Nothing : AfterCommand::Resume;
        });
    });

    m_menus.password->setEnabled(true);
    connect(m_menus.password, &QAction::triggered, this, [this] {
        // The refresh is paused before the dialog shows, including when the dialog already exists.
        pauseUntilBack();
        // The dialog lives for the run (it counts wrong attempts); pause the
        // refresh whenever it shows.
        if (SetPasswordDialog *dialog = showChangePassword(m_context, this);
            dialog && !dialog->property("pausesRefresh").toBool()) {
            // The property marks a dialog that is already hooked, so using the menu item again
            // does not hook the same dialog twice.
            dialog->setProperty("pausesRefresh", true);
            m_refresh->pauseWhileOpen(*dialog);
        }
    });
}

// Runs the startup sequence for the command line. A run that declines closes the window and
// returns false. A KivError is reported, and may be followed by Open; it still returns true,
// because the window stays. On success the recent list is filled, the project file is checked, and
// the board is loaded.
bool MainWindow::start(const QString &commandLine)
{
    StartupSequence startup(m_context, m_options.signOn, m_options.folders);
    try {
        if (!startup.run(commandLine)) {
            close();
            return false;
        }
        loadMruMenu();
        startup.checkProjectFile();
    } catch (const KivError &error) {
        // A wait cursor left by the failed step is taken back before the report shows its message.
        QApplication::restoreOverrideCursor();
        if (startup.reportFailure(error))
            openProject();
        return true;
    }
    reloadBoard();
    return true;
}

// Hides every recent item, then shows only those the settings list, each with its caption. An
// entry whose index lies outside the menu's items is skipped. Errors are reported under "Most
// Recently Used", with Open offered.
void MainWindow::loadMruMenu()
{
    ErrorReport(m_context, [this] { openProject(); }).guard(QStringLiteral("Most Recently Used"), [this] {
        const QList<MruEntry> entries = Mru::loadMruMenu(m_context.settings);
        for (QAction *entry : m_menus.recent)
            entry->setVisible(false);
        for (const MruEntry &entry : entries) {
            if (entry.index < 0 || entry.index >= m_menus.recent.size())
                continue;
            QAction *action = m_menus.recent.at(entry.index);
            action->setText(entry.caption);
            action->setVisible(true);
        }
    });
}

// Returns true only when the user chose a project. Only then are the refresh and the date controls
// reset for it.
bool MainWindow::chooseProject(const QString &startAt)
{
    bool chosen = false;
    CommandRunner(m_context, *this).step(QStringLiteral("regWrite error"), [this, &chosen, &startAt] {
        chosen = ProjectOpener(m_context).choose(startAt) == OpenChoice::Chosen;
    });
    if (chosen)
        resetViewControls();
    return chosen;
}

void MainWindow::openProject() { openProjectAt(QString()); }

void MainWindow::openProjectAt(const QString &startAt)
{
    if (!chooseProject(startAt))
        return;
    reloadBoard();
    loadMruMenu();
}

// The pause is held for the whole command and ends when it returns. The dialog starts at the
// current project's server when the project path parses as a location. Cancel, or a dialog with no
// location, returns with nothing changed.
void MainWindow::openServerProject()
{
    const RefreshPause pause = pauseRefresh();
    ServerProjectDialog dialog(this);
    if (const auto current = ProjectLocation::parse(m_context.session.projectPath))
        dialog.setServer(*current);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::optional<QString> location = dialog.location();
    if (!location)
        return;
    CommandRunner(m_context, *this).step(QStringLiteral("regWrite error"), [this, &location] {
        ProjectOpener(m_context).chooseLocation(*location);
    });
    resetViewControls();
    reloadBoard();
    loadMruMenu();
}

void MainWindow::openRecent(int index)
{
    if (index < 0 || index >= m_menus.recent.size())
        return;
    const QString caption = m_menus.recent.at(index)->text();
    // The caption is "&1 " followed by the path.
    m_projectFiles->openRecent(index, caption.mid(3));
}

// New, Save As and Compact each share one command between the menu item and toolbar buttons 1, 3
// and 9, and each item is enabled here.
void MainWindow::connectProjectFiles(ToolbarCommands &toolbar)
{
    m_projectFiles = std::make_unique<ProjectFileCommands>(m_context, *this, *this);

    const struct {
        const char *item;
        int button;
        std::function<void()> command;
    } commands[] = {{"mnuNew", 1, [this] { m_projectFiles->newProject(); }},
                    {"mnuAs", 3, [this] { m_projectFiles->saveAs(); }},
                    {"mnuCompact", 9, [this] { m_projectFiles->compact(); }}};
    for (const auto &entry : commands) {
        QAction *item = action(QString::fromLatin1(entry.item));
        item->setEnabled(true);
        connect(item, &QAction::triggered, this, entry.command);
        toolbar.setCommand(entry.button, entry.command);
    }

    // Button 7: re-analysis; the Settings menu leads back to the normal board.
    connect(action(QStringLiteral("mnuNormalBoard")), &QAction::triggered, this, [this] {
        CommandRunner(m_context, *this).run(
            QStringLiteral("Normal Board Click"), [this] { m_context.document.setFlipMode(false); },
            AfterCommand::Reload);
    });
    // Button 7 opens the flip dialog.
    toolbar.setCommand(7, [this] { FlipDialog::open(m_context, *this); });
}

void MainWindow::connectCardTools(ToolbarCommands &toolbar)
{
    // The panel list of the transfer and delete dialogs: the board's headings.
    const auto headings = [this] { return m_board->layout().headings.mid(0, highestPanel()); };

    QAction *transfer = action(QStringLiteral("mnuTransfer"));
    transfer->setEnabled(true);
    connect(transfer, &QAction::triggered, this, [this, headings] { TransferDialog::open(m_context, *this, headings()); });

    QAction *import = action(QStringLiteral("mnuImport"));
    import->setEnabled(true);
    connect(import, &QAction::triggered, this, [this] { ImportDialog::open(m_context, *this); });

    QAction *deleted = action(QStringLiteral("mnuDeletedCards"));
    deleted->setEnabled(true);
    connect(deleted, &QAction::triggered, this, [this] { DeletedCardsDialog::open(m_context, *this, this); });

    // Remove Old KivCards offers the project's Save As before its dialog.
    const auto removeOldCards = [this, headings] {
        // DeleteCommand is given Save As so that it can offer it before deleting.
        DeleteCommand(m_context, *this, [this] { m_projectFiles->saveAs(); }, headings).run();
    };
    QAction *remove = action(QStringLiteral("mnuDelete"));
    remove->setEnabled(true);
    connect(remove, &QAction::triggered, this, removeOldCards);
    toolbar.setCommand(8, removeOldCards);
}

// Loads the board for today inside runReload. If the load offers to open a project and the user
// chooses one, the loop tries again with that project. Any other failure, or a declined choice,
// ends the loop. The recent list is reloaded once at the end if any project was chosen.
void MainWindow::reloadBoard()
{
    bool listChanged = false;
    for (;;) {
        // Today is read afresh on each pass and set as the displayed date before the load.
        const QDate today = QDate::currentDate();
        m_context.document.setDisplayedDate(today);
        // The Load shows messages: no timed refresh may run inside it.
        BoardLoadOutcome outcome = BoardLoadOutcome::Unloaded;
        m_refresh->runReload([&] {
            outcome = m_board->load(today);
            // The answer tells runReload whether the load succeeded.
            return outcome == BoardLoadOutcome::Loaded;
        });
        if (outcome == BoardLoadOutcome::Loaded) {
            afterLoad(today);
            break;
        }
        if (outcome != BoardLoadOutcome::OfferOpenProject || !chooseProject())
            break;
        listChanged = true;
    }
    if (listChanged)
        loadMruMenu();
}

void MainWindow::showLoadedBoard()
{
    const QString caption = m_board->layout().windowCaption;
    // For example, the caption "Sales" gives the title "KivCards - [Sales]". An empty caption
    // leaves plain "KivCards".
    setWindowTitle(caption.isEmpty() ? QStringLiteral("KivCards")
                                     : QStringLiteral("KivCards - [%1]").arg(caption));
    applyView();
}

void MainWindow::afterLoad(const QDate &today)
{
    showLoadedBoard();
    m_refresh->refreshBoard();
    m_fastCreate->fillFields();
    // A project with a timed refresh has that refresh resumed right away. An interval of 0 leaves
    // it off.
    if (m_context.document.options.refreshInterval > 0)
        backAtBoard();
    // The board is drawn: now the day's backup copy and compaction, away
    // from the window's thread (a read-only project gets neither, and a
    // server keeps its own backups and reclaims space by itself).
    const bool server = m_context.db.isServer();
    if (!m_context.db.isReadOnly() && !server)
        m_housekeeping->start(m_context.session.projectPath, today);
    // Compact is switched off for a server project. The word index is also started only for a
    // writable file.
    showServerOnlyCommands(server);
    buildWordIndexIfMissing();
}

// Covers both the menu item and its toolbar button, and skips whichever is missing. The file tip
// is saved once in a property, so that opening a file project after a server project restores it.
void MainWindow::showServerOnlyCommands(bool server)
{
    const QString compactTip =
        server ? QStringLiteral("A project on a server is compacted by the server itself (autovacuum)") : QString();
    for (const QString &name : {QStringLiteral("mnuCompact"), QStringLiteral("tbrMainButton9")}) {
        QAction *compact = action(name);
        if (!compact)
            continue;
        // The tip it has for a file, kept the first time.
        if (!compact->property("fileToolTip").isValid())
            compact->setProperty("fileToolTip", compact->toolTip());
        compact->setEnabled(!server);
        compact->setToolTip(server ? compactTip : compact->property("fileToolTip").toString());
    }
}

// Stops a build that belongs to another project. It then starts one only for a writable file
// project whose index is not complete. A KivError leaves things as they are.
void MainWindow::buildWordIndexIfMissing()
{
    ProjectDatabase &db = m_context.db;
    try {
        // The build of another project's index stops where it is.
        if (m_indexBuild->projectPath() != db.path())
            m_indexBuild->stop();
        if (!db.isReadOnly() && !db.isServer() && !FullTextIndex::isComplete(db))
            m_indexBuild->start(db.path());
    } catch (const KivError &) {
        // Find scans without the index; the next opening tries again.
    }
}

void MainWindow::applyView()
{
    const BoardViewOptions &options = m_context.document.options;
    const ViewPresentation view = UserView::presentation(m_context.document, m_context.session.settings);
    for (QAction *item : m_menus.periodView->actions())
        item->setChecked(item->isCheckable() && item->text() == view.checkedPeriodItem);
    for (QAction *item : m_menus.dateView->actions())
        item->setChecked(item->text() == view.checkedDateItem);
    const QString bandText = m_board->layout().operText;
    // The board layout's text wins; the view's text is used when the layout's is empty.
    m_oper->setText(bandText.isEmpty() ? view.operText : bandText);
    m_down->setToolTip(view.backTip);
    m_up->setToolTip(view.forwardTip);

    const struct {
        const char *name;
        bool on;
    } switches[] = {
        {"mnuCount", options.showCount},       {"mnuReminder", options.remindMe},
        {"mnuBlock", options.blockTime},       {"mnuBtnSwap", options.swapButtons},
        {"mnuPnlOne", options.ignorePanel1},   {"mnuDedDate", options.deduceDate},
        {"mnuShowQTime", options.showQueueTime}, {"mnuSFont", options.useSmallFonts},
    };
    // Each switch's menu item is checked exactly when its option is on.
    for (const auto &option : switches)
        action(QString::fromLatin1(option.name))->setChecked(option.on);
}

// Tells the refresh control that the project is closing. It then puts the timer back to one second
// and the date buttons' tips back to one day.
void MainWindow::resetViewControls()
{
    m_refresh->projectClosing();
    m_refreshTimer.setInterval(1000);
    m_down->setToolTip(BackOneDay);
    m_up->setToolTip(ForwardOneDay);
}

bool MainWindow::refreshBoard()
{
    // A command that deleted many cards left their texts for the index's
    // build steps to take out.
    if (m_context.db.isOpen())
        buildWordIndexIfMissing();
    // Through the refresh control, which keeps the timer off while the
    // board reloads.
    return m_refresh->refreshBoard();
}

bool MainWindow::loadAgainForNewSettings()
{
    // Another user saved the project settings: the board is built again from
    // them, keeping the date it shows.
    if (m_board->load(QDate::currentDate()) != BoardLoadOutcome::Loaded)
        return false;
    // On a failed load it returned false above, leaving the title and the fast-create fields as
    // they were.
    showLoadedBoard();
    m_fastCreate->fillFields();
    return true;
}

// Called by the refresh control on every tick. It returns false when no board is loaded, or when a
// reload for new settings fails. Otherwise it returns what the board's refresh answers.
bool MainWindow::drawBoard()
{
    if (!m_board->isLoaded())
        return false;
    if (m_board->settingsChangedSinceLoad() && !loadAgainForNewSettings())
        return false;
    // The title first: the refresh draws the new board before it says
    // anything about it.
    if (BoardView *view = m_board->view())
        view->canvas()->setTitle(boardTitle(m_context.session.settings, m_context.document,
                                            m_context.document.displayedDate()));
    return m_board->refresh(m_context.document.displayedDate());
}

QDate MainWindow::displayedDate() const { return m_context.document.displayedDate(); }

// The number of panels in the loaded board's geometry.
int MainWindow::highestPanel() const { return m_board->layout().geometry.panelCount(); }

void MainWindow::focusBoard()
{
    // The refresh resumes even when there is no view to take the focus.
    if (BoardView *view = m_board->view())
        view->focusSink()->setFocus();
    backAtBoard();
}

void MainWindow::setHiddenCard(int cardButton)
{
    if (BoardView *view = m_board->view())
        view->canvas()->setHiddenCard(cardButton);
}

void MainWindow::setPanelHeading(int panel, const QString &heading)
{
    if (BoardView *view = m_board->view())
        view->canvas()->setHeading(panel, heading);
}

void MainWindow::dragButtonsChanged() { m_interaction->updateDragButton(); }

// The interface's method is const, but dialogs need a non-const parent.
QWidget *MainWindow::dialogParent() const { return const_cast<MainWindow *>(this); }

QString MainWindow::programFolder() const { return m_options.folders.program; }

void MainWindow::printCard(qint64 ref) { m_reports->printCardReport(ref); }

RefreshPause MainWindow::pauseRefresh() { return m_refresh->pause(); }

void MainWindow::pauseUntilBack() { m_refresh->pauseUntilBack(); }

void MainWindow::backAtBoard() { m_refresh->backAtBoard(); }

void MainWindow::fileMenuOpening()
{
    // While the board is busy the File menu warns but still opens.
    if (m_context.document.boardBusy)
        m_context.dialogs.message(QStringLiteral("KivCards Lite File Menu"), busyExitText());
    pauseUntilBack();
}

void MainWindow::editMenuOpening()
{
    pauseUntilBack();
    // The menu still opens; the commands a read-only user may not use refuse
    // on their own.
    UserRights::refuse(m_context, UserRights::Guarded::EditMenu);
}

// Refused while the board is busy. Otherwise close() goes through closeEvent, which checks again.
void MainWindow::exitProgram()
{
    if (m_context.document.boardBusy) {
        m_context.dialogs.message(QStringLiteral("Exit KivCards"), busyExitText());
        return;
    }
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The close box is refused in the same way, with its own message. Accepting it first pauses
    // the refresh, so no timed refresh runs while the window closes.
    if (m_context.document.boardBusy) {
        m_context.dialogs.message(QStringLiteral("Exit KivCards"), busyCloseText());
        event->ignore();
        return;
    }
    pauseUntilBack();
    event->accept();
}
