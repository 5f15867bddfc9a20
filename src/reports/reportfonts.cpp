/*
 * Picks the report font family once and makes fonts whose pixel size is measured in twips, for a
 * painter that is scaled to twips.
 */
#include "reports/reportfonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>

#include <cmath>

namespace ReportFonts {

QString family()
{
    // The lambda runs once, when the static is first used. The first of the three names installed
    // wins, compared without regard to case; otherwise the system's general font family is used.
    static const QString chosen = [] {
        const QStringList families = QFontDatabase::families();
        for (const char *wanted : {"Arial", "Liberation Sans", "Arimo"})
            if (families.contains(QString::fromLatin1(wanted), Qt::CaseInsensitive))
                return QString::fromLatin1(wanted);
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return chosen;
}

QFont twipFont(double pointSize, bool bold)
{
    QFont font(family());
    // Points become twips: 9 pt gives a pixel size of 180, and a tiny size such as 0.01 pt is held
    // at 1.
    font.setPixelSize(std::max(1, int(std::lround(pointSize * 20))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

}  // namespace ReportFonts
