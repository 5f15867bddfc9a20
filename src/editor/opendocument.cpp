#include "editor/opendocument.h"

#include "common/dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace OpenDocument {

namespace {

// Files the desktop would run rather than show.
bool isProgram(const QFileInfo &file)
{
    static const QStringList programSuffixes{
        QStringLiteral("exe"), QStringLiteral("com"),  QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("msi"), QStringLiteral("scr"),  QStringLiteral("pif"), QStringLiteral("cpl"),
        QStringLiteral("ps1"), QStringLiteral("vbs"),  QStringLiteral("vbe"), QStringLiteral("js"),
        QStringLiteral("jse"), QStringLiteral("wsf"),  QStringLiteral("wsh"), QStringLiteral("hta"),
        QStringLiteral("lnk"), QStringLiteral("jar"),  QStringLiteral("sh"),  QStringLiteral("desktop"),
        QStringLiteral("run"), QStringLiteral("appimage")};
    // A file with execute permission counts as a program whatever its suffix; suffixes are
    // compared without regard to case.
    return file.isExecutable() || programSuffixes.contains(file.suffix(), Qt::CaseInsensitive);
}

// An existing file that is not a program, as an address; empty otherwise.
QUrl fileAddress(const QString &path)
{
    const QFileInfo file(path);
    // Relative paths are refused, so the result never depends on the current directory;
    // directories fail isFile.
    if (!file.isAbsolute() || !file.isFile() || isProgram(file))
        return {};
    return QUrl::fromLocalFile(file.absoluteFilePath());
}

bool isWebScheme(const QString &scheme)
{
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

}  // namespace

QUrl urlFor(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};

    // TolerantMode lets QUrl correct common mistakes in a typed address rather than reject it.
    const QUrl url(trimmed, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (isWebScheme(scheme))
        return url.host().isEmpty() ? QUrl() : url;
    if (scheme == QStringLiteral("file"))
        return fileAddress(url.toLocalFile());
    // A mailto address is passed on as written, without further checks.
    if (scheme == QStringLiteral("mailto"))
        return url;
    if (trimmed.startsWith(QStringLiteral("www."), Qt::CaseInsensitive) && !trimmed.contains(QLatin1Char(' ')))
        return QUrl(QStringLiteral("http://") + trimmed, QUrl::TolerantMode);
    if (trimmed.contains(QLatin1Char('@')))
        return QUrl(QStringLiteral("mailto:") + trimmed);
    // Backslash separators become slashes, so a native path is treated like a file address.
    return fileAddress(QDir::fromNativeSeparators(trimmed));
}

QString nothingToOpenText(const QString &text)
{
    return QStringLiteral("There is nothing to open for \"") + text.trimmed()
           + QStringLiteral("\": it is not a web address, a mail address or an existing document");
}

bool open(Dialogs &dialogs, const QString &text, const UrlOpener &opener)
{
    // A blank text returns false without any message.
    if (text.trimmed().isEmpty())
        return false;
    const QUrl url = urlFor(text);
    if (url.isEmpty()) {
        dialogs.message(NothingTitle, nothingToOpenText(text), MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    // The opener's own bool result is not examined; true only means the address was handed over.
    if (opener)
        opener(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

}  // namespace OpenDocument
