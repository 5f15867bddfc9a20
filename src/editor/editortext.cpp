/*
 * Picks the editor's font family and measures text room. The room and widest-text measures are
 * handed to TextRoom, and fits() compares a font's text advance with a width.
 */
#include "editor/editortext.h"

#include "common/textroom.h"

#include <QFontMetrics>

namespace EditorText {

QString preferredFamily(const QStringList &installedFamilies)
{
    // Families are tried in this order, and the first one installed is returned in the spelling
    // used here.
    static const QStringList narrowFirst{
        QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow"),
        QStringLiteral("DejaVu Sans Condensed"),  QStringLiteral("Liberation Sans"),
        QStringLiteral("Arial"),
    };
    for (const QString &family : narrowFirst) {
        if (installedFamilies.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return {};
}

int room(const QLabel &label) { return TextRoom::room(label); }

int room(const QLineEdit &edit) { return TextRoom::room(edit); }

int room(const QDateTimeEdit &picker) { return TextRoom::room(picker); }

QString widestText(const QDateTimeEdit &picker, const QFont &font) { return TextRoom::widestText(picker, font); }

bool fits(const QFont &font, const QString &text, int width)
{
    // A text whose advance equals the width still fits.
    return QFontMetrics(font).horizontalAdvance(text) <= width;
}

}  // namespace EditorText
