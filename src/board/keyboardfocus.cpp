/*
 * Moves the board's keyboard focus between placed cards and returns the button number of the card
 * that gets it. Cards are ranked by panel, then top, then button. next() first looks up the
 * current card; when there is none, the focus goes to the first card in that order. Up and Down
 * step to the neighbouring card in that order within the same panel. Left and Right go to the
 * nearest panel in that direction that has cards, and there to the card closest in height. When no
 * card qualifies, the focus stays where it is.
 */
#include "board/keyboardfocus.h"

#include <cstdlib>
#include <limits>

namespace KeyboardFocus {

namespace {

// Board order: panel, then height, then button number.
bool before(const PlacedCard &a, const PlacedCard &b)
{
    // The button number is compared last, so two cards at the same height in one panel still have
    // a fixed order.
    if (a.panel != b.panel)
        return a.panel < b.panel;
    if (a.top != b.top)
        return a.top < b.top;
    return a.button < b.button;
}

const PlacedCard *find(const QList<PlacedCard> &cards, int button)
{
    for (const PlacedCard &card : cards) {
        if (card.button == button)
            return &card;
    }
    return nullptr;
}

}  // namespace

int next(const QList<PlacedCard> &cards, int current, Qt::Key key)
{
    if (cards.isEmpty())
        return 0;
    const PlacedCard *from = find(cards, current);
    // A current button that matches no card, 0 included, falls back to the card that comes first
    // in board order.
    if (!from) {
        const PlacedCard *first = &cards.first();
        for (const PlacedCard &card : cards) {
            if (before(card, *first))
                first = &card;
        }
        return first->button;
    }

    const PlacedCard *best = nullptr;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool down = key == Qt::Key_Down;
        // The neighbour in board order within the same panel.
        for (const PlacedCard &card : cards) {
            if (card.panel != from->panel || card.button == from->button)
                continue;
            // Example: moving down from a card at top 40 in panel 2, cards at tops 60 and 80 both
            // lie beyond it, and the next test keeps 60, the nearer one.
            const bool beyond = down ? before(*from, card) : before(card, *from);
            if (!beyond)
                continue;
            if (!best || (down ? before(card, *best) : before(*best, card)))
                best = &card;
        }
        break;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool right = key == Qt::Key_Right;
        // The nearest panel that way with cards, and in it the card nearest
        // in height (the upper one on a tie).
        int panel = right ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
        for (const PlacedCard &card : cards) {
            if (right ? (card.panel > from->panel && card.panel < panel)
                      : (card.panel < from->panel && card.panel > panel))
                panel = card.panel;
        }
        for (const PlacedCard &card : cards) {
            if (card.panel != panel)
                continue;
            const int distance = std::abs(card.top - from->top);
            // Example: from top 50, cards at tops 40 and 60 are both 10 away, and before() settles
            // the tie for 40, the upper card.
            if (!best || distance < std::abs(best->top - from->top)
                || (distance == std::abs(best->top - from->top) && before(card, *best)))
                best = &card;
        }
        break;
    }
    default:
        break;
    }
    // No candidate means the key was not an arrow, or the move went past the edge, so the current
    // button is returned unchanged.
    return best ? best->button : from->button;
}

}  // namespace KeyboardFocus
