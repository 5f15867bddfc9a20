#pragma once

#include "board/refreshpause.h"
#include "store/dailyhousekeeping.h"

#include <QObject>

class BoardCommands;
class QStatusBar;

// The day's housekeeping of the open project (DailyHousekeeping) as the main
// window shows it: a quiet line in the status bar while the copy or the
// compaction runs, cleared after (or a line saying why the copy could not be
// made), and the board's timed refresh held off while the project is
// compacted, so that the window never stops to wait for the compaction's
// lock. The user's own work goes on; a save may wait for the compaction.
class HousekeepingStatus : public QObject {
    Q_OBJECT
public:
    HousekeepingStatus(QStatusBar &bar, BoardCommands &board, QObject *parent = nullptr);
    ~HousekeepingStatus() override;

    // Starts the day's work for the project at path (see
    // HousekeepingRunner::start) once the window has dealt with the events
    // waiting now, the drawing of the board among them.
    void start(const QString &path, const QDate &today);
    // Stops a run under way and waits for it (the window closing).
    void stop();
    HousekeepingRunner &runner() { return m_runner; }

    static inline const QString CopyingText = QStringLiteral("Making today's backup copy ...");
    static inline const QString CompactingText = QStringLiteral("Compacting the project ...");
    static QString failedText(const KivError &error);

private:
    void stepStarted(DailyHousekeeping::Step step);
    void finished(const DailyHousekeeping::Outcome &outcome);

    QStatusBar &m_bar;
    BoardCommands &m_board;
    HousekeepingRunner m_runner;
    RefreshPause m_compacting;
};
