#pragma once

#include "board/boardsnapshot.h"

#include <QString>

struct AppContext;

// The board as the program shows it after a re-analysis by field (a card
// column such as Kiv5): the board of the request, then ReanalyseBoard with
// the panel headings set to the values. The cards are not written; tblFlip
// is rebuilt as the program rebuilds it.
struct ReanalysedBoard {
    BoardSnapshot snapshot;
    bool regrouped = false;  // false: refused or failed, with the program's message
};

ReanalysedBoard makeReanalysedBoard(AppContext &context, const BoardRequest &request, const QString &field);
