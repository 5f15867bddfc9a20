/*
 * Builds the paths of the drag-pointer icon folder and its shipped default beside the program
 * folder, and picks which icon a drag uses, falling back from the user's choice to the shipped
 * one.
 */
#include "common/moveicons.h"

#include <QDir>
#include <QFileInfo>

namespace MoveIcons {

QString folder(const QString &programFolder) { return QDir(programFolder).filePath(FolderName); }

QString defaultIcon(const QString &programFolder) { return QDir(folder(programFolder)).filePath(DefaultName); }

QString inUse(const QString &chosen, const QString &programFolder)
{
    // The chosen path must name an existing regular file; an empty choice or a folder falls
    // through to the shipped default, and without that file too the result is an empty string.
    if (!chosen.isEmpty() && QFileInfo(chosen).isFile())
        return chosen;
    const QString shipped = defaultIcon(programFolder);
    return QFileInfo(shipped).isFile() ? shipped : QString();
}

}  // namespace MoveIcons
