#pragma once

#include "store/fulltextindex.h"

#include <QObject>
#include <QString>

#include <atomic>

class QThread;

// Builds a project's word index on a thread of its own, with a connection of
// its own, while the user works on the board: FullTextIndex's short steps,
// so that the user's and other users' saves only ever wait for one step.
// Progress and the end come as signals on the thread that made the job.
// Cancelling stops the build between two steps; the next build goes on from
// there.
class IndexBuildJob : public QObject {
    Q_OBJECT
public:
    explicit IndexBuildJob(QObject *parent = nullptr);
    // Cancels a running build and waits for its current step.
    ~IndexBuildJob() override;

    // Starts building the index of the project at path, unless a build of it
    // is running; a build of another project is cancelled first.
    void start(const QString &projectPath);
    void cancel();
    // Cancels a running build and waits for it to stop.
    void stop();
    bool isRunning() const;
    const QString &projectPath() const { return m_path; }

signals:
    void progressed(qint64 cardsDone, qint64 cards);
    // The build ended (built, stopped, or given up for the reason given).
    void finished(IndexBuild::Outcome outcome, const QString &reason);

private:
    void run(const QString &path);

    QThread *m_thread = nullptr;
    QString m_path;
    std::atomic<bool> m_cancelled{false};
};
