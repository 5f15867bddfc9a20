#pragma once

#include <QDateTime>
#include <QLabel>

class QStatusBar;
class RefreshControl;

// The status bar's word on a lost server connection: shown from the moment
// the connection is lost (the board then shows the cards as they were) until
// KivCards has reconnected.
class ConnectionStatus : public QLabel {
    Q_OBJECT
public:
    ConnectionStatus(RefreshControl &refresh, QStatusBar &bar);

    // "Not connected to the KivCards server since 14:02 ...".
    static QString lostText(const QDateTime &lostAt);

private:
    void connectionChanged(bool connected, const QDateTime &lostAt);
};
