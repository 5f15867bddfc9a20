#pragma once

#include "board/boardlayout.h"
#include "board/boardmessages.h"
#include "store/orgsettings.h"
#include "store/userview.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class BoardView;
class KivError;
class QMainWindow;
struct AppContext;

// How a load of the board window ended.
enum class BoardLoadOutcome {
    Loaded,            // the board shows the project
    OfferOpenProject,  // the file cannot be used as a project: the user picks another
    Unloaded,          // an unexpected error was reported; the board stays unloaded
};

// The steps of the board window's Load that work on the project file, in
// order: the check that the file is a project (before anything is written to
// it), the check of its version (an older file upgraded, a newer one
// read-only); a new shared connection; the user recorded in tblUsers; the
// user's options and view; the organisation settings. The day's backup and
// compaction are not among them, nor the word index of a project that lacks
// it: the main window starts them once the board is drawn
// (DailyHousekeeping, IndexBuildJob).
class BoardLoadSequence {
public:
    struct Result {
        bool readOnly = false;  // opened read-only: no backup, no compaction, no user row
        QString schemaNotice;   // what the check of the file's version has to tell the user
        ReloadRequest reload;
        OrgSettings settings;
    };

    explicit BoardLoadSequence(AppContext &context) : m_context(context) {}

    // Throws KivError when a step fails.
    Result openProject(const QDate &today);

    // The Load's failure handling: shows the message for the error and says
    // what follows. 0x80004005 and 0x80040E37 have messages of their own and
    // offer another project; error 70 goes to the error report and offers
    // another project; every other error goes to the error report and leaves
    // the board unloaded.
    static BoardLoadOutcome reportFailure(AppContext &context, const KivError &error);

    static inline const QString Operation = QStringLiteral("Main Form Load");
    // The one-line notice of a project opened read-only.
    static inline const QString ReadOnlyText =
        QStringLiteral("This project cannot be written here, so it is open read-only: no daily backup or "
                       "compaction was made and changes cannot be saved.");

private:
    AppContext &m_context;
};

// The board window frmMain inside the main window: loads the project into a
// new BoardView, shows it as the main window's central widget, and unloads it
// again. While no board is loaded an empty workspace stands in its place.
class BoardWindow : public QObject {
    Q_OBJECT
public:
    BoardWindow(AppContext &context, QMainWindow &frame);
    ~BoardWindow() override;

    // The Load for the session's project up to the built board (without
    // its cards), the board showing the given date. Failures are reported as
    // BoardLoadSequence says.
    BoardLoadOutcome load(const QDate &today);
    void unload();
    bool isLoaded() const;
    // Whether the project's settings in the file differ from those the board
    // was built with (another user saved them).
    bool settingsChangedSinceLoad();

    // RefreshBoard: selects and places the cards of the displayed date and
    // shows them. An error is reported under "MainRefresh" (the refresher
    // has already cleared boardBusy). Returns false when there was an error
    // or no board is loaded.
    bool refresh(const QDate &displayed);
    static inline const QString RefreshOperation = QStringLiteral("MainRefresh");

    // What the error report runs after error 70 (the open-project dialog).
    void setOpenProjectHook(std::function<void()> hook) { m_openProject = std::move(hook); }

    // frmMain, or nullptr when the board is unloaded.
    BoardView *view() const;
    const BoardLayout &layout() const { return m_layout; }

signals:
    // A new board view was made (connect to its signals here).
    void viewCreated(BoardView *view);
    // A refresh loaded cards; the tool tip is for cmdRefresh.
    void refreshed(const QString &refreshToolTip);

private:
    void showPlaceholder();

    AppContext &m_context;
    QMainWindow &m_frame;
    QPointer<BoardView> m_view;
    BoardLayout m_layout;
    OrgSettings m_loadedSettings;   // what the board was built from
    BoardMessageMemory m_messages;  // what the refreshes have said
    std::function<void()> m_openProject;
};
