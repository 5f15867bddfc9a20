#pragma once

#include <QtGlobal>

// The processor time the soak's sides take, in seconds.
namespace SoakCpu {

// This process, and its children that have ended and been waited for (the
// workers, once the soak has seen them end).
double ownSeconds();
double childrenSeconds();

// A PostgreSQL server on this machine: its postmaster's time and that of
// its ended children, and the time of its children now running (backends,
// the writers), read from /proc. A backend that ended between two readings
// is in its postmaster's count at the second.
double serverSeconds(qint64 postmasterPid);

}  // namespace SoakCpu

// The server's processor time over a run in which the server may be stopped
// and started again: a stopped postmaster takes its count with it, so the
// time is read before every stop and after every start (with the new
// postmaster's process id). A postmaster id of 0 (a server on another
// machine, or one whose folder cannot be read) measures nothing.
class SoakServerCpu {
public:
    void begin(qint64 postmasterPid);
    void beforeStop();
    void afterStart(qint64 postmasterPid);
    bool isMeasured() const { return m_measured; }
    // The time since begin().
    double seconds() const;

private:
    qint64 m_postmaster = 0;
    bool m_measured = true;
    double m_total = 0;
    double m_last = 0;
};
