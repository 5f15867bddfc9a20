#include "editor/fastcreateloader.h"

#include "store/projectdatabase.h"

#include <QCoreApplication>

#include <memory>

FastCreateLoader::FastCreateLoader(QObject *parent) : QObject(parent), m_worker([this] { work(); }) {}

FastCreateLoader::~FastCreateLoader()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_next.reset();
    }
    ++m_ticket;  // a running read stops at its next slice
    m_wake.notify_all();
    m_worker.join();
}

int FastCreateLoader::load(const QString &path, const QString &column, bool ignorePanel1)
{
    const int ticket = ++m_ticket;
    ++m_pending;
    {
        const std::lock_guard lock(m_mutex);
        // A request still waiting is superseded before it starts.
        if (m_next)
            --m_pending;
        m_next = Request{ticket, path, column, ignorePanel1};
    }
    m_wake.notify_all();
    return ticket;
}

void FastCreateLoader::work()
{
    // The worker's own connection, opened read-only and kept for the next
    // request on the same project.
    std::unique_ptr<ProjectDatabase> db;
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_mutex);
            m_working = false;
            m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_stopping || m_next; });
            if (m_stopping)
                break;
            request = std::move(*m_next);
            m_next.reset();
            m_working = true;
        }
        std::optional<QList<FastCreateEntry>> entries;
        std::optional<KivError> error;
        try {
            if (!db || db->path() != request.path) {
                db = std::make_unique<ProjectDatabase>(request.path);
                db->setReadOnly(true);
            }
            entries = FastCreate::values(*db, request.column, request.ignorePanel1,
                                         [this, &request] { return m_ticket != request.ticket; });
        } catch (const KivError &e) {
            error = e;
            db.reset();  // opened afresh for the next request
        }
        // Delivered on the loader's own thread; an answer posted to a loader
        // deleted meanwhile is discarded with it.
        QMetaObject::invokeMethod(
            this, [this, ticket = request.ticket, column = request.column, entries, error] {
                deliver(ticket, column, entries, error);
            },
            Qt::QueuedConnection);
    }
    db.reset();  // closed on the thread that opened it
}

void FastCreateLoader::deliver(int ticket, const QString &column,
                               const std::optional<QList<FastCreateEntry>> &entries,
                               const std::optional<KivError> &error)
{
    --m_pending;
    if (ticket != m_ticket)
        return;
    if (error)
        emit failed(*error);
    else if (entries)
        emit loaded(column, *entries);
}

void FastCreateLoader::waitForIdle()
{
    while (m_pending > 0) {
        {
            std::unique_lock lock(m_mutex);
            m_idle.wait(lock, [this] { return !m_working && !m_next; });
        }
        QCoreApplication::sendPostedEvents(this);
    }
}
