#pragma once

#include "store/serverchanges.h"

#include <QElapsedTimer>
#include <QObject>

class ProjectDatabase;

// What tells a simulated planner's board that other users changed the
// project, the way the board window is told: on a server the change
// announcement (ServerChanges), on a file the change counter its refresh
// timer reads (PRAGMA data_version).
class SoakBoardWatch : public QObject {
    Q_OBJECT
public:
    explicit SoakBoardWatch(ProjectDatabase &db, QObject *parent = nullptr);

    // Called just before the board is read: on a file the counter is read
    // now (a commit that lands during the read moves it again, and is seen
    // next time); on a server the announcements so far are answered by this
    // read. Throws KivError when the counter cannot be read.
    void beforeLoad();
    // Called after the board was read: listens on the project's connection
    // (again, when the connection was replaced since).
    void afterLoad();
    // Whether the board is out of date. On a file this reads the counter
    // once a tick, as the refresh timer does at its shortest interval
    // (throws KivError). False until the first board was read.
    bool changed();

    static constexpr int FileTickMs = 1000;

private:
    ProjectDatabase &m_db;
    ServerChanges m_changes;
    bool m_announced = false;
    qint64 m_counter = -1;
    int m_connection = -1;  // the file's counter is one connection's: a new one reloads
    QElapsedTimer m_tick;
};
