/*
 * Runs FullTextIndex::ensure on a worker thread with its own ProjectDatabase and turns the build's
 * progress and outcome into the job's signals. ForwardedProgress queues each report to the job's
 * thread. The shared atomic flag lets cancel(), called from that thread, reach the build between
 * steps. start() stops any earlier thread before making a new one, so a job runs one build at a
 * time.
 */
#include "store/indexbuildjob.h"

#include "common/kiverror.h"
#include "store/projectdatabase.h"

#include <QMetaObject>
#include <QThread>

namespace {

// Passes the build's progress to the job's thread.
class ForwardedProgress : public IndexProgress {
public:
    ForwardedProgress(IndexBuildJob &job, const std::atomic<bool> &cancelled) : m_job(job), m_cancelled(cancelled) {}

    void started(qint64 cards) override
    {
        m_cards = cards;
        // Reports 0 done at once, so the receiver learns the total before the first step ends.
        advanced(0);
    }
    void advanced(qint64 cardsDone) override
    {
        const qint64 cards = m_cards;
        // Called on the build thread; the queued call emits on the job's thread, with both counts
        // copied into the lambda.
        QMetaObject::invokeMethod(&m_job, [job = &m_job, cardsDone, cards] { emit job->progressed(cardsDone, cards); },
                                  Qt::QueuedConnection);
    }
    void finished() override {}
    bool cancelled() override { return m_cancelled.load(); }

private:
    IndexBuildJob &m_job;
    const std::atomic<bool> &m_cancelled;
    qint64 m_cards = 0;
};

}  // namespace

IndexBuildJob::IndexBuildJob(QObject *parent) : QObject(parent) {}

IndexBuildJob::~IndexBuildJob()
{
    stop();
}

bool IndexBuildJob::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void IndexBuildJob::cancel()
{
    m_cancelled = true;
}

void IndexBuildJob::stop()
{
    if (!m_thread)
        return;
    cancel();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void IndexBuildJob::start(const QString &projectPath)
{
    if (isRunning() && projectPath == m_path)
        return;
    stop();
    m_path = projectPath;
    // Cleared only after stop() has joined the old thread, so the old build cannot miss its cancel
    // and the new one does not start cancelled.
    m_cancelled = false;
    m_thread = QThread::create([this, projectPath] { run(projectPath); });
    m_thread->setObjectName(QStringLiteral("KivCards word index"));
    m_thread->start(QThread::LowPriority);
}

void IndexBuildJob::run(const QString &path)
{
    IndexBuild build;
    try {
        ProjectDatabase db(path);
        ForwardedProgress progress(*this, m_cancelled);
        build = FullTextIndex::ensure(db, &progress);
    } catch (const KivError &error) {
        build.outcome = IndexBuild::Outcome::Unavailable;
        build.reason = error.description();
    }
    QMetaObject::invokeMethod(
        this, [this, outcome = build.outcome, reason = build.reason] { emit finished(outcome, reason); },
        Qt::QueuedConnection);
}
