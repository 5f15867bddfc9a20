/*
 * A red, bold permanent status-bar label, hidden while connected. RefreshControl's
 * connectionChanged signal shows it with the time the connection was lost, and hides and empties
 * it again on reconnect.
 */
#include "mainwindow/connectionstatus.h"

#include "mainwindow/refreshcontrol.h"

#include <QLocale>
#include <QStatusBar>

ConnectionStatus::ConnectionStatus(RefreshControl &refresh, QStatusBar &bar) : QLabel(&bar)
{
    setObjectName(QStringLiteral("lblConnection"));
    setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    bar.addPermanentWidget(this);
    hide();
    connect(&refresh, &RefreshControl::connectionChanged, this, &ConnectionStatus::connectionChanged);
}

QString ConnectionStatus::lostText(const QDateTime &lostAt)
{
    // Only the time is shown, in the locale's short format; the date of the loss is left out.
    return QStringLiteral("Not connected to the KivCards server since %1: the board shows the cards as they were"
                          " then. KivCards reconnects by itself.")
        .arg(QLocale().toString(lostAt.time(), QLocale::ShortFormat));
}

void ConnectionStatus::connectionChanged(bool connected, const QDateTime &lostAt)
{
    if (connected) {
        hide();
        clear();
        return;
    }
    setText(lostText(lostAt));
    show();
}
