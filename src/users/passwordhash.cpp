/*
 * Makes and checks the stored password text. make draws a fresh salt, derives the key with
 * PBKDF2-HMAC-SHA256 through OpenSSL, and joins the iteration count, the salt and the key into one
 * text. matches parses that text, derives the key again with its own count and salt, and compares
 * the two in constant time. A malformed part gives false rather than an exception; only an OpenSSL
 * failure throws.
 */
#include "users/passwordhash.h"

#include "common/kiverror.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

#include <array>
#include <optional>

namespace PasswordHash {

namespace {

QByteArray randomSalt()
{
    // The salt is rounded up to whole 32-bit words: 16 bytes take exactly 4 words, and any bytes
    // beyond SaltBytes are left out by the copy below.
    std::array<quint32, (SaltBytes + 3) / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    return QByteArray(reinterpret_cast<const char *>(words.data()), SaltBytes);
}

std::optional<QByteArray> decodeBase64(const QString &text)
{
    // Abort mode makes a stray character a failure instead of skipping it, so a damaged text
    // cannot decode to a shorter salt or key.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

}  // namespace

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    // OpenSSL's PBKDF2 gives the same bytes as the textbook loop several
    // times faster, which a sign-on of 600,000 rounds feels.
    QByteArray key(length, Qt::Uninitialized);
    const int done = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                       reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                       iterations, EVP_sha256(), length, reinterpret_cast<unsigned char *>(key.data()));
    if (done != 1)
        throw KivError(ErrorNumber::InternalError, QStringLiteral("The password could not be hashed."),
                       QStringLiteral("KivCards"));
    return key;
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // Sizes are compared first; only inputs of equal length go through the loop.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

QString make(const QString &password, int iterations)
{
    const QByteArray salt = randomSalt();
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations, HashBytes);
    return Prefix + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
           + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool isHash(const QString &stored) { return stored.startsWith(Prefix); }

bool matches(const QString &stored, const QString &password)
{
    if (!isHash(stored))
        return false;
    const QStringList parts = stored.mid(Prefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts.at(0).toInt(&ok);
    // A count below 1 is refused before it reaches OpenSSL.
    if (!ok || iterations < 1)
        return false;
    const auto salt = decodeBase64(parts.at(1));
    const auto expected = decodeBase64(parts.at(2));
    if (!salt || !expected || salt->isEmpty() || expected->size() != HashBytes)
        return false;
    return constantTimeEquals(pbkdf2Sha256(password.toUtf8(), *salt, iterations, HashBytes), *expected);
}

}  // namespace PasswordHash
