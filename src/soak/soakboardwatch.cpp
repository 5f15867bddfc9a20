/*
 * Decides whether a soak board must be read again: beforeLoad() takes a snapshot, and changed()
 * compares against it or reports a server announcement heard since.
 */
#include "soak/soakboardwatch.h"

#include "store/projectdatabase.h"

SoakBoardWatch::SoakBoardWatch(ProjectDatabase &db, QObject *parent) : QObject(parent), m_db(db)
{
    connect(&m_changes, &ServerChanges::changed, this, [this] { m_announced = true; });
}

void SoakBoardWatch::beforeLoad()
{
    m_announced = false;
    // On a server 0 only marks that a board was read; the announcement decides.
    m_counter = m_db.isServer() ? 0 : m_db.dataVersion();
    m_connection = m_db.generation();
    m_tick.start();
}

void SoakBoardWatch::afterLoad()
{
    m_changes.watch(m_db);
}

bool SoakBoardWatch::changed()
{
    if (m_counter < 0)
        return false;
    if (m_db.isServer())
        return m_announced;
    if (m_tick.elapsed() < FileTickMs)
        return false;
    m_tick.start();
    return m_db.generation() != m_connection || m_db.dataVersion() != m_counter;
}
