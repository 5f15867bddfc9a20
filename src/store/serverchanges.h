#pragma once

#include <QObject>
#include <QPointer>
#include <QSqlDriver>
#include <QTimer>

class ProjectDatabase;

// Hears another user's commit to a project on the server the moment it
// lands: the server announces every commit that changes the cards, panels
// or settings on one channel (LISTEN/NOTIFY), and changed() is emitted once
// for a burst of them. This connection's own commits are not announced to
// it. A file project has no such channel: watch() then does nothing, and
// the board's refresh timer finds changes as before.
class ServerChanges : public QObject {
    Q_OBJECT
public:
    explicit ServerChanges(QObject *parent = nullptr);

    // Listens on the project's connection (again, when it was replaced since);
    // stops listening when the project is a file. Never throws: a connection
    // that cannot listen leaves the timer to find changes.
    void watch(ProjectDatabase &db);
    bool isListening() const { return m_driver != nullptr; }

    // Notices gathered into one changed(): the wait after the last of a burst.
    static constexpr int QuietMs = 30;

    // How often the listening connection is looked at: the driver lets go
    // of a connection the server ended.
    static constexpr int DropCheckMs = 1000;

signals:
    void changed();
    // The listening connection was ended by the server (restarted, network
    // gone): nothing more will be announced until watch() is called again.
    void connectionDropped();

private:
    void stopListening();
    void checkConnection();

    QPointer<QSqlDriver> m_driver;
    QString m_connection;
    int m_generation = -1;
    QTimer m_quiet;
    QTimer m_dropCheck;
};
