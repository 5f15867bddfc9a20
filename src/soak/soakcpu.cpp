/*
 * Sums processor seconds from getrusage() for this process and from /proc for a local PostgreSQL
 * server, and SoakServerCpu adds those readings up across server restarts.
 */
#include "soak/soakcpu.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/resource.h>
#include <unistd.h>

namespace {

double seconds(const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

double usage(int who)
{
    rusage used{};
    ::getrusage(who, &used);
    return seconds(used.ru_utime) + seconds(used.ru_stime);
}

}  // namespace

namespace SoakCpu {

double ownSeconds() { return usage(RUSAGE_SELF); }

double childrenSeconds() { return usage(RUSAGE_CHILDREN); }

double serverSeconds(qint64 postmasterPid)
{
    // The /proc times are in clock ticks, so each is divided by the ticks per second.
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    double total = 0;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : processes) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid ...": the name may hold spaces, so the fields
        // are counted from its closing bracket.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // After the name: state(0) ppid(1) ... utime(11) stime(12) cutime(13) cstime(14).
        if (fields.size() < 15 || (pid.toLongLong() != postmasterPid && fields.at(1).toLongLong() != postmasterPid))
            continue;
        total += (fields.at(11).toDouble() + fields.at(12).toDouble() + fields.at(13).toDouble()
                  + fields.at(14).toDouble())
                 / ticks;
    }
    return total;
}

}  // namespace SoakCpu

void SoakServerCpu::begin(qint64 postmasterPid)
{
    m_total = 0;
    m_postmaster = postmasterPid;
    m_measured = postmasterPid > 0;
    m_last = SoakCpu::serverSeconds(m_postmaster);
}

void SoakServerCpu::beforeStop()
{
    // Banks the time of the postmaster about to stop, since its count goes with it.
    m_total += SoakCpu::serverSeconds(m_postmaster) - m_last;
}

void SoakServerCpu::afterStart(qint64 postmasterPid)
{
    m_postmaster = postmasterPid;
    // Once a postmaster id was 0, the run stays unmeasured even after a later start with a real
    // id.
    m_measured = m_measured && postmasterPid > 0;
    m_last = SoakCpu::serverSeconds(m_postmaster);
}

double SoakServerCpu::seconds() const
{
    // If begin reads 10 s, beforeStop 25 s (15 banked), afterStart 1 s and now 4 s, the result is
    // 15 + 3 = 18 s.
    return m_total + SoakCpu::serverSeconds(m_postmaster) - m_last;
}
