#pragma once

#include "store/cardrecord.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace benchmark {
class State;
}
class ProjectDatabase;

// The plain INSERT of a card with the given columns: the bare SQLite work a
// benchmark sets beside the program's own card writes.
struct BareInsert {
    QStringList names;  // the columns, in the card's order
    QString sql;        // INSERT INTO tblKivCards (names) VALUES (?, ...)

    static BareInsert of(const CardColumns &columns);

    // The values each card's write binds, in its columns' order.
    static QList<QVariantList> valuesOf(const QList<CardRecord> &cards);
    // The INSERT of every row, prepared once and bound row by row, in one
    // transaction that is then rolled back; returns the rows inserted.
    int runRolledBack(QSqlDatabase handle, const QList<QVariantList> &rows) const;

    // A benchmark's loop: every iteration inserts the cards, with the
    // columns and values a card writer binds, and rolls them back.
    static void measure(benchmark::State &state, ProjectDatabase &db, const QList<CardRecord> &cards);
};
