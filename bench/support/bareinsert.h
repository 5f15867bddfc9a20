#pragma once

#include "store/cardrecord.h"

#include <QString>
#include <QStringList>

// The plain INSERT of a card with the given columns: the bare SQLite work a
// benchmark sets beside the program's own card writes.
struct BareInsert {
    QStringList names;  // the columns, in the card's order
    QString sql;        // INSERT INTO tblKivCards (names) VALUES (?, ...)

    static BareInsert of(const CardColumns &columns);
};
