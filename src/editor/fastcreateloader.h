#pragma once

#include "common/kiverror.h"
#include "editor/fastcreate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <optional>

// Reads a field's value list on a thread of its own, with its own connection
// to the project, so that a board load or a field choice never waits for the
// read of every card. Only the newest request's answer is delivered.
class FastCreateLoader : public QObject {
    Q_OBJECT
public:
    explicit FastCreateLoader(QObject *parent = nullptr);
    // Waits for reads still running.
    ~FastCreateLoader() override;

    // Starts reading column's values in the project at path; a read started
    // before is superseded. Returns the request's ticket.
    int load(const QString &path, const QString &column, bool ignorePanel1);
    // Drops the answer of any read still running.
    void cancel() { ++m_ticket; }

    bool isLoading() const { return m_pending > 0; }
    int ticket() const { return m_ticket; }

    // Blocks until every read has finished and its answer has been delivered
    // (the command line, tests and benchmarks).
    void waitForIdle();

signals:
    void loaded(const QString &column, const QList<FastCreateEntry> &entries);
    void failed(const KivError &error);

private:
    void deliver(int ticket, const QString &column, const QList<FastCreateEntry> &entries,
                 const std::optional<KivError> &error);

    int m_ticket = 0;
    int m_pending = 0;
    QList<QPointer<QThread>> m_threads;
};
