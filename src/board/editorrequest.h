#pragma once

#include "store/boarddocument.h"

// What a window asks the card editor to open: a card by its reference (from
// a card button of the board, or a row of the Find dialog), a new card in a
// panel, or a new card filled from a template card (fast create). A new
// card's height and time come from the press on its panel (position).
struct EditorRequest {
    qint64 cardRef = 0;      // the card to open; 0: a new card
    qint64 templateRef = 0;  // fast create: the card the new one is filled from (0: none)
    int cardButton = 0;      // the board button the card was pressed on (0: not from the board)
    int panel = 0;           // a new card's panel
    PanelPoint position;     // the press on the panel (y 0: none)

    static EditorRequest card(qint64 ref, PanelPoint position = {})
    {
        EditorRequest request;
        request.cardRef = ref;
        request.position = position;
        return request;
    }
    static EditorRequest newCard(int panel, PanelPoint position = {})
    {
        EditorRequest request;
        request.panel = panel;
        request.position = position;
        return request;
    }
    static EditorRequest fromTemplate(qint64 templateRef, PanelPoint position = {})
    {
        EditorRequest request;
        request.templateRef = templateRef;
        request.position = position;
        return request;
    }
};
