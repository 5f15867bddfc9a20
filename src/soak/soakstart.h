#pragma once

#include <QDate>
#include <QHash>

class ProjectDatabase;

// The project as the soak found it, for the check afterwards: every card's
// change marker (Row_Version), the last card-history entry, and the days the
// planners' boards show (the fortnight up to the latest card's start).
struct SoakStart {
    QHash<qint64, qint64> versions;  // Kiv_Ref -> Row_Version
    qint64 lastHistoryId = 0;
    QDate firstDay, lastDay;

    // Throws KivError.
    static SoakStart take(ProjectDatabase &db);

    static constexpr int BoardDays = 14;
};
