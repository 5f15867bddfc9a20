#pragma once

#include "board/boardmodel.h"

#include <Qt>

// Working the board from the keyboard: one card has the focus; the arrow
// keys move it up and down its panel and across to the nearest card of the
// next panel that has cards.
namespace KeyboardFocus {

// The card button the focus moves to from current (0: none yet, which takes
// the first card of the board) for an arrow key. Keys other than the arrows,
// and moves past the last card of a panel or the last panel with cards, leave
// it where it is. 0 when the board shows no card.
int next(const QList<PlacedCard> &cards, int current, Qt::Key key);

}  // namespace KeyboardFocus
