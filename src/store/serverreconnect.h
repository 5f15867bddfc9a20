#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

class QThread;

// Waits for the server of a project whose connection was lost. Every RetryMs
// it tries, on a thread and a connection of its own (so an unreachable host
// never holds up the window), whether the server takes a connection again,
// and says so once with serverBack().
class ServerReconnect : public QObject {
    Q_OBJECT
public:
    using Probe = std::function<bool()>;

    explicit ServerReconnect(QObject *parent = nullptr);
    ~ServerReconnect() override;

    // Starts waiting with the probe (ProjectDatabase::serverProbe); nothing
    // changes when it waits already.
    void start(Probe probe);
    // Stops waiting (the project closes, or the connection came back by
    // other means).
    void stop();
    bool isWaiting() const { return m_retry.isActive() || m_running; }
    // When the wait began.
    QDateTime lostAt() const { return m_lostAt; }

    static constexpr int RetryMs = 1000;

signals:
    void serverBack();

private:
    void attempt();
    void attemptDone(bool answered);

    QTimer m_retry;
    Probe m_probe;
    QThread *m_thread = nullptr;
    bool m_running = false;
    QDateTime m_lostAt;
};
