#pragma once

#include "store/cardhistory.h"

struct CardDraft;

// Restoring a card to an earlier version: the card's state before a change
// (CardHistory::stateBefore) put into the editor's draft of the card, so that
// the editor's own save writes it back, with every check and message of a
// save and only over the row as the draft read it. The save is recorded as a
// restore (CardSave with CardHistory::Kind::Restore).
namespace CardRestore {

// Sets the draft's fields from the earlier state; the draft keeps its
// reference and the change marker it was read with.
void applyEarlierState(CardDraft &draft, const QList<CardHistory::ColumnChange> &state);

}  // namespace CardRestore
