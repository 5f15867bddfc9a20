#pragma once

#include <QString>

class SettingsStore;

// The reversible scrambling that older versions used for stored passwords.
// Passwords are now kept as salted hashes (see PasswordHash); scrambling is
// kept so that a password stored the old way can still be read, once, and
// replaced by its hash.
//
// Mode "E" scrambles, mode "D" unscrambles; any other mode gives the empty
// text. The scrambled form is a two-character seed followed by two characters
// per character of the text, each an upper-case hexadecimal byte with a
// single digit preceded by a blank (7 is " 7", 171 is "AB").
namespace Scramble {

inline const QString DefaultKey = QStringLiteral("lanterns");
// The setting of "KivCardSettings" that holds the key; empty means DefaultKey.
inline const QString KeySetting = QStringLiteral("ScrambleKey");

QString scrambleString(const QString &mode, const QString &key, const QString &text);

// Scrambles with a chosen starting seed (1..255) instead of a random one.
QString scrambleWithSeed(const QString &key, const QString &text, int seed);

// The key in force: the setting, or DefaultKey when it is empty.
QString keyFrom(const SettingsStore &settings);

// The single-byte code page code (Windows-1252) of a character, 63 ("?") for
// a character that code page cannot hold; and the character of a code.
int ansiCode(QChar c);
QChar fromAnsi(int code);

}  // namespace Scramble
