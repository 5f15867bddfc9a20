#pragma once

#include <QString>

// Which file a name stands for: its device and inode where the system has
// them (the same file under any spelling, through "..", "./" or a symbolic
// link), else its canonical path. A file replaced by another under the same
// name (a rename over it) has another identity.
struct FileIdentity {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    QString path;  // canonical when the file exists, else the cleaned absolute path

    // The identity of the file path names now.
    static FileIdentity of(const QString &path);

    bool operator==(const FileIdentity &other) const;
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }
};
