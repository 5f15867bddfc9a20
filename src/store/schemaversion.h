#pragma once

#include <QString>

class ProjectDatabase;

// The version of a project file's shape (its tables, columns, triggers and
// indexes). Every version this program has written has a number, in the order
// the shapes came:
//   1  the first: the project's tables, no change marker, no word index
//   2  tblKivCards.Row_Version and the trigger that raises it
//   3  the word index of the card texts (ftsFindText) and its triggers
//   4  word-index triggers that read a card's text from the row itself
//   5  tblUsers.lockstamp, the card lock's sign of life
//   6  the word index built in steps (its build record says how far)
//   7  the card history (tblCardHistory, its triggers, tblHistoryWriter and
//      tblOrg.History_Days)
//   8  the word index kept set-wise by writers of many cards: triggers that
//      stand aside for them (ftsFindTextSource.Kept_By_Writer) and the texts
//      of removed cards waiting to be taken out (ftsFindTextPending)
// The number is stamped in the file (SQLite's user_version). Files written
// before the stamp was kept say 0 or 1 whatever their shape, so for those the
// version is read from the shape.
namespace SchemaVersion {

constexpr int First = 1;
// The shape this program makes and works on.
constexpr int Program = 8;
// The oldest shape this program can read as it stands (without upgrading it).
constexpr int OldestReadable = 1;

// The stamp as it is in the file (0 for a file never stamped).
int stamped(ProjectDatabase &db);
// Stamps the file (in the caller's write transaction).
void stamp(ProjectDatabase &db, int version);
// The version the shape of the file shows: the first version whose objects
// it lacks, less one (Program when it has them all).
int fromShape(ProjectDatabase &db);
// The file's version: its stamp, or for a file stamped 0 or 1 its shape.
int of(ProjectDatabase &db);

}  // namespace SchemaVersion
