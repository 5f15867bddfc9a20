#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// What the driver tells one worker process.
struct SoakWorkerOptions {
    QString project;      // a file path or a postgresql:// URI
    QString login;        // the planner's KivCards login
    int process = 0;      // this process's number (its journal's and tokens')
    QString journal;      // the journal file
    quint64 seed = 1;
    QDateTime until;      // when the planner stops
    QDate firstDay, lastDay;
    int thinkMs = 1000;   // the longest a card stays open
    int pauseMs = 500;    // the longest pause between two operations
};

// One worker process of a soak: a planner working on the project until the
// given time, journalling as it goes; it opens the project again whenever
// the server connection goes. Returns the process's exit code (0, or 1 when
// the journal cannot be written).
int runSoakWorker(const SoakWorkerOptions &options);
