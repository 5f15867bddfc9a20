#include "mainwindow/refreshcontrol.h"

#include "common/dialogs.h"
#include "common/kiverror.h"
#include "common/errorreport.h"
#include "store/appcontext.h"

#include <QAbstractButton>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace RefreshWarnings {

void refreshNotSet(Dialogs &dialogs) { dialogs.message(NotSetTitle, NotSetText, MessageIcon::Information); }

void reminderAffected(Dialogs &dialogs) { dialogs.message(ReminderTitle, ReminderText, MessageIcon::Information); }

}  // namespace RefreshWarnings

RefreshTicker::Step RefreshTicker::tick(qint32 refreshInterval)
{
    const int seconds = refreshInterval / 1000;
    if (seconds > 60) {
        // Counted in one-second ticks. An interval shortened while the count
        // was above it refreshes at the next tick rather than never.
        if (++m_count < seconds)
            return {CountingTickMs, false};
        m_count = 0;
        return {CountingTickMs, true};
    }
    return {refreshInterval, true};
}

ProjectChangeWatch::Stamp ProjectChangeWatch::current()
{
    Stamp stamp;
    stamp.dataVersion = m_db.dataVersion();
    stamp.path = m_db.path();
    stamp.connection = m_db.generation();
    return stamp;
}

bool ProjectChangeWatch::showsTimeOfDay(const ProjectSession &session, const BoardDocument &document)
{
    return session.settings.useDate && document.options.remindMe;
}

bool ProjectChangeWatch::mustReload(const ProjectSession &session, const BoardDocument &document)
{
    return session.assistMode || showsTimeOfDay(session, document);
}

namespace {

// Pauses the refresh while the watched dialog is shown.
class DialogRefreshPause : public QObject {
public:
    DialogRefreshPause(RefreshControl &refresh, QWidget &dialog) : QObject(&dialog), m_refresh(refresh)
    {
        dialog.installEventFilter(this);
        if (dialog.isVisible())
            m_pause = m_refresh.pause();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            m_pause = m_refresh.pause();
        } else if (event->type() == QEvent::Hide) {
            m_pause.end();
            m_refresh.backAtBoard();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    RefreshControl &m_refresh;
    RefreshPause m_pause;
};

}  // namespace

RefreshControl::RefreshControl(AppContext &context, QTimer &timer, QAbstractButton &button, BoardRefresh refreshBoard,
                               QObject *parent)
    : QObject(parent), m_context(context), m_timer(timer), m_button(&button),
      m_refreshBoard(std::move(refreshBoard)), m_watch(context.db)
{
    connect(&m_timer, &QTimer::timeout, this, &RefreshControl::tick);
    // The board is to show another date or view: the next tick reloads it
    // even when the project has not changed.
    connect(&context.document, &BoardDocument::changed, this, [this] { m_watch.forget(); });
    connect(&button, &QAbstractButton::clicked, this, &RefreshControl::toggleRefresh);
    connect(&m_serverChanges, &ServerChanges::changed, this, &RefreshControl::announcedChange);
    // A dropped listening connection: a reload now opens a new one, or finds
    // the server gone and says so.
    connect(&m_serverChanges, &ServerChanges::connectionDropped, this, &RefreshControl::announcedChange);
    connect(&m_reconnect, &ServerReconnect::serverBack, this, &RefreshControl::serverBack);
    context.db.setConnectionLossListener([this] { connectionLost(); });
    button.setEnabled(true);
}

RefreshControl::~RefreshControl() { m_context.db.setConnectionLossListener({}); }

void RefreshControl::connectionLost()
{
    m_watch.forget();
    const bool wasWaiting = m_reconnect.isWaiting();
    m_reconnect.start(m_context.db.serverProbe());
    if (!wasWaiting)
        emit connectionChanged(false, m_reconnect.lostAt());
}

void RefreshControl::serverBack()
{
    emit connectionChanged(true, {});
    ProjectDatabase &db = m_context.db;
    // The shared connection still marked lost was not opened again since:
    // whatever it holds is gone with the old server session.
    if (db.connectionLost() && !db.inWriteTransaction())
        db.replace();
    if (m_reloading) {
        m_reloadWhenBack = true;
        return;
    }
    m_heldAfterFailure = false;
    if (m_pauses.isPaused() || m_context.document.options.refreshInterval <= 0)
        return;  // the end of the pause, or the user, reads the board again
    refreshBoard();
}

QString RefreshControl::startedTip(qint32 refreshInterval)
{
    return QStringLiteral("Refresh Started every ") + QString::number(refreshInterval / 1000)
           + QStringLiteral(" seconds");
}

void RefreshControl::refreshPaused()
{
    m_timer.stop();
    if (m_button) {
        m_button->setText(RefreshOffCaption);
        m_button->setToolTip(SuspendedTip);
    }
}

void RefreshControl::refreshResumable()
{
    if (m_context.document.options.refreshInterval != 0 && !m_heldAfterFailure) {
        if (m_button)
            m_button->setText(RefreshOnCaption);
        // A reload in progress starts the timer when it ends.
        if (!m_reloading)
            startTimerIfWanted();
    } else {
        m_timer.stop();
        if (m_button)
            m_button->setText(RefreshOffCaption);
    }
}

void RefreshControl::startTimerIfWanted()
{
    const BoardDocument &document = m_context.document;
    if (m_pauses.isPaused() || document.options.refreshInterval == 0 || m_heldAfterFailure)
        return;
    if (m_timer.interval() < RefreshTicker::CountingTickMs)
        m_timer.setInterval(RefreshTicker::CountingTickMs);
    m_timer.start();
}

bool RefreshControl::runReload(const std::function<bool()> &reload)
{
    if (m_reloading)
        return false;
    m_reloading = true;
    m_timer.stop();
    bool ok = false;
    try {
        ok = reload && reload();
    } catch (...) {
        m_reloading = false;
        m_heldAfterFailure = true;
        throw;
    }
    m_reloading = false;
    const bool serverBackMeanwhile = std::exchange(m_reloadWhenBack, false);
    m_heldAfterFailure = !ok && !serverBackMeanwhile;
    if (!ok && serverBackMeanwhile)
        m_timer.setInterval(RefreshTicker::CountingTickMs);  // read the board again soon
    if (!m_heldAfterFailure)
        startTimerIfWanted();
    else if (m_button)
        m_button->setText(RefreshOffCaption);
    return ok;
}

bool RefreshControl::refreshBoard()
{
    std::optional<ProjectChangeWatch::Stamp> before;
    try {
        before = currentStamp();
    } catch (const KivError &) {
        // The reload meets the same trouble and reports it.
    }
    return runReload([this, &before] {
        const bool ok = m_refreshBoard && m_refreshBoard();
        m_serverChanges.watch(m_context.db);
        if (ok && before)
            m_watch.loadedAt(*before);
        else
            m_watch.forget();
        return ok;
    });
}

void RefreshControl::announcedChange()
{
    // Paused, switched off or inside a reload: the next tick after the
    // pause finds the changed counter, as without an announcement.
    if (m_reloading || m_pauses.isPaused() || m_heldAfterFailure || m_context.document.options.refreshInterval <= 0)
        return;
    runReload([this] {
        bool ok = false;
        ErrorReport(m_context).guard(TickOperation, [&] { ok = timedReload(); });
        return ok;
    });
}

void RefreshControl::tick()
{
    if (m_reloading)
        return;  // a reload's box is showing; the reload restarts the timer
    if (m_button)
        m_button->setText(RefreshOnCaption);
    const qint32 interval = m_context.document.options.refreshInterval;
    if (interval <= 0) {
        // Refresh is off: a tick left over from before does nothing.
        m_timer.stop();
        return;
    }
    const RefreshTicker::Step step = m_ticker.tick(interval);
    m_timer.setInterval(step.timerInterval);
    if (!step.reload)
        return;
    runReload([this] {
        bool ok = false;
        ErrorReport(m_context).guard(TickOperation, [&] { ok = timedReload(); });
        return ok;
    });
}

bool RefreshControl::timedReload()
{
    // Read before the reload: a commit that lands during it moves the
    // counter again and is picked up by the next tick.
    const ProjectChangeWatch::Stamp now = currentStamp();
    if (!ProjectChangeWatch::mustReload(m_context.session, m_context.document) && m_watch.isUnchangedSinceLoad(now)) {
        ++m_skippedReloads;
        return true;
    }
    ++m_timedReloads;
    const bool ok = m_refreshBoard && m_refreshBoard();
    m_serverChanges.watch(m_context.db);
    if (ok)
        m_watch.loadedAt(now);
    else
        m_watch.forget();
    return ok;
}

ProjectChangeWatch::Stamp RefreshControl::currentStamp()
{
    try {
        return m_watch.current();
    } catch (const KivError &error) {
        if (error.number() != ErrorNumber::ProjectReplaced)
            throw;
        // Said once; the stamp of the file now at the path differs from the
        // loaded one, so the board is read again from it.
        ErrorReport(m_context).report(error, TickOperation);
        return m_watch.current();
    }
}

void RefreshControl::toggleRefresh()
{
    BoardDocument &document = m_context.document;
    if (m_button)
        m_button->setEnabled(false);
    if (m_timer.isActive()) {
        pauseUntilBack();
        m_savedInterval = document.options.refreshInterval;
        document.options.refreshInterval = 0;
        if (m_button)
            m_button->setToolTip(SwitchedOffTip);
        if (document.options.remindMe)
            RefreshWarnings::reminderAffected(m_context.dialogs);
    } else {
        refreshBoard();
        if (m_savedInterval > 0)
            document.options.refreshInterval = m_savedInterval;
        if (m_button)
            m_button->setToolTip(startedTip(document.options.refreshInterval));
        if (document.options.refreshInterval == 0)
            RefreshWarnings::refreshNotSet(m_context.dialogs);
        backAtBoard();
    }
    if (m_button)
        m_button->setEnabled(true);
}

void RefreshControl::projectClosing()
{
    m_context.document.options.refreshInterval = 0;
    m_timer.setInterval(RefreshTicker::CountingTickMs);
    m_watch.forget();
    if (m_reconnect.isWaiting()) {
        m_reconnect.stop();
        emit connectionChanged(true, {});
    }
}

void RefreshControl::pauseWhileOpen(QWidget &dialog) { new DialogRefreshPause(*this, dialog); }
