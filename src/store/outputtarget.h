#pragma once

#include <QString>

struct FileIdentity;

// The one check every writer of a file (CSV, PDF, a project copy, a new
// project, the daily backup, a transfer destination) makes before it writes:
// a project file open in this process is never a target, under any spelling
// ("./p.mdb", "sub/../p.mdb", a symbolic link). Project files are registered
// here by the connections that open them.
class OutputTarget {
public:
    // Throws KivError (75) when target is a project file open in this
    // process: the file a connection holds, or whatever file is now at the
    // path a connection opened.
    static void check(const QString &target);
    static bool isOpenProject(const QString &target);

    // Whether path is an existing SQLite database file (a project or any
    // other), by its header: a writer that has not asked the user whether
    // to replace a file refuses it.
    static bool isDatabaseFile(const QString &path);

    // The connection named connection has opened the file opened at path
    // (or has closed it).
    static void projectOpened(const QString &connection, const QString &path, const FileIdentity &opened);
    static void projectClosed(const QString &connection);
};
