/*
 * Runs the whole soak from one process. run() prepares the journal folder, the optional server
 * control and outside file lock, takes the starting picture of the project, starts one worker
 * process per slot and then waits in its own event loop while timers kill workers, restart the
 * server and lock the file. The end timer sets m_ending, which stops the faults and crash
 * restarts, and quitWhenAllEnded leaves the loop once no worker runs (the grace timer kills any
 * that remain). After the loop, run() reads every journal and checks the project against them.
 * m_slots, m_faults and the m_db connection are shared by all these handlers.
 */
#include "soak/soakdriver.h"

#include "common/kiverror.h"
#include "soak/soakcpu.h"
#include "soak/soakjournal.h"
#include "soak/soakoracle.h"
#include "store/cardlock.h"
#include "store/sqlvalue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QThread>

#include <csignal>

namespace {

// How long after their end the workers may take to finish what they are
// doing before they are killed.
constexpr int GraceMs = 60'000;
// How often a killed worker's lock is looked at until it stops binding.
constexpr int LockPollMs = 20;
// How many committed tokens and card words the word index is checked with.
constexpr int TokenTerms = 24;
constexpr int WordTerms = 12;

}  // namespace

SoakDriver::SoakDriver(SoakOptions options, QTextStream &log)
    : m_options(std::move(options)), m_log(log), m_db(m_options.project), m_random(m_options.seed)
{
    // Workers are this same executable run with the soak-worker command unless another program is
    // given.
    if (m_options.program.isEmpty())
        m_options.program = QCoreApplication::applicationFilePath();
    // The three repeating fault timers keep millisecond accuracy, so their spacing stays close to
    // the number of seconds asked for.
    for (QTimer *timer : {&m_killTimer, &m_restartTimer, &m_lockTimer})
        timer->setTimerType(Qt::PreciseTimer);
    // The end and grace timers fire once each; the fault timers repeat until endFaults stops them.
    m_endTimer.setSingleShot(true);
    m_graceTimer.setSingleShot(true);
    connect(&m_killTimer, &QTimer::timeout, this, &SoakDriver::killOne);
    connect(&m_restartTimer, &QTimer::timeout, this, &SoakDriver::restartServer);
    connect(&m_lockTimer, &QTimer::timeout, this, &SoakDriver::lockFile);
    connect(&m_endTimer, &QTimer::timeout, this, &SoakDriver::endFaults);
    // Any worker still running when the grace runs out counts as a straggler. It is marked killed
    // so that workerEnded records no crash, and its finished signal then reaches quitWhenAllEnded.
    connect(&m_graceTimer, &QTimer::timeout, this, [this] {
        for (Slot &slot : m_slots) {
            if (slot.worker && slot.worker->state() != QProcess::NotRunning) {
                ++m_faults.stragglers;
                slot.killed = true;
                m_log << "soak: " << slot.login << " did not end in time; killed\n";
                slot.worker->kill();
            }
        }
    });
}

// Waits up to 5 s for each killed worker to end.
SoakDriver::~SoakDriver()
{
    for (Slot &slot : m_slots)
        if (slot.worker && slot.worker->state() != QProcess::NotRunning) {
            slot.worker->kill();
            slot.worker->waitForFinished(5000);
        }
}

QString SoakDriver::login(int slot)
{
    // Slot 0 gives soak01 and slot 11 gives soak12; the number is padded to at least two digits.
    return QStringLiteral("soak%1").arg(slot + 1, 2, 10, QLatin1Char('0'));
}

void SoakDriver::startWorker(Slot &slot)
{
    // Every start, a restart included, gets a new process number, so its journal and error file
    // are its own. m_nextProcess therefore ends as the count of all starts, and run() reads
    // journals 1 to m_nextProcess.
    slot.process = ++m_nextProcess;
    // A restarted worker's later crash must count again, so the flag from the last kill is
    // cleared.
    slot.killed = false;
    slot.worker = std::make_unique<QProcess>();
    QProcess &worker = *slot.worker;
    worker.setStandardOutputFile(QProcess::nullDevice());
    worker.setStandardErrorFile(QDir(m_journalFolder).filePath(QStringLiteral("worker-%1.err").arg(slot.process)));
    // The slot is captured by reference. This holds because run() fills m_slots completely before
    // the first start and never grows it afterwards, so the vector does not reallocate.
    connect(&worker, &QProcess::finished, this,
            [this, &slot](int exitCode, QProcess::ExitStatus status) { workerEnded(slot, exitCode, status); });
    // The seed is seed*1000 + process; for example, seed 1 and process 3 give 1003. --until is an
    // absolute time, so a restarted worker stops at the same moment as the others.
    worker.start(m_options.program,
                 {QStringLiteral("soak-worker"), m_options.project, QStringLiteral("--login"), slot.login,
                  QStringLiteral("--process"), QString::number(slot.process), QStringLiteral("--journal"),
                  SoakJournal::fileName(m_journalFolder, slot.process), QStringLiteral("--seed"),
                  QString::number(m_options.seed * 1000 + quint64(slot.process)), QStringLiteral("--until"),
                  QString::number(m_until.toMSecsSinceEpoch()), QStringLiteral("--first"),
                  SqlValue::date(m_start.firstDay), QStringLiteral("--last"), SqlValue::date(m_start.lastDay),
                  QStringLiteral("--think-ms"), QString::number(m_options.thinkMs), QStringLiteral("--pause-ms"),
                  QString::number(m_options.pauseMs)});
}

void SoakDriver::workerEnded(Slot &slot, int exitCode, QProcess::ExitStatus status)
{
    // An end the driver caused, or exit code 0, is not a crash.
    if (!slot.killed && (status != QProcess::NormalExit || exitCode != 0)) {
        const QString crash = QStringLiteral("%1 (process %2) %3; its error output is in %4")
                                  .arg(slot.login)
                                  .arg(slot.process)
                                  .arg(status != QProcess::NormalExit ? QStringLiteral("crashed")
                                                                      : QStringLiteral("ended with exit code %1").arg(exitCode))
                                  .arg(QDir(m_journalFolder).filePath(QStringLiteral("worker-%1.err").arg(slot.process)));
        m_faults.crashes << crash;
        m_log << "soak: " << crash << "\n";
        // While the run lasts, a crashed worker is started again on the next turn of the event
        // loop, not inside its own finished handler. Once ending, it falls through to
        // quitWhenAllEnded instead.
        if (!m_ending) {
            // The planner starts the program again.
            QTimer::singleShot(0, this, [this, &slot] { startWorker(slot); });
            return;
        }
    }
    quitWhenAllEnded();
}

void SoakDriver::quitWhenAllEnded()
{
    // Before the end, a worker ending never ends the run.
    if (!m_ending)
        return;  // a killed worker: killOne starts the next
    for (const Slot &slot : std::as_const(m_slots))
        if (slot.worker && slot.worker->state() != QProcess::NotRunning)
            return;
    m_loop.quit();
}

// Reads the card the login has open (kivrefopen, matched case-insensitively), where 0 or null
// means none. CardLock::holder then must show a lock on that card that is not stale and is held by
// the same login. Callers catch KivError around it.
std::optional<qint64> SoakDriver::liveLock(const QString &login)
{
    const QVariant open = m_db.scalar(
        QStringLiteral("SELECT kivrefopen FROM tblUsers WHERE %1").arg(m_db.dialect().equalsNoCase(QStringLiteral("userId"), QStringLiteral("?"))),
        {login});
    const qint64 ref = open.toLongLong();
    if (ref == 0)
        return std::nullopt;
    const auto holder = CardLock::holder(m_db, ref, DriverLogin);
    if (!holder || holder->stale || holder->userId.compare(login, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return ref;
}

// While the outside file lock is held, the kill is tried again every 250 ms until the lock is
// released or the run ends.
void SoakDriver::killOne()
{
    // Not while the outside lock is held: the killed worker's lock could not
    // be read until it ends.
    if (m_fileLock && m_fileLock->isHeld()) {
        QTimer::singleShot(250, this, [this] {
            if (!m_ending)
                killOne();
        });
        return;
    }
    // Only fully running workers are candidates; one still starting is left alone.
    QList<Slot *> running;
    for (Slot &slot : m_slots)
        if (slot.worker && slot.worker->state() == QProcess::Running)
            running << &slot;
    if (running.isEmpty())
        return;
    // The victim is drawn with the seeded generator.
    Slot &slot = *running.at(m_random.bounded(qsizetype(running.size())));
    // The time is taken before the kill, so clearedMs counts from the kill itself.
    const qint64 killedAt = QDateTime::currentMSecsSinceEpoch();
    // Set before the signal: waitForFinished delivers the finished signal, and workerEnded must
    // already see the kill.
    slot.killed = true;
    ::kill(pid_t(slot.worker->processId()), SIGKILL);
    slot.worker->waitForFinished(5000);
    ++m_faults.kills;
    m_log << "soak: killed " << slot.login << " (process " << slot.process << ")\n";
    try {
        // A dead worker that still holds a live lock is recorded with clearedMs -1 (not cleared
        // yet), and a poll watches for the lock to clear.
        if (const auto ref = liveLock(slot.login)) {
            m_faults.locksLeft.append({slot.login, *ref, -1});
            watchLeftLock(m_faults.locksLeft.size() - 1, killedAt);
        }
    } catch (const KivError &error) {
        m_log << "soak: the killed worker's lock could not be read: " << error.description() << "\n";
        m_db.replace();
    }
    // The planner starts the program again.
    startWorker(slot);
}

void SoakDriver::watchLeftLock(qsizetype lockIndex, qint64 killedAt)
{
    auto *poll = new QTimer(this);
    poll->setInterval(LockPollMs);
    connect(poll, &QTimer::timeout, this, [this, poll, lockIndex, killedAt] {
        // The lock is looked up by index on each tick because later kills append to locksLeft,
        // which may move its elements.
        SoakFaults::LeftLock &lock = m_faults.locksLeft[lockIndex];
        try {
            const auto held = liveLock(lock.login);
            // While the lock is still held and the run is not ending, the poll looks again after
            // LockPollMs.
            if (held && *held == lock.ref && !m_ending)
                return;
            // For a lock that clears 1500 ms after the kill, clearedMs becomes 1500. A lock still
            // held at the end keeps -1, and the poll stops.
            if (!held || *held != lock.ref)
                lock.clearedMs = QDateTime::currentMSecsSinceEpoch() - killedAt;
        } catch (const KivError &) {
            m_db.replace();  // the server is restarting: look again next time
            return;
        }
        poll->stop();
        poll->deleteLater();
    });
    poll->start();
}

// The server's CPU is measured across the restart: beforeStop closes the old process's share, and
// afterStart opens the new postmaster's.
void SoakDriver::restartServer()
{
    if (!m_server)
        return;
    m_serverCpu.beforeStop();
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    // start runs only when the stop succeeded.
    const bool restarted = m_server->stopImmediately() && m_server->start();
    const qint64 to = QDateTime::currentMSecsSinceEpoch();
    // The driver's connection always goes away with the server's backends, so it is replaced
    // whether or not the restart worked.
    m_db.replace();
    m_serverCpu.afterStart(postmasterPid());
    if (!restarted) {
        m_faults.failures << m_server->error();
        m_log << "soak: the server restart failed: " << m_server->error() << "\n";
        return;
    }
    m_faults.restarts.append({from, to});
    m_log << "soak: server stopped (immediate) and started again in " << (to - from) << " ms\n";
}

void SoakDriver::lockFile()
{
    // Nothing is done for a server project (no file lock) or when a hold is already under way.
    if (!m_fileLock || m_fileLock->isHeld())
        return;
    if (!m_fileLock->take(2000)) {
        m_log << "soak: the outside lock could not be taken this time\n";
        return;
    }
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    // With lockSeconds 3, the lock is released about 3000 ms later, and the interval from the take
    // to the release is recorded.
    QTimer::singleShot(m_options.lockSeconds * 1000, this, [this, from] {
        m_fileLock->release();
        m_faults.fileLocks.append({from, QDateTime::currentMSecsSinceEpoch()});
    });
}

void SoakDriver::endFaults()
{
    // m_ending stops crash restarts, killOne retries and left-lock polls. The quit check runs at
    // once in case every worker has already ended.
    m_ending = true;
    m_killTimer.stop();
    m_restartTimer.stop();
    m_lockTimer.stop();
    m_graceTimer.start(GraceMs);
    quitWhenAllEnded();
}

// Reads the server's data folder over SQL, then the first line of its postmaster.pid file. An
// empty folder, an unreadable file or a KivError gives 0.
qint64 SoakDriver::postmasterPid()
{
    try {
        const QString folder = m_db.scalar(QStringLiteral("SHOW data_directory")).toString();
        QFile pid(QDir(folder).filePath(QStringLiteral("postmaster.pid")));
        if (folder.isEmpty() || !pid.open(QIODevice::ReadOnly))
            return 0;
        return pid.readLine().trimmed().toLongLong();
    } catch (const KivError &) {
        return 0;  // not allowed to see it: another machine's business
    }
}

// Counts planner logins that still hold a live card lock after every worker has ended.
int SoakDriver::locksHeldAtEnd()
{
    int held = 0;
    for (int slot = 0; slot < m_options.workers; ++slot)
        if (liveLock(login(slot)))
            ++held;
    return held;
}

// Starts from the committed tokens. It then adds the first words of Kiv3 and Kiv5 from a
// spread-out sample of cards, keeping words of at least 3 characters that are not already present.
// With 24 tokens the loop stops once 36 terms are reached; one row can add two words, giving 37.
QStringList SoakDriver::indexTerms(const QStringList &tokens)
{
    QStringList terms = tokens;
    // Words of the cards themselves: a name's first word, a place.
    QSqlQuery words = m_db.exec(QStringLiteral("SELECT Kiv3, Kiv5 FROM tblKivCards WHERE Kiv_Ref % 997 = 1 ORDER BY Kiv_Ref"));
    while (words.next() && terms.size() < tokens.size() + WordTerms) {
        for (int column = 0; column < 2; ++column) {
            const QString word = SqlValue::text(words.value(column)).section(QLatin1Char(' '), 0, 0);
            if (word.size() >= 3 && !terms.contains(word))
                terms << word;
        }
    }
    // Frees the query's result before other statements use the connection.
    words.finish();
    // A piece every token holds, and one of a token's number.
    if (!tokens.isEmpty()) {
        terms << tokens.first().left(4) << tokens.last().right(4);
    }
    return terms;
}

SoakReport SoakDriver::run()
{
    // The driver reads under a login of its own, apart from every soakNN planner.
    m_db.setUserLogin(DriverLogin);
    if (m_options.journals.isEmpty()) {
        // The temporary folder is removed with the driver unless the run fails.
        m_temporary = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("kivcards-soak-XXXXXX")));
        m_journalFolder = m_temporary->path();
    } else {
        QDir().mkpath(m_options.journals);
        m_journalFolder = QDir(m_options.journals).absolutePath();
        // Journals are appended to: an earlier run's would be read as this one's.
        if (!QDir(m_journalFolder).entryList({QStringLiteral("worker-*.jsonl")}, QDir::Files).isEmpty())
            throw KivError(ErrorNumber::PathAccessError,
                           QStringLiteral("%1 holds the journals of an earlier soak; give an empty folder").arg(m_journalFolder));
    }
    // An invalid server record throws before any worker starts.
    if (m_options.restartServerEvery > 0) {
        m_server.emplace(m_options.serverData);
        if (!m_server->isValid())
            throw KivError(ErrorNumber::FileNotFound, m_server->error());
    }
    // The outside lock only makes sense for a project file.
    if (m_options.lockEvery > 0 && !m_db.isServer())
        m_fileLock = std::make_unique<SoakFileLock>(m_options.project);

    // Taken before any worker starts; the oracle compares the journals against this picture.
    m_start = SoakStart::take(m_db);
    m_log << "soak: " << m_start.versions.size() << " cards; boards of " << SqlValue::date(m_start.firstDay)
          << " to " << SqlValue::date(m_start.lastDay) << "; journals in " << m_journalFolder << "\n";
    m_log.flush();

    // CPU baselines, so the report shows only what the run used.
    const double childrenBefore = SoakCpu::childrenSeconds();
    const double ownBefore = SoakCpu::ownSeconds();
    m_serverCpu.begin(m_db.isServer() ? postmasterPid() : 0);
    QElapsedTimer clock;
    clock.start();
    // Set before the first start; every worker, restarted ones included, is given the same end.
    m_until = QDateTime::currentDateTime().addSecs(m_options.seconds);
    // Every slot is created before any worker starts, so the references that startWorker captures
    // stay valid.
    for (int slot = 0; slot < m_options.workers; ++slot)
        m_slots.push_back({login(slot), 0, nullptr});
    for (Slot &slot : m_slots)
        startWorker(slot);
    if (m_options.killEvery > 0)
        m_killTimer.start(m_options.killEvery * 1000);
    if (m_server)
        m_restartTimer.start(m_options.restartServerEvery * 1000);
    if (m_fileLock)
        m_lockTimer.start(m_options.lockEvery * 1000);
    m_endTimer.start(m_options.seconds * 1000);
    // Returns only when quitWhenAllEnded quits the loop.
    m_loop.exec();
    m_graceTimer.stop();
    // Drops a hold that was still under way when the loop ended.
    if (m_fileLock)
        m_fileLock->release();

    SoakReport report;
    report.project = m_db.displayName();
    report.backend = m_db.isServer() ? QStringLiteral("server") : QStringLiteral("file");
    report.workers = m_options.workers;
    report.cores = QThread::idealThreadCount();
    report.seconds = double(clock.elapsed()) / 1000;
    report.cpu.workers = SoakCpu::childrenSeconds() - childrenBefore;
    report.cpu.driver = SoakCpu::ownSeconds() - ownBefore;
    if (m_serverCpu.isMeasured())
        report.cpu.server = m_serverCpu.seconds();

    // A fresh connection for the final reads, since the old one may have died in a restart.
    m_db.replace();
    m_faults.locksHeldAtEnd = locksHeldAtEnd();
    report.faults = m_faults;

    // Reads journals by process number, so processes that were killed or crashed are read as well.
    QList<SoakJournalContents> journals;
    for (int process = 1; process <= m_nextProcess; ++process)
        journals << SoakJournalReader::read(SoakJournal::fileName(m_journalFolder, process));
    report.gather(journals);
    m_log << "soak: checking the project\n";
    m_log.flush();
    SoakOracle oracle(m_db, m_start, journals);
    report.findings = oracle.check();
    report.integrity = SoakProjectCheck::integrity(m_db);
    report.index = SoakProjectCheck::wordIndex(m_db, indexTerms(oracle.committedTokens(TokenTerms)));
    // A failed run keeps its temporary folder so that the journals and error files can be read.
    if (m_temporary && !report.passed())
        m_temporary->setAutoRemove(false);
    return report;
}
