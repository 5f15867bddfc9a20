#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Hands an address to the desktop: the browser, the mail program or a file's
// viewer. The desktop's "open" reports success as soon as its helper starts,
// even when no program on the machine can show the address (the helper then
// fails out of sight), so the desktop is asked first whether any program is
// set for the address's type.
namespace DesktopOpener {

// The type the desktop looks a program up by: a file's MIME type, or
// "x-scheme-handler/<scheme>" for other addresses.
QString typeFor(const QUrl &url);

// The desktop's program for a type ("" when none is set); nullopt when the
// desktop cannot be asked.
std::optional<QString> handlerFor(const QString &type);

// Opens the address; false when no program is set for it or it could not be
// handed over.
bool open(const QUrl &url);

}  // namespace DesktopOpener
