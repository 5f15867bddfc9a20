#include "store/dailyhousekeeping.h"

#include "common/kiverror.h"
#include "store/cardhistory.h"
#include "store/dailybackup.h"
#include "store/projectdatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

DailyHousekeeping::DailyHousekeeping(QString projectPath, const QDate &today)
    : m_path(std::move(projectPath)), m_today(today)
{
}

QString DailyHousekeeping::lockPath(const QString &projectPath)
{
    const QFileInfo project(projectPath);
    return QDir(project.absolutePath())
        .filePath(BackupPlan::FolderName + QLatin1Char('/') + project.fileName() + QStringLiteral(".daily.lock"));
}

DailyHousekeeping::Outcome DailyHousekeeping::run()
{
    try {
        return work();
    } catch (const KivError &error) {
        Outcome outcome;
        outcome.error = error;
        return outcome;
    }
}

DailyHousekeeping::Outcome DailyHousekeeping::work()
{
    Outcome outcome;
    const BackupPlan plan = BackupPlan::forProject(m_path, m_today);
    // The second and later opens of the day find the copy: nothing to lock.
    if (plan.insideAutoBackup || QFileInfo::exists(plan.backupPath))
        return outcome;
    if (!QDir().mkpath(plan.backupFolder))
        throw KivError(ErrorNumber::PermissionDenied,
                       QStringLiteral("Permission denied: the folder %1 cannot be created").arg(plan.backupFolder),
                       QStringLiteral("KivCards"));
    QLockFile lock(lockPath(m_path));
    lock.setStaleLockTime(StaleLockMinutes * 60 * 1000);
    if (!lock.tryLock(0)) {
        outcome.heldElsewhere = true;
        return outcome;
    }

    // Under the lock: the copy is made unless another program made it since
    // the look above; only the program that made it compacts.
    ProjectDatabase db(m_path);
    DailyBackup backup(db);
    outcome.copied = backup.makeBackup(m_today, [this] {
        if (m_progress && !m_stop)
            m_progress(Step::Copying);
        return !m_stop;
    });
    // The day's other maintenance: card history older than the project keeps.
    if (!m_stop && outcome.copied) {
        try {
            CardHistory::removeOlderEntries(db);
        } catch (const KivError &) {
            // Another user held the project: tomorrow's first opening tries again.
        }
    }
    if (!m_stop && outcome.copied && backup.worthCompacting()) {
        if (m_progress)
            m_progress(Step::Compacting);
        outcome.compacted = backup.compact([this] { return !m_stop; });
    }
    outcome.stopped = m_stop;
    return outcome;
}

HousekeepingRunner::HousekeepingRunner(QObject *parent) : QObject(parent) {}

HousekeepingRunner::~HousekeepingRunner() { stop(); }

void HousekeepingRunner::start(const QString &path, const QDate &today)
{
    if (m_thread && path == m_path)
        return;
    stop();
    m_path = path;
    m_work = std::make_unique<DailyHousekeeping>(path, today);
    // Steps are told on this object's thread, each once, and only while the
    // run they belong to is the current one.
    const int run = ++m_run;
    m_work->setProgress([this, run, last = std::optional<DailyHousekeeping::Step>()](DailyHousekeeping::Step step) mutable {
        if (last == step)
            return;
        last = step;
        QMetaObject::invokeMethod(
            this, [this, run, step] {
                if (run == m_run && m_thread)
                    emit stepStarted(step);
            },
            Qt::QueuedConnection);
    });
    DailyHousekeeping *work = m_work.get();
    m_thread = QThread::create([this, work] { m_outcome = work->run(); });
    m_thread->setObjectName(QStringLiteral("KivCards daily housekeeping"));
    connect(m_thread, &QThread::finished, this, &HousekeepingRunner::ended);
    m_thread->start(QThread::LowPriority);
}

void HousekeepingRunner::stop()
{
    if (!m_thread)
        return;
    m_work->stop();
    m_thread->disconnect(this);
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_work.reset();
    m_path.clear();
}

void HousekeepingRunner::ended()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_work.reset();
    m_path.clear();
    emit finished(m_outcome);
}
