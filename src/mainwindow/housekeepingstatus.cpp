/*
 * Shows the day's housekeeping in the status bar. The runner's step signals put up the copying or
 * compacting line, and its finished signal clears the line or puts up the failure. While the
 * compaction step runs, a RefreshPause taken from the board holds the timed refresh off. That
 * pause lives in m_compacting until finished or stop ends it, whichever comes first.
 */
#include "mainwindow/housekeepingstatus.h"

#include "board/boardcommands.h"

#include <QStatusBar>
#include <QTimer>

HousekeepingStatus::HousekeepingStatus(QStatusBar &bar, BoardCommands &board, QObject *parent)
    : QObject(parent), m_bar(bar), m_board(board)
{
    connect(&m_runner, &HousekeepingRunner::stepStarted, this, &HousekeepingStatus::stepStarted);
    connect(&m_runner, &HousekeepingRunner::finished, this, &HousekeepingStatus::finished);
}

// Stopping first ends the pause and the status line while the bar and the board are still there.
HousekeepingStatus::~HousekeepingStatus() { stop(); }

QString HousekeepingStatus::failedText(const KivError &error)
{
    return QStringLiteral("Today's backup copy could not be made: ") + error.description();
}

void HousekeepingStatus::start(const QString &path, const QDate &today)
{
    // After the events already waiting, the board's first paint among them:
    // the copy's thread does not compete with it.
    QTimer::singleShot(0, this, [this, path, today] { m_runner.start(path, today); });
}

void HousekeepingStatus::stop()
{
    // With no run under way, the bar is left alone, so a message that something else put there is
    // kept.
    if (!m_runner.isRunning())
        return;
    m_runner.stop();
    // The pause is ended here as well, because a run that is stopped never reaches finished.
    m_compacting.end();
    m_bar.clearMessage();
}

void HousekeepingStatus::stepStarted(DailyHousekeeping::Step step)
{
    if (step == DailyHousekeeping::Step::Compacting) {
        // The pause is kept in a member, so the refresh stays held until the compaction's run
        // ends.
        m_compacting = m_board.pauseRefresh();
        m_bar.showMessage(CompactingText);
        return;
    }
    m_bar.showMessage(CopyingText);
}

void HousekeepingStatus::finished(const DailyHousekeeping::Outcome &outcome)
{
    // The pause is ended whether the run succeeded or failed.
    m_compacting.end();
    if (outcome.error)
        m_bar.showMessage(failedText(*outcome.error));
    else
        m_bar.clearMessage();
}
