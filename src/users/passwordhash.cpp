#include "users/passwordhash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <QtEndian>

#include <array>
#include <optional>

namespace PasswordHash {

namespace {

QByteArray randomSalt()
{
    std::array<quint32, (SaltBytes + 3) / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    return QByteArray(reinterpret_cast<const char *>(words.data()), SaltBytes);
}

std::optional<QByteArray> decodeBase64(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

}  // namespace

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray key;
    for (quint32 block = 1; key.size() < length; ++block) {
        char index[4];
        qToBigEndian(block, index);
        mac.reset();
        mac.addData(salt);
        mac.addData(index, sizeof index);
        QByteArray u = mac.result();
        QByteArray t = u;
        char *out = t.data();
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            const char *in = u.constData();
            for (qsizetype j = 0; j < t.size(); ++j)
                out[j] = static_cast<char>(out[j] ^ in[j]);
        }
        key += t;
    }
    key.truncate(length);
    return key;
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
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
    if (!ok || iterations < 1)
        return false;
    const auto salt = decodeBase64(parts.at(1));
    const auto expected = decodeBase64(parts.at(2));
    if (!salt || !expected || salt->isEmpty() || expected->size() != HashBytes)
        return false;
    return constantTimeEquals(pbkdf2Sha256(password.toUtf8(), *salt, iterations, HashBytes), *expected);
}

}  // namespace PasswordHash
