#pragma once

#include <QString>
#include <QStringList>

class ProjectDatabase;

// The checks of a project's own soundness after a soak, on either backend.
namespace SoakProjectCheck {

// "ok", or what is wrong. A file: SQLite's integrity check of every page
// and index, and the word index's own check against the cards. A server:
// every B-tree index of the project checked against its table, each heap
// row found in it (amcheck; said when the server lacks it).
QString integrity(ProjectDatabase &db);

// Whether the program's search (through the word index) finds the same
// cards as a scan of every card, term by term.
struct IndexAgreement {
    int terms = 0;
    QStringList disagreements;  // "term: index N cards, scan M cards"
    bool indexUsed = true;      // the file's search went through the word index
};
IndexAgreement wordIndex(ProjectDatabase &db, const QStringList &terms);

}  // namespace SoakProjectCheck
