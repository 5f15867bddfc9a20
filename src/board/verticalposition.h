#pragma once

#include <QTime>

struct ProjectSettings;

// Where a card sits in its panel (Y_Coord, twips from the panel's top).
// 950 is the first slot; a time-banded board's first band starts at 600.
// Used by the board's drop and by the card editor's save.
namespace VerticalPosition {

constexpr double FirstSlot = 950;
constexpr double FirstBand = 600;

// A height on a board without time banding is at least the first slot's;
// a time-banded board takes any height.
inline double atLeastFirstSlot(double y, bool timeBanding)
{
    return !timeBanding && y < FirstSlot ? FirstSlot : y;
}

// The position of a card placed by its start time on a time-banded board:
// 600 + M x slotSpacing x timeBandUnits / B, with M the whole minutes from
// timeBandStart to the start time and B the whole minutes of one band. Fails
// with error 11 when the band has no length.
double byStartTime(const ProjectSettings &settings, int slotSpacing, const QTime &startTime);

}  // namespace VerticalPosition
