#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class ProjectDatabase;

// Writes of many cards at once, inside a CardWriter's write transaction
// (CardWriter::removeMany, CardWriter::updateEach): the cards are listed in a
// temporary table, then changed by one statement, and the word index is kept
// in step for all of them the same way (FullTextIndex::SetWise) instead of by
// its triggers card by card. The card history's triggers still record every
// card, under the writer's user and command.
namespace BulkWrite {

// One card to change, only while it is as it was read.
struct GuardedChange {
    qint64 ref = 0;
    qint64 readVersion = 0;  // its Row_Version as read
    QVariantList before;     // the columns, as read
    QVariantList after;      // as they are to be written
};

// Deletes every card that matches where (an SQL condition on tblKivCards
// with bound values); the texts of those the word index holds wait there
// for a later build step. Returns the cards deleted.
int remove(ProjectDatabase &db, const QString &where, const QVariantList &whereValues);

// Sets the columns (checked tblKivCards names) of every card listed, each
// only while its Row_Version and the columns are still as read: all of them
// or none. Returns the cards changed, or nothing (and changes nothing) when
// any card was changed or removed since it was read. Each card's
// Row_Version goes one up, as a change by the trigger would.
std::optional<int> updateGuarded(ProjectDatabase &db, const QStringList &columns,
                                 const QList<GuardedChange> &changes);

}  // namespace BulkWrite
