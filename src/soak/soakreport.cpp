/*
 * Summarises a soak run from the workers' journals and the driver's faults as a verdict, a JSON
 * object and a printed table. gather() has to run before json(), print() or passed() can report
 * any figures, since those only read fields. gather() walks every journal sample, counting
 * operations, refusals by message and errors, and turns each operation kind's times into
 * nearest-rank percentiles. It also splits errors into those the faults explain (a lost connection
 * in a restart window, or a full disk) and the rest. passed() joins the oracle's findings with the
 * checks; json() and print() show the same figures and both call it.
 */
#include "soak/soakreport.h"

#include "store/projectdatabase.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

// After a restart the workers meet the lost connection at their next
// statement, which may be a while after the server is back.
constexpr qint64 RestartGraceMs = 30'000;

// The nearest-rank percentile of sorted values.
double percentile(const QList<double> &sorted, double fraction)
{
    // An empty list gives 0 instead of indexing past the end.
    if (sorted.isEmpty())
        return 0;
    // Nearest rank is ceil(fraction × n). For 20 values at 0.95 that is 19, the 19th smallest; for
    // one value at 0.50 it is ceil(0.5) = 1.
    const qsizetype rank = qsizetype(std::ceil(fraction * double(sorted.size())));
    // The rank is one-based, so it is shifted down by one. The clamp keeps a fraction of 0 (rank
    // 0) at the first value and a fraction above 1 at the last.
    return sorted.at(std::clamp<qsizetype>(rank - 1, 0, sorted.size() - 1));
}

// Rounds to one decimal: 12.345 → round(123.45) = 123 → 12.3.
double rounded(double value) { return std::round(value * 10) / 10; }

bool duringRestart(const SoakFaults &faults, qint64 at)
{
    return std::any_of(faults.restarts.cbegin(), faults.restarts.cend(), [at](const SoakFaults::Window &window) {
        // A sample counts as during a restart from the window's start up to 30 s after its end,
        // both ends included. With a window of 1000–5000 ms, a sample at 35000 counts and one at
        // 35001 does not.
        return at >= window.from && at <= window.to + RestartGraceMs;
    });
}

bool diskFull(const QString &message)
{
    // Both phrases are needed, because "disk is full" does not contain "disk full". Matching
    // ignores case.
    return message.contains(QStringLiteral("disk is full"), Qt::CaseInsensitive)
           || message.contains(QStringLiteral("disk full"), Qt::CaseInsensitive);
}

}  // namespace

void SoakReport::gather(const QList<SoakJournalContents> &journals)
{
    // Keyed by operation kind in a QMap, so kinds come out sorted by name, which fixes their order
    // in json() and print().
    QMap<QString, QList<double>> times;
    for (const SoakJournalContents &journal : journals) {
        for (const SoakSample &sample : journal.samples) {
            // Every sample is an operation, and its time joins its kind's latency, whether it
            // succeeded, was refused or failed.
            ++operations;
            times[sample.kind].append(sample.ms);
            // A refusal is the program's own answer, counted by its message and never as an error,
            // so it does not fail the run.
            if (sample.result == SoakJournal::Refused) {
                ++refusals[sample.message];
            } else if (sample.result == SoakJournal::Error || sample.result == SoakJournal::Lost) {
                ++errors;
                // Only a Lost result is excused by a restart window. An Error or a Lost with a
                // disk-full message is excused at any time.
                const bool explained = (sample.result == SoakJournal::Lost && duringRestart(faults, sample.at))
                                       || diskFull(sample.message);
                if (explained)
                    ++explainedErrors;
                else
                    ++unexplainedErrors[sample.message];
            }
        }
        // Each entry is one reconnection's duration. All of them are counted, and the longest
        // across every journal is kept.
        for (const qint64 ms : journal.reconnectMs) {
            ++reconnects;
            longestReconnectMs = std::max(longestReconnectMs, ms);
        }
    }
    for (auto kind = times.begin(); kind != times.end(); ++kind) {
        // percentile() picks by position, so each kind's times must be sorted first.
        std::sort(kind->begin(), kind->end());
        latency.insert(kind.key(), {int(kind->size()), percentile(*kind, 0.50), percentile(*kind, 0.95),
                                    percentile(*kind, 0.99)});
    }
}

bool SoakReport::locksCleared() const
{
    // The locks count as cleared when none is held at the end and every lock a killed worker left
    // has a clearedMs of 0 or more, -1 meaning it never cleared. No left locks and none held also
    // counts as cleared.
    return faults.locksHeldAtEnd == 0
           && std::all_of(faults.locksLeft.cbegin(), faults.locksLeft.cend(),
                          [](const SoakFaults::LeftLock &lock) { return lock.clearedMs >= 0; });
}

bool SoakReport::passed() const
{
    // Every check must hold. Refusals and explained errors do not fail the run, but any
    // unexplained error, driver failure or crash does.
    return findings.passed() && integrity == QStringLiteral("ok") && indexAgrees() && unexplainedErrors.isEmpty()
           && locksCleared() && faults.failures.isEmpty() && faults.crashes.isEmpty();
}

QJsonObject SoakReport::json() const
{
    QJsonObject latencies;
    for (auto kind = latency.cbegin(); kind != latency.cend(); ++kind)
        latencies.insert(kind.key(), QJsonObject{{QStringLiteral("count"), kind->count},
                                                 {QStringLiteral("p50"), rounded(kind->p50)},
                                                 {QStringLiteral("p95"), rounded(kind->p95)},
                                                 {QStringLiteral("p99"), rounded(kind->p99)}});
    QJsonObject refused;
    for (auto message = refusals.cbegin(); message != refusals.cend(); ++message)
        refused.insert(message.key(), *message);
    QJsonObject unexplained;
    for (auto message = unexplainedErrors.cbegin(); message != unexplainedErrors.cend(); ++message)
        unexplained.insert(message.key(), *message);
    // clearedMs goes out as recorded, so -1 appears for a lock that never cleared.
    QJsonArray locks;
    for (const SoakFaults::LeftLock &lock : faults.locksLeft)
        locks.append(QJsonObject{{QStringLiteral("login"), lock.login},
                                 {QStringLiteral("ref"), lock.ref},
                                 {QStringLiteral("clearedMs"), lock.clearedMs}});
    const double machine = seconds * cores;  // the share is of every core
    // A share of the whole machine: a 60 s run on 4 cores gives 240 core-seconds, so 48 s of
    // worker time is 20.0. A zero-length run gives 0 instead of dividing by zero.
    const auto share = [machine](double used) { return machine > 0 ? rounded(100 * used / machine) : 0.0; };
    // A server time of -1 (not measured) becomes null rather than a share. The problems array
    // joins the findings, index disagreements, driver failures and crashes, so a crash appears
    // both there and under "crashes".
    return {
        {QStringLiteral("project"), project},
        {QStringLiteral("backend"), backend},
        {QStringLiteral("workers"), workers},
        {QStringLiteral("seconds"), rounded(seconds)},
        {QStringLiteral("operations"), operations},
        {QStringLiteral("operationsPerSecond"), seconds > 0 ? rounded(double(operations) / seconds) : 0.0},
        {QStringLiteral("lostUpdates"), findings.lostUpdates},
        {QStringLiteral("corrupt"), findings.corrupt},
        {QStringLiteral("unexplainedChanges"), findings.unexplained},
        {QStringLiteral("committedWrites"), findings.committedWrites},
        {QStringLiteral("uncertain"), QJsonObject{{QStringLiteral("committed"), findings.uncertainCommitted},
                                                  {QStringLiteral("notCommitted"), findings.uncertainNotCommitted}}},
        {QStringLiteral("integrity"), integrity},
        {QStringLiteral("indexAgrees"), indexAgrees()},
        {QStringLiteral("indexTerms"), index.terms},
        {QStringLiteral("errors"), errors},
        {QStringLiteral("explainedErrors"), explainedErrors},
        {QStringLiteral("unexplainedErrors"), unexplained},
        {QStringLiteral("refusals"), refused},
        {QStringLiteral("latencyMs"), latencies},
        {QStringLiteral("kills"), faults.kills},
        {QStringLiteral("crashes"), QJsonArray::fromStringList(faults.crashes)},
        {QStringLiteral("stragglers"), faults.stragglers},
        {QStringLiteral("restarts"), int(faults.restarts.size())},
        {QStringLiteral("fileLocks"), int(faults.fileLocks.size())},
        {QStringLiteral("reconnects"), reconnects},
        {QStringLiteral("longestReconnectMs"), longestReconnectMs},
        {QStringLiteral("locksLeftByKilledWorkers"), locks},
        {QStringLiteral("locksHeldAtEnd"), faults.locksHeldAtEnd},
        {QStringLiteral("cpuPercent"), QJsonObject{{QStringLiteral("workers"), share(cpu.workers)},
                                                   {QStringLiteral("server"), cpu.server < 0 ? QJsonValue(QJsonValue::Null)
                                                                                             : QJsonValue(share(cpu.server))},
                                                   {QStringLiteral("driver"), share(cpu.driver)}}},
        {QStringLiteral("problems"), QJsonArray::fromStringList(findings.problems + index.disagreements + faults.failures + faults.crashes)},
        {QStringLiteral("passed"), passed()},
    };
}

void SoakReport::print(QTextStream &out) const
{
    // Fixed notation with one decimal, so the table's columns line up.
    const auto number = [](double value) { return QString::number(value, 'f', 1); };
    out << "Soak of " << project << " (" << backend << "): " << workers << " workers, " << number(seconds) << " s, "
        << operations << " operations (" << number(seconds > 0 ? double(operations) / seconds : 0) << "/s)\n";
    out << "Faults: " << faults.kills << " workers killed, " << faults.restarts.size() << " server restarts, "
        << faults.fileLocks.size() << " outside locks of the file; " << faults.crashes.size() << " crashes, "
        << faults.stragglers << " workers killed for not ending in time\n\n";
    // A negative field width left-aligns the operation name in 18 characters; the positive widths
    // right-align the numbers, matching the rows below.
    out << QStringLiteral("%1 %2 %3 %4 %5\n")
               .arg(QStringLiteral("operation"), -18)
               .arg(QStringLiteral("count"), 7)
               .arg(QStringLiteral("p50 ms"), 9)
               .arg(QStringLiteral("p95 ms"), 9)
               .arg(QStringLiteral("p99 ms"), 9);
    for (auto kind = latency.cbegin(); kind != latency.cend(); ++kind)
        out << QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(kind.key(), -18)
                   .arg(kind->count, 7)
                   .arg(number(kind->p50), 9)
                   .arg(number(kind->p95), 9)
                   .arg(number(kind->p99), 9);
    out << "\nRefusals (the program's messages):\n";
    // Only refusals get a "none" line; the unexplained errors section prints nothing when it is
    // empty.
    if (refusals.isEmpty())
        out << "  none\n";
    for (auto message = refusals.cbegin(); message != refusals.cend(); ++message)
        out << QStringLiteral("%1  %2\n").arg(*message, 7).arg(message.key());
    out << "\nErrors: " << errors << " (" << explainedErrors
        << " explained: the connection lost during a server restart, or a full disk)\n";
    for (auto message = unexplainedErrors.cbegin(); message != unexplainedErrors.cend(); ++message)
        out << QStringLiteral("%1  %2\n").arg(*message, 7).arg(message.key());
    // The reconnection line appears only when some worker reconnected.
    if (reconnects > 0)
        out << "Reconnections: " << reconnects << ", the longest " << longestReconnectMs << " ms\n";
    out << "\nLost updates: " << findings.lostUpdates << "   corrupt: " << findings.corrupt
        << "   unexplained changes: " << findings.unexplained << "\n";
    out << "Committed writes found: " << findings.committedWrites << "; unfinished writes committed "
        << findings.uncertainCommitted << ", not committed " << findings.uncertainNotCommitted << "\n";
    out << "Integrity: " << integrity << "\n";
    // "NO" also appears when the search did not use the index, since indexAgrees() requires
    // indexUsed as well as no disagreements.
    out << "Word index agrees with a scan: " << (indexAgrees() ? "yes" : "NO") << " (" << index.terms << " terms"
        << (index.indexUsed ? "" : "; the search did not use the index") << ")\n";
    out << "Card locks left by killed workers: " << faults.locksLeft.size();
    if (!faults.locksLeft.isEmpty()) {
        QStringList cleared;
        for (const SoakFaults::LeftLock &lock : faults.locksLeft)
            cleared << (lock.clearedMs < 0 ? QStringLiteral("never") : QStringLiteral("%1 ms").arg(lock.clearedMs));
        out << ", cleared after " << cleared.join(QStringLiteral(", "));
    }
    out << "; held at the end: " << faults.locksHeldAtEnd << "\n";
    const double machine = seconds * cores;
    const auto share = [&](double used) { return number(machine > 0 ? 100 * used / machine : 0) + QStringLiteral("%"); };
    // A server time below zero prints "not measured" instead of a share.
    out << "CPU (of " << cores << " cores): workers " << share(cpu.workers) << ", server "
        << (cpu.server < 0 ? QStringLiteral("not measured") : share(cpu.server)) << ", driver " << share(cpu.driver) << "\n";
    // The same list that json() writes as "problems".
    const QStringList problems = findings.problems + index.disagreements + faults.failures + faults.crashes;
    if (!problems.isEmpty()) {
        out << "\nProblems:\n";
        for (const QString &problem : problems)
            out << "  " << problem << "\n";
    }
    out << "\n" << (passed() ? "PASSED" : "FAILED") << "\n";
}
