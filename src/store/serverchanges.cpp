/*
 * Listens on the server's change channel through the project's driver and turns notices from other
 * connections into one changed() per burst. Each foreign notice restarts the single-shot quiet
 * timer. A once-a-second check of the driver raises connectionDropped() when the server ends the
 * connection. The stored driver and connection generation let a repeated watch() return early.
 */
#include "store/serverchanges.h"

#include "common/kiverror.h"
#include "store/projectdatabase.h"
#include "store/serverdialect.h"

#include <QSqlDriver>

ServerChanges::ServerChanges(QObject *parent) : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(QuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &ServerChanges::changed);
    m_dropCheck.setInterval(DropCheckMs);
    connect(&m_dropCheck, &QTimer::timeout, this, &ServerChanges::checkConnection);
}

// m_driver is a QPointer, so a deleted driver reads as null here and is left alone; only a driver
// still present but closed counts as dropped.
void ServerChanges::checkConnection()
{
    // A driver gone with its connection was replaced on purpose; one still
    // there but closed lost its server.
    if (!m_driver || m_driver->isOpen())
        return;
    stopListening();
    emit connectionDropped();
}

void ServerChanges::stopListening()
{
    if (m_driver) {
        disconnect(m_driver, nullptr, this, nullptr);
        if (m_driver->isOpen())
            m_driver->unsubscribeFromNotification(ServerDialect::ChangeChannel);
    }
    m_driver = nullptr;
    m_generation = -1;
    m_dropCheck.stop();
}

void ServerChanges::watch(ProjectDatabase &db)
{
    if (!db.isServer()) {
        stopListening();
        return;
    }
    try {
        QSqlDriver *driver = db.handle().driver();
        // Resubscribing is skipped only when the driver, the connection's generation and the live
        // subscription all still match.
        if (driver == m_driver && db.generation() == m_generation
            && driver->subscribedToNotifications().contains(ServerDialect::ChangeChannel))
            return;
        stopListening();
        if (!driver->subscribeToNotification(ServerDialect::ChangeChannel))
            return;
        m_driver = driver;
        m_generation = db.generation();
        m_dropCheck.start();
        connect(driver, &QSqlDriver::notification, this,
                [this](const QString &name, QSqlDriver::NotificationSource source, const QVariant &) {
                    // SelfSource notices come from this connection's own commits and are ignored;
                    // each restart of m_quiet moves changed() to 30 ms after the latest notice.
                    if (name == ServerDialect::ChangeChannel && source != QSqlDriver::SelfSource)
                        m_quiet.start();
                });
    } catch (const KivError &) {
        stopListening();  // the timer goes on finding changes
    }
}
