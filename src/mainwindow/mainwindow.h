#pragma once

#include "board/boardcommands.h"
#include "editor/cardeditor.h"
#include "mainwindow/menus.h"
#include "mainwindow/projectfilecommands.h"
#include "mainwindow/startup.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

class BoardInteraction;
class ProjectFileCommands;
class ToolbarCommands;
class DateNavigation;
class FastCreateBar;
class HousekeepingStatus;
class RefreshControl;
class BoardWindow;
class IndexBuildJob;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolBar;
class PrintDialogs;
class ReportCommands;
struct AppContext;

// What the main window needs from outside besides the context: the sign-on
// step of start-up and the folders a starter project may be made in.
struct MainWindowOptions {
    SignOnStep signOn;       // empty: the sign-on dialog (or the first-time set-up)
    InstallFolders folders;  // empty: the program's folder and the user's data folder
    PrintDialogs *printDialogs = nullptr;  // empty: the real report preview and printer dialog
};

// frmMDIMain: the menus, the cool bar with the toolbar, the fast-create
// boxes, the view caption, the refresh button and the date controls, the
// refresh timer, and the board window as its central widget. It runs the
// start-up, opens projects and closes the program.
class MainWindow : public QMainWindow, public BoardCommands, public CardPrinter, public ProjectFileWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppContext &context, MainWindowOptions options = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up: the main window's Load, then the board's. Returns false
    // when the start-up was abandoned (the program then ends).
    bool start(const QString &commandLine);

    // OpenProject: the open dialog and its checks, then the board reloaded
    // for the chosen project.
    void openProject() override;
    // File > Open Server Project...
    void openServerProject();
    void openProjectAt(const QString &startAt) override;
    // The recently-used entry index (0..3).
    void openRecent(int index);
    // Unloads the board and loads it again for projectPath.
    void reloadBoard() override;
    // Fills mnuFileMRU0..3 from the settings store.
    void loadMruMenu() override;
    // RefreshBoard for the board document's date (shown in DTPicker1).
    bool refreshBoard() override;
    QDate displayedDate() const override;

    RefreshPause pauseRefresh() override;
    void pauseUntilBack() override;
    void backAtBoard() override;

    // The rest of what the board offers to commands and dialogs.
    int highestPanel() const override;
    void focusBoard() override;
    void setHiddenCard(int cardButton) override;
    void setPanelHeading(int panel, const QString &heading) override;
    void dragButtonsChanged() override;
    QWidget *dialogParent() const override;
    QString programFolder() const override;

    // PrintCardReport for the card editor's print button.
    void printCard(qint64 ref) override;

    // What the project file commands need beyond the board.
    void resetViewControls() override;
    QString caption() const override { return windowTitle(); }

    // E&xit.
    void exitProgram();

    BoardWindow &board() const { return *m_board; }
    BoardInteraction &interaction() const { return *m_interaction; }
    const MainMenus &menus() const { return m_menus; }
    QAction *action(const QString &name) const { return m_menus.action(name); }
    QTimer &refreshTimer() { return m_refreshTimer; }
    RefreshControl &refreshControl() const { return *m_refresh; }
    HousekeepingStatus &housekeeping() const { return *m_housekeeping; }
    // The fast-create boxes cboAutoField and cboAutoComp.
    FastCreateBar &fastCreate() const { return *m_fastCreate; }
    // New, Save As, the recently-used entries and Compact; other commands
    // offer its saveAs().
    ProjectFileCommands &projectFiles() const { return *m_projectFiles; }
    // The background build of the open project's word index.
    IndexBuildJob &indexBuild() const { return *m_indexBuild; }

    static QString busyExitText();      // the Exit command's and the File menu's text
    static QString busyCloseText();     // the text when the window is being closed

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // RefreshBoard's own work: select, place and draw the cards of the date
    // the board shows, and put up the board's title.
    bool drawBoard();
    void buildCoolBar();
    void arrangeCoolBar();
    void connectCommands();
    bool chooseProject(const QString &startAt = QString());
    void afterLoad(const QDate &today);
    // Compact is the file's alone: disabled, with the reason, on a server.
    void showServerOnlyCommands(bool server);
    // Starts building the word index when the loaded project lacks it, or
    // has texts of removed cards to take out of it.
    void buildWordIndexIfMissing();
    void showLoadedBoard();
    bool loadAgainForNewSettings();
    void applyView();
    void connectFeatures();
    void connectProjectFiles(ToolbarCommands &toolbar);
    void connectCardTools(ToolbarCommands &toolbar);
    void fileMenuOpening();
    void editMenuOpening();

    AppContext &m_context;
    MainWindowOptions m_options;
    MainMenus m_menus;
    BoardWindow *m_board = nullptr;
    BoardInteraction *m_interaction = nullptr;
    RefreshControl *m_refresh = nullptr;
    DateNavigation *m_navigation = nullptr;
    FastCreateBar *m_fastCreate = nullptr;
    std::unique_ptr<ProjectFileCommands> m_projectFiles;
    std::unique_ptr<PrintDialogs> m_ownPrintDialogs;
    ReportCommands *m_reports = nullptr;
    IndexBuildJob *m_indexBuild = nullptr;
    HousekeepingStatus *m_housekeeping = nullptr;

    QToolBar *m_coolBar = nullptr;
    QWidget *m_band = nullptr;
    QComboBox *m_autoField = nullptr;
    QComboBox *m_autoComp = nullptr;
    QLineEdit *m_oper = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QPushButton *m_down = nullptr;
    QDateEdit *m_picker = nullptr;
    QPushButton *m_up = nullptr;
    QTimer m_refreshTimer;
};
