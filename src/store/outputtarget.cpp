/*
 * Keeps one registry for the whole process, behind a single mutex, of the file each open
 * connection holds, keyed by connection name, and refuses writes aimed at any of those files.
 * Connections join through projectOpened and leave through projectClosed. isOpenProject compares
 * the target's FileIdentity with every entry, and check turns a match into a PathAccessError.
 * isDatabaseFile stands apart and reads only a file header.
 */
#include "store/outputtarget.h"

#include "common/kiverror.h"
#include "store/fileidentity.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct OpenFile {
    QString path;           // as the connection was given it
    FileIdentity identity;  // the file it opened
};

// Connections open in this process, by connection name.
struct OpenFiles {
    QMutex mutex;
    QHash<QString, OpenFile> byConnection;
};

OpenFiles &openFiles()
{
    // Never destroyed: connections held by static objects close after it
    // would have been.
    static OpenFiles *files = new OpenFiles;
    return *files;
}

KivError refusal(const QString &target, const QString &why)
{
    return KivError(ErrorNumber::PathAccessError,
                    QStringLiteral("%1 %2. Choose another file name; nothing has been written.")
                        .arg(QDir::toNativeSeparators(target), why),
                    QStringLiteral("KivCards"));
}

}  // namespace

bool OutputTarget::isOpenProject(const QString &target)
{
    const FileIdentity wanted = FileIdentity::of(target);
    OpenFiles &files = openFiles();
    QMutexLocker lock(&files.mutex);
    for (const OpenFile &open : std::as_const(files.byConnection)) {
        // This matches the file the connection still holds, even after it was renamed away, and
        // also whatever file now sits at the recorded path.
        if (wanted == open.identity || wanted == FileIdentity::of(open.path))
            return true;
    }
    return false;
}

void OutputTarget::check(const QString &target)
{
    if (isOpenProject(target))
        throw refusal(target, QStringLiteral("is a project open in KivCards and cannot be written over"));
}

bool OutputTarget::isDatabaseFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than 16 bytes reads short and never equals the header.
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

void OutputTarget::projectOpened(const QString &connection, const QString &path, const FileIdentity &opened)
{
    OpenFiles &files = openFiles();
    const OpenFile open{path, opened};
    QMutexLocker lock(&files.mutex);
    // insert overwrites an entry with the same connection name, so a reopen leaves a single entry.
    files.byConnection.insert(connection, open);
}

void OutputTarget::projectClosed(const QString &connection)
{
    OpenFiles &files = openFiles();
    QMutexLocker lock(&files.mutex);
    files.byConnection.remove(connection);
}
