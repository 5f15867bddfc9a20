#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class ProjectDatabase;

// The astronomical Julian day number of a date (2451545 for 1 January 2000).
qint32 julianDate(const QDate &date);

// Where the day's backup copy of a project goes and which older copies it
// replaces. Backups live in the "AutoBackup" folder beside the project, one
// per weekday: <name>_<Weekday>_<JulianDate>.mdb. The weekday is the English
// day name, whatever the user's language, so the names of a folder never mix
// languages and the clean-up of older copies always finds them.
struct BackupPlan {
    QString folder;           // the project's folder
    QString backupFolder;     // folder + "/AutoBackup"
    bool insideAutoBackup = false;  // the project itself is a backup copy: no backup, no compaction
    QString backupPath;       // today's copy
    QStringList olderCopies;  // the same weekday's copies of the previous four weeks

    static inline const QString FolderName = QStringLiteral("AutoBackup");

    static BackupPlan forProject(const QString &projectPath, const QDate &today);
    // "<name>_<Weekday>_<JulianDate>.mdb" for the project file name.
    static QString backupFileName(const QString &projectPath, const QDate &date);
};

// The first open of a project on a day: a consistent copy of the live
// database into the AutoBackup folder, the removal of the same weekday's older
// copies, then compaction of the project itself when it is worth it.
// DailyHousekeeping runs them once a day, away from the window's thread.
class DailyBackup {
public:
    explicit DailyBackup(ProjectDatabase &db) : m_db(db) {}

    // Makes today's copy of the project the connection points at, when it
    // does not exist yet, page by page so that other users' saves go on
    // meanwhile (ProjectFiles::writeCopyBeside). Returns true when a copy
    // was made (the project is then due for compaction); false when it
    // existed, or keepGoing said no (nothing is then left behind). Throws
    // KivError when the project cannot be read or the copy cannot be
    // written; a failed copy leaves nothing behind.
    bool makeBackup(const QDate &today, const std::function<bool()> &keepGoing = {});

    // Whether compacting the project would win back enough room: its free
    // pages are at least MinFreeShare percent of its pages.
    bool worthCompacting();
    static bool worthCompacting(qint64 freePages, qint64 pages);
    // A compaction rewrites the whole file, and other users' saves wait
    // while it runs. SQLite puts new cards into free pages before it grows
    // the file, so a little free room costs nothing; only when a tenth of
    // the file (about what a year's cards deleted from a ten-year project
    // leave) is free is the room won back worth that wait.
    static constexpr int MinFreeShare = 10;

    // Compacts the project in place (VACUUM). Never throws: the project stays
    // as it was when another user holds it, keepGoing says no, or anything
    // else goes wrong. Returns true when the compaction ran.
    bool compact(const std::function<bool()> &keepGoing = {});

    // How long the compaction waits for another user's lock before giving up.
    static constexpr int CompactBusyTimeoutMs = 250;

private:
    ProjectDatabase &m_db;
};
