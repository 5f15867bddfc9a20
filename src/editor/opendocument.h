#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class Dialogs;

// Hands a text to the system's default handler, as the shell's open does for
// what a card field or the Help menu holds: a web address (http, https or
// "www."), a mail address (a text with an at sign, opened as "mailto:" + the
// text), or a file that exists (a path or a file: address). Programs and
// scripts are never started, and any other text (a name such as "Smith")
// opens nothing: the user is told there is nothing to open.
namespace OpenDocument {

inline const QString NothingTitle = QStringLiteral("Nothing to Open");

// The address the text is opened as; empty when there is nothing to open.
QUrl urlFor(const QString &text);

// The message for a text that opens nothing.
QString nothingToOpenText(const QString &text);

// Hands an address to the desktop (QDesktopServices by default).
using UrlOpener = std::function<bool(const QUrl &url)>;

// Opens the text. An empty text does nothing; a text that opens nothing
// gives the message. The handler's own result is not examined: true means
// the text was handed over.
bool open(Dialogs &dialogs, const QString &text, const UrlOpener &opener = {});

}  // namespace OpenDocument
