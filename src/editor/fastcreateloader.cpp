#include "editor/fastcreateloader.h"

#include "store/projectdatabase.h"

#include <QCoreApplication>

FastCreateLoader::FastCreateLoader(QObject *parent) : QObject(parent) {}

FastCreateLoader::~FastCreateLoader()
{
    for (const QPointer<QThread> &thread : std::as_const(m_threads)) {
        if (thread)
            thread->wait();
    }
}

int FastCreateLoader::load(const QString &path, const QString &column, bool ignorePanel1)
{
    const int ticket = ++m_ticket;
    ++m_pending;
    QThread *thread = QThread::create([this, ticket, path, column, ignorePanel1] {
        QList<FastCreateEntry> entries;
        std::optional<KivError> error;
        try {
            ProjectDatabase db(path);
            entries = FastCreate::values(db, column, ignorePanel1);
        } catch (const KivError &e) {
            error = e;
        }
        // Delivered on the loader's own thread; the loader outlives the read
        // (its destructor waits), and an answer posted to a loader deleted
        // meanwhile is discarded with it.
        QMetaObject::invokeMethod(
            this, [this, ticket, column, entries, error] { deliver(ticket, column, entries, error); },
            Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_threads.removeAll(nullptr);
    m_threads << thread;
    thread->start(QThread::LowPriority);
    return ticket;
}

void FastCreateLoader::deliver(int ticket, const QString &column, const QList<FastCreateEntry> &entries,
                               const std::optional<KivError> &error)
{
    --m_pending;
    if (ticket != m_ticket)
        return;
    if (error)
        emit failed(*error);
    else
        emit loaded(column, entries);
}

void FastCreateLoader::waitForIdle()
{
    while (m_pending > 0) {
        for (const QPointer<QThread> &thread : std::as_const(m_threads)) {
            if (thread)
                thread->wait();
        }
        QCoreApplication::sendPostedEvents(this);
    }
}
