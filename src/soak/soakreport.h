#pragma once

#include "soak/soakjournal.h"
#include "soak/soakoracle.h"
#include "soak/soakprojectcheck.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QTextStream>

// What the driver did to a run, and when.
struct SoakFaults {
    struct Window {
        qint64 from = 0, to = 0;  // ms since the epoch
    };
    // A card lock a killed worker left, and how long after the kill it
    // stopped binding the others (-1: it still did at the end).
    struct LeftLock {
        QString login;
        qint64 ref = 0;
        qint64 clearedMs = -1;
    };
    int kills = 0;
    int stragglers = 0;  // workers killed because they did not end in time
    QList<Window> restarts;
    QList<Window> fileLocks;
    QList<LeftLock> locksLeft;
    int locksHeldAtEnd = 0;  // live locks of the planners once all had ended
    QStringList failures;    // a fault the driver could not make (pg_ctl failed ...)
    QStringList crashes;     // a worker that ended on its own before its time, or badly
};

// The processor time each side took over the run, in seconds.
struct SoakCpuTime {
    double workers = 0;
    double server = -1;  // -1: not measured (a server elsewhere, or a file)
    double driver = 0;
};

// The latency of one kind of operation, in milliseconds.
struct SoakLatency {
    int count = 0;
    double p50 = 0, p95 = 0, p99 = 0;
};

// The soak's result: the figures of the run and the oracle's findings, as
// OUT.json and as the table the command prints.
struct SoakReport {
    QString project;
    QString backend;  // "file" or "server"
    int workers = 0;
    int cores = 1;  // the machine's, for the processor shares
    double seconds = 0;
    qint64 operations = 0;
    QMap<QString, SoakLatency> latency;  // by operation kind
    QMap<QString, int> refusals;         // by the program's message
    int errors = 0;
    int explainedErrors = 0;             // the connection lost while the server restarted, a full disk
    QMap<QString, int> unexplainedErrors;  // by message
    qint64 reconnects = 0;
    qint64 longestReconnectMs = 0;
    SoakFindings findings;
    QString integrity;
    SoakProjectCheck::IndexAgreement index;
    SoakFaults faults;
    SoakCpuTime cpu;

    // Gathers the journals' figures: latencies, refusals, errors and
    // reconnections, an error explained by the faults when it is the lost
    // connection during a server restart, or a full disk.
    void gather(const QList<SoakJournalContents> &journals);

    bool indexAgrees() const { return index.disagreements.isEmpty() && index.indexUsed; }
    bool locksCleared() const;
    bool passed() const;

    QJsonObject json() const;
    void print(QTextStream &out) const;
};
