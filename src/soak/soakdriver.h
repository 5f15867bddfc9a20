#pragma once

#include "soak/soakcpu.h"
#include "soak/soakfaults.h"
#include "soak/soakreport.h"
#include "soak/soakstart.h"
#include "store/projectdatabase.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <vector>
#include <optional>

// How a soak runs.
struct SoakOptions {
    QString project;           // a file path or a postgresql:// URI, prepared (upgraded, indexed)
    int workers = 3;
    int seconds = 60;
    int killEvery = 0;         // seconds between two kills of a worker (0: none)
    int restartServerEvery = 0;  // seconds between two server restarts (0: none)
    QString serverData;        // the folder scripts/pg-test-server.sh made (for restarts)
    int lockEvery = 0;         // seconds between two outside locks of a project file (0: none)
    int lockSeconds = 3;       // how long each is held
    int thinkMs = 1000;        // the longest a planner keeps a card open
    int pauseMs = 500;         // the longest pause between a planner's operations
    quint64 seed = 1;
    QString journals;          // where the journals go; empty: a temporary folder
    QString program;           // the kivcards-cli the workers run (default: this program)
};

// The soak: starts the workers (kivcards-cli soak-worker, one process per
// planner, each with a login of its own: soak01, soak02 ...), makes the
// faults on their schedules while they work (a worker killed with SIGKILL
// and started again under its login, the server stopped the hard way and
// started again, the project file locked by an outside program), waits
// for them to end, then checks the project against their journals
// (SoakOracle), its own soundness and its word index (SoakProjectCheck).
class SoakDriver : public QObject {
public:
    // Progress lines go to log.
    SoakDriver(SoakOptions options, QTextStream &log);
    ~SoakDriver() override;

    // Throws KivError for a project it cannot read.
    SoakReport run();
    // The folder that holds the journals (kept when the run failed).
    QString journalFolder() const { return m_journalFolder; }

    // The login the driver reads the project under.
    static inline const QString DriverLogin = QStringLiteral("soak-driver");
    static QString login(int slot);

private:
    struct Slot {
        QString login;
        int process = 0;
        std::unique_ptr<QProcess> worker;
        bool killed = false;  // by the driver: its end is no crash
    };

    void startWorker(Slot &slot);
    // A worker ended: a crash unless the driver killed it or it ended well.
    void workerEnded(Slot &slot, int exitCode, QProcess::ExitStatus status);
    void killOne();
    void restartServer();
    void lockFile();
    void endFaults();
    // Ends the run's wait once every worker has ended.
    void quitWhenAllEnded();
    // The live card lock a login holds, if any (driver's connection).
    std::optional<qint64> liveLock(const QString &login);
    void watchLeftLock(qsizetype lockIndex, qint64 killedAt);
    int locksHeldAtEnd();
    // The process id of the project's server when it runs on this machine
    // and its data folder can be read; else 0.
    qint64 postmasterPid();
    QStringList indexTerms(const QStringList &tokens);

    SoakOptions m_options;
    QTextStream &m_log;
    ProjectDatabase m_db;
    SoakStart m_start;
    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_journalFolder;
    std::vector<Slot> m_slots;
    int m_nextProcess = 0;
    QDateTime m_until;
    bool m_ending = false;
    QRandomGenerator m_random;
    QEventLoop m_loop;
    QTimer m_killTimer, m_restartTimer, m_lockTimer, m_endTimer, m_graceTimer;
    std::optional<SoakServerControl> m_server;
    std::unique_ptr<SoakFileLock> m_fileLock;
    SoakServerCpu m_serverCpu;
    SoakFaults m_faults;
};
