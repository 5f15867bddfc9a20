#include "editor/opendocument.h"

#include <QDesktopServices>

namespace OpenDocument {

QUrl urlFor(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (trimmed.contains(QLatin1Char('@')))
        return QUrl(QStringLiteral("mailto:") + trimmed);
    return QUrl::fromUserInput(trimmed);
}

bool open(const QString &text)
{
    const QUrl url = urlFor(text);
    if (url.isEmpty())
        return false;
    QDesktopServices::openUrl(url);
    return true;
}

}  // namespace OpenDocument
