#pragma once

#include <QColor>
#include <QString>

// Colours are kept as 0x00BBGGRR numbers, the way the project file stores them.

inline QColor colourFromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

inline quint32 bgrFromColour(const QColor &colour)
{
    return quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16);
}

// A colour held as decimal text in the settings in force; empty means "not set".
inline QColor colourFromText(const QString &text, const QColor &fallback)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok)
        return fallback;
    return colourFromBgr(quint32(value));
}
