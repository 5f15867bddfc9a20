#pragma once

#include "common/kiverror.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;

// The day's backup copy of a project and, when it is worth it, its
// compaction (DailyBackup), as the first program to open the project on a
// day makes them once its board is drawn. They run on a connection of their
// own, opened, used and closed on the thread that runs them (a Qt SQL
// connection belongs to the thread that made it).
//
// Never two at once, whichever computers the programs run on: the run holds
// a lock file in the AutoBackup folder (QLockFile: made only when no other
// exists, with the system's lock on it) while it decides and works. A program
// that finds the lock held leaves the day's work to its holder; one that
// finds today's copy made has nothing to do. A lock left by a program that
// ended without removing it is taken over: at once on the same computer,
// after StaleLockMinutes from another.
class DailyHousekeeping {
public:
    enum class Step { Copying, Compacting };

    struct Outcome {
        bool copied = false;         // this run made today's copy
        bool compacted = false;      // this run compacted the project
        bool heldElsewhere = false;  // another program was at it: nothing done
        bool stopped = false;        // stop() ended it: no copy left, the project as it was
        std::optional<KivError> error;  // the copy could not be made
    };

    // Told, on the running thread, when a step starts and before every
    // slice of the copy.
    using Progress = std::function<void(Step)>;

    DailyHousekeeping(QString projectPath, const QDate &today);

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // The day's work on the calling thread. Never throws.
    Outcome run();
    // From any thread: a copy under way stops at its next slice (its private
    // file removed), a compaction stops and rolls back.
    void stop() { m_stop = true; }

    // The lock file of a project's daily work.
    static QString lockPath(const QString &projectPath);
    static constexpr int StaleLockMinutes = 60;

private:
    Outcome work();

    QString m_path;
    QDate m_today;
    Progress m_progress;
    std::atomic<bool> m_stop{false};
};

// Runs the day's housekeeping of a project on a thread of its own and tells
// the thread that made it what is going on. Destroying it (the window
// closing) stops a run and waits for it, which takes a moment: the copy is
// abandoned, its private file removed, a compaction rolled back.
class HousekeepingRunner : public QObject {
    Q_OBJECT
public:
    explicit HousekeepingRunner(QObject *parent = nullptr);
    ~HousekeepingRunner() override;

    // Starts the day's work for the project at path, unless it is already
    // running for it; a run for another project is stopped first.
    void start(const QString &path, const QDate &today);
    // Stops a run and waits until it has ended (finished() is not emitted).
    void stop();
    bool isRunning() const { return m_thread != nullptr; }
    // The project of the run under way (empty when none).
    const QString &path() const { return m_path; }

signals:
    void stepStarted(DailyHousekeeping::Step step);
    void finished(const DailyHousekeeping::Outcome &outcome);

private:
    void ended();

    std::unique_ptr<DailyHousekeeping> m_work;
    QThread *m_thread = nullptr;
    QString m_path;
    int m_run = 0;  // counts the runs started
    DailyHousekeeping::Outcome m_outcome;  // written by the run, read once it has ended
};
