#pragma once

#include "common/collectingdialogs.h"

#include <QByteArray>
#include <QList>

struct BoardSnapshot;

// The board as JSON: the date, each panel's heading and frame caption, the
// placed cards (positions in twips, the top measured from the panel's top)
// and the messages the refresh gave, in order.
QByteArray boardJson(const BoardSnapshot &snapshot, const QList<CollectingDialogs::Message> &messages);
