#pragma once

#include "common/dialogs.h"

#include <QList>
#include <QMap>
#include <QString>

// What the board shows after a refresh: the placed cards and the panel
// decorations. Placement produces it; the canvas paints it and hit-tests it.
// Positions are in twips; a card's top is measured from its panel's top.
struct PlacedCard {
    int button = 0;       // 100 x panel + position in panel
    qint64 ref = 0;       // Kiv_Ref
    int panel = 0;
    int top = 0;
    int height = 300;
    QString caption;
    quint32 colour = 0;   // 0x00BBGGRR as drawn (black for an out-of-range panel)
    bool black = false;   // Owning_Panel outside 1..panelsMax
    bool due = false;     // shows the reminder icon
    QString toolTip;
    bool smallFont = false;
};

struct BoardMessage {
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::None;
};

struct BoardContents {
    QList<PlacedCard> cards;
    QMap<int, QString> panelCaptions;  // panel -> frame caption ("3  - [2] " with counts)
    QMap<int, QString> totalTimes;     // panel -> "Hours hh:mm" (time banding with counts)
};
