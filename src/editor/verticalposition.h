#pragma once

#include <QTime>
#include <QVariant>

struct CardDraft;
struct ProgramState;

// Where a saved card sits in its panel (Y_Coord, twips from the panel's top).
// 950 is the first slot; a time-banded board's first band starts at 600.
namespace VerticalPosition {

constexpr double FirstSlot = 950;
constexpr double FirstBand = 600;

// The position of a card placed by its start time on a time-banded board:
// 600 + M x slotSpacing x timeBandUnits / B, with M the whole minutes from
// timeBandStart to the start time and B the whole minutes of one band. Fails
// with error 11 when the band has no length.
double byStartTime(const ProgramState &state, const QTime &startTime);

// The Y_Coord a save writes, and what it does to the state on the way: a
// template stored at 0 is first placed (by start time or at the first slot),
// a remembered click position (newCardY) becomes cardY, and newCardY goes
// back to 0. An existing card keeps its stored value (Null when it had none);
// a new card gets cardY, at least 950.
QVariant forSave(CardDraft &draft, ProgramState &state);

}  // namespace VerticalPosition
