#pragma once

#include <QSqlDatabase>
#include <QString>

// Stops and starts a PostgreSQL server that scripts/pg-test-server.sh made:
// the folder it was given (DIR) records the cluster's data folder in
// DIR/server.env. The server is stopped the hard way (pg_ctl stop -m
// immediate: every backend gone at once, as when the server's machine
// fails) and started again (pg_ctl start, which waits until the server takes
// connections and recovers from its log). Run as root, pg_ctl runs as the
// unprivileged user the script runs the server as.
class SoakServerControl {
public:
    explicit SoakServerControl(const QString &recordFolder);

    // Whether the record names a data folder and pg_ctl was found; else why not.
    bool isValid() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    // Each waits until done; false (with error()) when pg_ctl failed.
    bool stopImmediately();
    bool start();

private:
    bool pgCtl(const QStringList &arguments);
    void recordPid();

    QString m_record;
    QString m_data;
    QString m_log;
    QString m_pgCtl;
    QString m_error;
};

// An outside program's exclusive lock on a project file (a backup tool
// copying it): nobody else reads or writes the file while it is held.
class SoakFileLock {
public:
    explicit SoakFileLock(const QString &path);
    ~SoakFileLock();
    SoakFileLock(const SoakFileLock &) = delete;
    SoakFileLock &operator=(const SoakFileLock &) = delete;

    // Takes the lock, waiting at most waitMs for the users' own locks to
    // end; false when it could not.
    bool take(int waitMs);
    void release();
    bool isHeld() const { return m_held; }

private:
    QString m_name;
    bool m_held = false;
};
