#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QWidget;

// The card editor keeps the geometry of a paper T card, in twips; its texts
// must show whole in those boxes. These rules choose the editor's font family
// (narrow faces first) and say how much room each kind of box leaves for its
// text, so that the editor can take the largest size at which every label,
// date, time and a full field fit.
namespace EditorText {

// Thirty characters of average width (no wide letters such as W or M): what a
// full field holds.
inline const QString AverageValue = QStringLiteral("Quarterly service, boiler room");

constexpr double LargestPointSize = 8.0;
constexpr double SmallestPointSize = 6.0;
constexpr double PointStep = 0.25;

// The first installed of the narrow families the editor prefers; empty when
// none is installed (the application's font is kept).
QString preferredFamily(const QStringList &installedFamilies);

// The room, in pixels, each kind of box leaves for its text: a label's
// contents, a line edit's text area inside its frame and margins, a date or
// time picker's edit field beside its buttons.
int room(const QLabel &label);
int room(const QLineEdit &edit);
int room(const QDateTimeEdit &picker);

// The widest text a picker shows in its display format (the dates of one
// year, one per month, with two-digit days), measured in font.
QString widestText(const QDateTimeEdit &picker, const QFont &font);

// Whether text set in font fits width pixels.
bool fits(const QFont &font, const QString &text, int width);

}  // namespace EditorText
