#pragma once

#include <QVariant>

struct CardDraft;
struct BoardMeasures;
struct ProjectSettings;

namespace SavedPosition {

// The Y_Coord a card save writes, and what it does to the draft on the way:
// a template stored at 0 is first placed (by start time or at the first
// slot), a remembered click position (newCardY) becomes cardY, and newCardY
// goes back to 0. An existing card keeps its stored value (Null when it had
// none); a new card gets cardY, at least 950.
QVariant forSave(CardDraft &draft, const ProjectSettings &settings, const BoardMeasures &measures);

}  // namespace SavedPosition
