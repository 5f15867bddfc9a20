/*
 * Finds the shipped files from the program's folder. filesFolder prefers the installed files path
 * and falls back to the program's folder, manualFolder derives the manual's folder from that
 * result, and manualPage adds the manual's file name in native separators.
 */
#include "common/installlayout.h"

#include <QDir>
#include <QFileInfo>

// The build defines both from the folders it installs into.
#if !defined(KIVCARDS_FILES_FROM_BIN) || !defined(KIVCARDS_MANUAL_FROM_FILES)
#error "KIVCARDS_FILES_FROM_BIN and KIVCARDS_MANUAL_FROM_FILES come from the build"
#endif

namespace {

const QString HelpFolder = QStringLiteral("Help");
const QString ManualFile = QStringLiteral("KivCards.html");

QString below(const QString &folder, const QString &relative)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + relative);
}

// "/share/kivcards": how the path of an installed files folder ends.
QString installedFilesEnding()
{
    QString ending = QStringLiteral(KIVCARDS_FILES_FROM_BIN);
    // Each leading "../" is stripped, so "../share/kivcards" gives "share/kivcards" before the
    // slash is added.
    while (ending.startsWith(QLatin1String("../")))
        ending.remove(0, 3);
    return QLatin1Char('/') + ending;
}

}  // namespace

namespace InstallLayout {

QString filesFolder(const QString &programDir)
{
    const QString installed = below(programDir, QStringLiteral(KIVCARDS_FILES_FROM_BIN));
    return QFileInfo(installed).isDir() ? installed : programDir;
}

QString manualFolder(const QString &filesFolder)
{
    const QString help = below(filesFolder, HelpFolder);
    if (QFileInfo(help).isDir())
        return help;
    // Both sides are compared after cleanPath, so a trailing slash does not spoil the match.
    if (QDir::cleanPath(filesFolder).endsWith(installedFilesEnding()))
        return below(filesFolder, QStringLiteral(KIVCARDS_MANUAL_FROM_FILES));
    return help;
}

QString manualPage(const QString &filesFolder)
{
    return QDir::toNativeSeparators(QDir(manualFolder(filesFolder)).filePath(ManualFile));
}

}  // namespace InstallLayout
