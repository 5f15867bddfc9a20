/*
 * Runs the caller's probe once a second on a fresh QThread until it answers true, then stops and
 * emits serverBack(). m_running and m_thread keep one probe in flight at a time, and stop() clears
 * m_running so a late answer is dropped.
 */
#include "store/serverreconnect.h"

#include <QThread>

#include <atomic>
#include <memory>

ServerReconnect::ServerReconnect(QObject *parent) : QObject(parent)
{
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &ServerReconnect::attempt);
}

ServerReconnect::~ServerReconnect()
{
    m_retry.stop();
    if (m_thread) {
        // Disconnecting first keeps the finished handler from touching this object while it is
        // being destroyed.
        disconnect(m_thread, nullptr, this, nullptr);
        m_thread->wait();
        delete m_thread;
    }
}

void ServerReconnect::start(Probe probe)
{
    if (isWaiting())
        return;
    m_probe = std::move(probe);
    m_lostAt = QDateTime::currentDateTime();
    m_retry.start();
}

void ServerReconnect::stop()
{
    m_retry.stop();
    m_probe = {};
    // A probe under way finishes on its own; its answer is then ignored.
    m_running = false;
}

void ServerReconnect::attempt()
{
    if (m_running || m_thread || !m_probe)
        return;
    m_running = true;
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // The thread holds its own copy of the probe, so stop() clearing m_probe leaves a probe that
    // is already running intact.
    m_thread = QThread::create([probe = m_probe, answered] { *answered = probe(); });
    connect(m_thread, &QThread::finished, this, [this, answered] {
        m_thread->deleteLater();
        m_thread = nullptr;
        if (m_running)
            attemptDone(*answered);
    });
    m_thread->start();
}

void ServerReconnect::attemptDone(bool answered)
{
    m_running = false;
    if (!answered)
        return;
    stop();
    emit serverBack();
}
