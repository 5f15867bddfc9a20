/*
 * Builds the list of named colours. The sixteen basic colours come first, then Qt's named colours
 * with their first letter capitalized. A set of numbers already taken keeps each colour number
 * once, under the first name that reached it. Colours with any transparency are left out.
 */
#include "store/colournames.h"

#include "common/colour.h"

#include <QColor>
#include <QSet>

namespace {

QString titleCase(const QString &name)
{
    if (name.isEmpty())
        return name;
    // Only the first letter changes: "aliceblue" becomes "Aliceblue".
    return name.left(1).toUpper() + name.mid(1);
}

}  // namespace

QList<NamedColour> namedColours()
{
    // The sixteen basic colours, named as users know them.
    static const struct {
        const char *name;
        int r, g, b;
    } basic[] = {
        {"Black", 0, 0, 0},         {"Maroon", 128, 0, 0},   {"Green", 0, 128, 0},     {"Olive", 128, 128, 0},
        {"Navy", 0, 0, 128},        {"Purple", 128, 0, 128}, {"Teal", 0, 128, 128},    {"Silver", 192, 192, 192},
        {"Grey", 128, 128, 128},    {"Red", 255, 0, 0},      {"Lime", 0, 255, 0},      {"Yellow", 255, 255, 0},
        {"Blue", 0, 0, 255},        {"Fuchsia", 255, 0, 255}, {"Aqua", 0, 255, 255},   {"White", 255, 255, 255},
    };

    QList<NamedColour> colours;
    QSet<quint32> seen;
    auto add = [&](quint32 number, const QString &name) {
        // A later name for a number already listed is dropped. For example, Qt's "cyan" has the
        // same value as the basic "Aqua", so it never appears.
        if (seen.contains(number))
            return;
        seen.insert(number);
        colours.append({number, name});
    };
    for (const auto &c : basic)
        add(bgrFromColour(QColor(c.r, c.g, c.b)), QString::fromLatin1(c.name));
    for (const QString &name : QColor::colorNames()) {
        const QColor colour = QColor::fromString(name);
        // Skips names that do not parse and those not fully opaque, such as "transparent".
        if (colour.isValid() && colour.alpha() == 255)
            add(bgrFromColour(colour), titleCase(name));
    }
    return colours;
}
