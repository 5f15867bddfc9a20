#pragma once

#include "board/refreshpause.h"
#include "store/serverchanges.h"
#include "store/serverreconnect.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Dialogs;
class ProjectDatabase;
class QAbstractButton;
class QTimer;
class QWidget;
struct AppContext;
class BoardDocument;
struct ProjectSession;

// The warnings given when the refresh ends up switched off.
namespace RefreshWarnings {
inline const QString NotSetTitle = QStringLiteral("Refresh Rate");
inline const QString NotSetText = QStringLiteral("Warning your current Refresh is O seconds AND not set");
inline const QString ReminderTitle = QStringLiteral("Refresh Set to zero");
inline const QString ReminderText = QStringLiteral("Warning, setting Refresh off will affect your Reminder!");

void refreshNotSet(Dialogs &dialogs);
void reminderAffected(Dialogs &dialogs);
}  // namespace RefreshWarnings

// How the refresh timer's ticks turn into board reloads. Intervals up to a
// minute run on the timer itself; longer ones are counted in one-second
// ticks.
class RefreshTicker {
public:
    static constexpr int CountingTickMs = 1000;

    struct Step {
        int timerInterval = CountingTickMs;  // the timer's interval from now on
        bool reload = false;                 // reload the board on this tick
    };

    // One tick with the refresh interval in force (ms, above 0).
    Step tick(qint32 refreshInterval);
    int count() const { return m_count; }

private:
    int m_count = 0;
};

// Tells whether the project has changed since the board last loaded its
// cards. SQLite's data_version moves whenever another connection (another
// user, another program) commits to the file; this program's own changes do
// not move it, and are shown by the explicit refresh that ends every command.
class ProjectChangeWatch {
public:
    struct Stamp {
        QString path;
        int connection = 0;  // the shared connection's generation
        qint64 dataVersion = 0;
        bool operator==(const Stamp &) const = default;
    };

    explicit ProjectChangeWatch(ProjectDatabase &db) : m_db(db) {}

    // The project's stamp now (opens the connection when closed).
    Stamp current();
    // The board shows the project as it was at this stamp.
    void loadedAt(const Stamp &stamp) { m_loaded = stamp; }
    void forget() { m_loaded.reset(); }
    bool isUnchangedSinceLoad(const Stamp &now) const { return m_loaded && *m_loaded == now; }

    // A timed reload must run even for an unchanged project while the board
    // shows something that depends on the time of day: the reminder.
    static bool showsTimeOfDay(const ProjectSession &session, const BoardDocument &document);
    // Assist mode asks before showing cards; the question is not skipped.
    static bool mustReload(const ProjectSession &session, const BoardDocument &document);

private:
    ProjectDatabase &m_db;
    std::optional<Stamp> m_loaded;
};

// The board's timed refresh: the timer tmrRefresh, the button cmdRefresh and
// the pauses (RefreshPauses): each pause stops the timer and shows the
// refresh off; when no pause is left the timer starts again. The board reload
// itself comes from the main window (RefreshBoard for the date in DTPicker1).
//
// A tick never overlaps a reload. A reload shows messages, and every message
// box runs an event loop, so the timer is off for the whole reload; a tick
// or an end of the last pause that comes meanwhile (the board's focus box taking the
// focus back from a box) starts nothing, and the reload's end starts the
// timer again unless the refresh is paused. A reload that fails keeps the
// timer off until the user acts (a command or the refresh button that
// refreshes the board again), so one failure gives one box.
//
// A timer tick that finds the project unchanged since its last timed reload
// does not reload it, so an idle board costs one cheap query per tick. The
// control watches the board document: once the board is to show another
// date or view (BoardDocument::changed), the next tick reloads it.
//
// On a server project another user's commit is announced (ServerChanges):
// the board reloads at once, as a tick would, without waiting for the
// timer; a paused refresh or one switched off waits as it does for ticks.
//
// A server connection that is lost (the failed statement's report says so
// once) holds the refresh like any failure, and the control waits for the
// server by itself (ServerReconnect), saying so with connectionChanged():
// the board shows the cards as they were until then. When the server takes
// a connection again, the board is read again at once (or at the end of the
// pause or reload under way) and the timer runs again.
class RefreshControl : public QObject, private RefreshPauses::Listener {
    Q_OBJECT
public:
    using BoardRefresh = std::function<bool()>;

    static inline const QString RefreshOffCaption = QStringLiteral("Refresh Off");
    static inline const QString RefreshOnCaption = QStringLiteral("Refresh On");
    static inline const QString SuspendedTip = QStringLiteral("Refresh switched off during Menu Options");
    static inline const QString SwitchedOffTip = QStringLiteral("Refresh Suspended");
    static inline const QString TickOperation = QStringLiteral("Timer Control");

    // Takes over the timer's timeout and the button's click, and enables the
    // button.
    RefreshControl(AppContext &context, QTimer &timer, QAbstractButton &button, BoardRefresh refreshBoard,
                   QObject *parent = nullptr);
    ~RefreshControl() override;

    // The pauses (see BoardCommands).
    [[nodiscard]] RefreshPause pause() { return m_pauses.pause(); }
    void pauseUntilBack() { m_pauses.pauseUntilBack(); }
    void backAtBoard() { m_pauses.backAtBoard(); }
    bool isPaused() const { return m_pauses.isPaused(); }
    RefreshPauses &pauses() { return m_pauses; }

    // RefreshBoard: always reloads, unless a reload is running already.
    // Returns false after an error (reported by the board), without a board,
    // or inside another reload.
    bool refreshBoard();

    // Runs a reload of the board (this refresh's own, or the board window's
    // whole Load) as described above; reload says whether it succeeded.
    bool runReload(const std::function<bool()> &reload);
    bool isReloading() const { return m_reloading; }
    // The last reload failed: the timer waits for the user.
    bool isHeldAfterFailure() const { return m_heldAfterFailure; }

    // A tick of tmrRefresh.
    void tick();
    // A click of cmdRefresh: refresh off (keeping the interval), or on again.
    void toggleRefresh();

    // Opening another project: the interval is emptied and the timer goes
    // back to one-second ticks until the new board has loaded.
    void projectClosing();

    // The dialog pauses the refresh while it shows; hiding it brings the
    // user back to the board.
    void pauseWhileOpen(QWidget &dialog);

    // The server connection is lost and the control waits for the server.
    bool isWaitingForServer() const { return m_reconnect.isWaiting(); }
    ServerReconnect &reconnect() { return m_reconnect; }

    // "Refresh Started every 45 seconds".
    static QString startedTip(qint32 refreshInterval);

    qint32 savedInterval() const { return m_savedInterval; }
    int tickCount() const { return m_ticker.count(); }
    // Timed reloads done and skipped (unchanged project) so far.
    int timedReloads() const { return m_timedReloads; }
    int skippedReloads() const { return m_skippedReloads; }

signals:
    // The server connection was lost (connected false, since when) or is
    // back.
    void connectionChanged(bool connected, const QDateTime &lostAt);

private:
    // The first pause or another: the timer stops and the button says so.
    void refreshPaused() override;
    // No pause left: the timer runs again when the refresh is on.
    void refreshResumable() override;
    // A tick's reload (skipped for an unchanged project); false when it
    // failed.
    bool timedReload();
    // The project's stamp; a project file replaced by another is reported
    // here, and the stamp is then the new file's.
    ProjectChangeWatch::Stamp currentStamp();
    // Starts the timer when the refresh is on and not paused.
    void startTimerIfWanted();
    // Another user committed to the server project.
    void announcedChange();
    // The project's server connection went / the server answers again.
    void connectionLost();
    void serverBack();

    AppContext &m_context;
    QTimer &m_timer;
    QPointer<QAbstractButton> m_button;
    BoardRefresh m_refreshBoard;
    RefreshTicker m_ticker;
    ProjectChangeWatch m_watch;
    ServerChanges m_serverChanges;
    ServerReconnect m_reconnect;
    bool m_reloadWhenBack = false;  // the server came back during a reload
    qint32 m_savedInterval = 0;
    bool m_reloading = false;
    bool m_heldAfterFailure = false;
    int m_timedReloads = 0;
    int m_skippedReloads = 0;
    // Last: the pauses held elsewhere end quietly once the control is gone.
    RefreshPauses m_pauses{this};
};
