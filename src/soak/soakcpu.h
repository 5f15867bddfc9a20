#pragma once

// The processor time the soak's sides take, in seconds.
namespace SoakCpu {

// This process, and its children that have ended and been waited for (the
// workers, once the soak has seen them end).
double ownSeconds();
double childrenSeconds();

// Every PostgreSQL server process on this machine: each process's own time
// and that of its ended children (the postmaster's backends), read from
// /proc. A backend that ended between two readings is in its postmaster's
// count at the second.
double serverSeconds();

}  // namespace SoakCpu

// The server's processor time over a run in which the server may be stopped
// and started again: a stopped postmaster takes its count with it, so the
// time is read before every stop and after every start.
class SoakServerCpu {
public:
    void begin();
    void beforeStop();
    void afterStart();
    // The time since begin().
    double seconds() const;

private:
    double m_total = 0;
    double m_last = 0;
};
