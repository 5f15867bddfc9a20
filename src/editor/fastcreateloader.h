#pragma once

#include "common/kiverror.h"
#include "editor/fastcreate.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Reads a field's value list on one worker thread of its own, with its own
// read-only connection to the project, so that a board load or a field choice
// never waits for the read of every card, and the read never writes. The read
// goes in short slices (see FastCreate::values), so other users' saves never
// wait on it for long. A newer request supersedes an older one: one not yet
// started is dropped, one running stops at its next slice, and only the
// newest request's answer is delivered.
class FastCreateLoader : public QObject {
    Q_OBJECT
public:
    explicit FastCreateLoader(QObject *parent = nullptr);
    // Stops the worker (a running read stops at its next slice).
    ~FastCreateLoader() override;

    // Starts reading column's values in the project at path; a read started
    // before is superseded. Returns the request's ticket.
    int load(const QString &path, const QString &column, bool ignorePanel1);
    // Drops the answer of any read still running (and stops it).
    void cancel() { ++m_ticket; }

    bool isLoading() const { return m_pending > 0; }
    int ticket() const { return m_ticket; }

    // Blocks until every request has been answered or dropped and its answer
    // delivered (the command line, tests and benchmarks).
    void waitForIdle();

signals:
    void loaded(const QString &column, const QList<FastCreateEntry> &entries);
    void failed(const KivError &error);

private:
    struct Request {
        int ticket = 0;
        QString path;
        QString column;
        bool ignorePanel1 = false;
    };

    void work();
    void read(const Request &request);
    // On the loader's thread: one request ended (answered, superseded or failed).
    void deliver(int ticket, const QString &column, const std::optional<QList<FastCreateEntry>> &entries,
                 const std::optional<KivError> &error);

    std::atomic<int> m_ticket{0};
    int m_pending = 0;  // requests not yet ended, counted on the loader's thread

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Request> m_next;
    bool m_working = false;
    bool m_stopping = false;
    std::thread m_worker;
};
