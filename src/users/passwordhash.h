#pragma once

#include <QByteArray>
#include <QString>

// Stored passwords as salted, slow hashes: PBKDF2 with HMAC-SHA256, a random
// salt per password, kept as one text
//     "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>"
// so that the iteration count can be raised later without locking anyone out.
namespace PasswordHash {

inline const QString Prefix = QStringLiteral("pbkdf2-sha256$");
constexpr int DefaultIterations = 600000;
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

// A new stored form of password with a fresh random salt.
QString make(const QString &password, int iterations = DefaultIterations);

// Whether stored is in the hashed form (anything else is the older form).
bool isHash(const QString &stored);

// Whether password is the one stored. A damaged stored form never matches.
bool matches(const QString &stored, const QString &password);

// PBKDF2-HMAC-SHA256 (RFC 8018) of password and salt, length bytes long.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length);

// Compares two byte strings in a time that does not depend on where they
// first differ.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

}  // namespace PasswordHash
