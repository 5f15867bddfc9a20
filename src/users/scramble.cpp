#include "users/scramble.h"

#include "store/settingsstore.h"

#include <QRandomGenerator>

#include <array>
#include <cmath>

namespace Scramble {

namespace {

// Windows-1252 codes 0x80..0x9F. The five codes the code page leaves unused
// stand for the control characters of the same number, as the system's own
// conversion does.
constexpr std::array<char16_t, 32> HighCodes{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString hexPair(int value)
{
    return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char(' '));
}

int readHex(const QString &pair)
{
    QString digits = pair;
    digits.remove(QLatin1Char(' '));
    bool ok = false;
    const int value = digits.toInt(&ok, 16);
    return ok ? value : 0;
}

// Walks the key one character at a time, starting again after its last one.
class KeyWalk {
public:
    explicit KeyWalk(const QString &key) : m_key(key) {}
    int next()
    {
        if (m_key.isEmpty())
            return 0;
        m_position = m_position < m_key.size() ? m_position + 1 : 1;
        return ansiCode(m_key.at(m_position - 1));
    }

private:
    const QString &m_key;
    qsizetype m_position = 0;
};

QString unscramble(const QString &key, const QString &text)
{
    if (text.isEmpty())
        return {};
    int seed = readHex(text.left(2));
    KeyWalk walk(key);
    QString result;
    for (qsizetype j = 2; j < text.size(); j += 2) {
        const int e = readHex(text.mid(j, 2));
        int v = e ^ walk.next();
        if (v <= seed)
            v += 255;
        int code = v - seed;
        // A character of code 255 scrambled on a seed of 255 comes out as 0;
        // codes are kept modulo 255 in 1..255, so 0 can only mean 255.
        if (code == 0)
            code = 255;
        result += fromAnsi(code);
        seed = e;
    }
    return result;
}

int randomSeed()
{
    const double r = QRandomGenerator::global()->generateDouble();
    return static_cast<int>(std::lround(r * 10000.0)) % 255 + 1;
}

}  // namespace

int ansiCode(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (std::size_t i = 0; i < HighCodes.size(); ++i) {
        if (HighCodes[i] == u)
            return 0x80 + static_cast<int>(i);
    }
    return '?';
}

QChar fromAnsi(int code)
{
    if (code >= 0x80 && code <= 0x9F)
        return QChar(HighCodes[static_cast<std::size_t>(code - 0x80)]);
    return QChar(static_cast<char16_t>(code & 0xFF));
}

QString scrambleWithSeed(const QString &key, const QString &text, int seed)
{
    QString result = hexPair(seed);
    KeyWalk walk(key);
    for (const QChar c : text) {
        const int v = (ansiCode(c) + seed) % 255;
        const int e = v ^ walk.next();
        result += hexPair(e);
        seed = e;
    }
    return result;
}

QString scrambleString(const QString &mode, const QString &key, const QString &text)
{
    if (mode == QLatin1String("E"))
        return scrambleWithSeed(key, text, randomSeed());
    if (mode == QLatin1String("D"))
        return unscramble(key, text);
    return {};
}

QString keyFrom(const SettingsStore &settings)
{
    const QString key = settings.program(KeySetting);
    return key.isEmpty() ? DefaultKey : key;
}

}  // namespace Scramble
