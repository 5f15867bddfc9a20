/*
 * Resolves a name to the file it stands for and compares two such results. On Unix, existing files
 * compare by the device and inode from stat; otherwise, and for missing files, they compare by the
 * path built in of().
 */
#include "store/fileidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

FileIdentity FileIdentity::of(const QString &path)
{
    FileIdentity identity;
    const QFileInfo info(path);
    // An empty name keeps the default identity, not existing with an empty path, so two empty
    // names compare equal.
    if (path.isEmpty())
        return identity;
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &status) == 0) {
        identity.exists = true;
        identity.device = quint64(status.st_dev);
        identity.inode = quint64(status.st_ino);
    }
#else
    identity.exists = info.exists();
#endif
    const QString canonical = identity.exists ? info.canonicalFilePath() : QString();
    if (!canonical.isEmpty()) {
        identity.path = canonical;
    } else {
        // A name not (or no longer) there: its folder may still be reached
        // through a link or "..".
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        // If even the folder cannot be resolved, the absolute path is cleaned as given:
        // "/a/b/../c.txt" becomes "/a/c.txt".
        identity.path = QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/')
                                        + info.fileName());
    }
    return identity;
}

bool FileIdentity::operator==(const FileIdentity &other) const
{
    if (exists != other.exists)
        return false;
#ifdef Q_OS_UNIX
    if (exists)
        return device == other.device && inode == other.inode;
#endif
    return path == other.path;
}
