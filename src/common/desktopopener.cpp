/*
 * Asks xdg-mime for the desktop's program for the address's type before opening, so an address no
 * program handles is refused up front.
 */
#include "common/desktopopener.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>

namespace DesktopOpener {

QString typeFor(const QUrl &url)
{
    if (url.isLocalFile())
        return QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
    return QStringLiteral("x-scheme-handler/") + url.scheme();
}

std::optional<QString> handlerFor(const QString &type)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForStarted(3000) || !query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

bool open(const QUrl &url)
{
    const std::optional<QString> handler = handlerFor(typeFor(url));
    // Only an empty answer refuses the address; when the desktop cannot be asked, the address is
    // still handed over.
    if (handler && handler->isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace DesktopOpener
