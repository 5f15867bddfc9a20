#pragma once

#include <QString>
#include <QUrl>

// Hands a text to the system's default handler: a file, a web address, or a
// mail address (a text with an at sign, opened as "mailto:" + the text).
namespace OpenDocument {

// The address the text is opened as; empty for an empty text.
QUrl urlFor(const QString &text);

// Opens the text; an empty text does nothing. The handler's result is not
// examined: true means the text was handed over.
bool open(const QString &text);

}  // namespace OpenDocument
