#pragma once

#include "reports/csvreader.h"
#include "store/cardrecord.h"
#include "tools/importheadings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CardWriter;
class ProjectDatabase;
struct ImportBoard;

// What an imported file holds, read and checked, before anything is written.
struct ImportPlan {
    QString file;                // the file as it was named
    QChar separator = QLatin1Char(',');
    QList<ImportColumn> mapping; // one per heading, in the file's order
    QList<CardRecord> cards;     // as they are to be stored (none once a problem is found)
    QList<CsvProblem> problems;  // the first CardImport::ProblemsKept
    int problemCount = 0;        // every line refused
    int highestPanel = 0;        // the highest panel a card goes to

    bool ok() const { return problemCount == 0; }
};

// Importing KivCards from a CSV file (the program's own export, or a
// spreadsheet's): the file is read and every card checked first (plan), and
// only a plan without a problem is written, all its cards in one transaction
// or none.
namespace CardImport {

inline const QString Title = QStringLiteral("Import KivCards");
constexpr int ProblemsKept = 20;

// Reads the file at path and checks it for the project described by board;
// writes nothing. A file that cannot be read or is not CSV text, headings
// that do not all name card fields, a file without cards: one problem each.
// Otherwise each line refused is one, with its physical line in the file (the
// heading is line 1; a card whose cells hold line breaks is named by the line
// it starts on). Empty lines are passed over.
ImportPlan plan(const QString &path, const ImportBoard &board);
// The same for a file's bytes, named file.
ImportPlan plan(const QString &file, const QByteArray &bytes, const ImportBoard &board);

// "Line 7: Kiv_Start: ..." ; a problem of the whole file is its reason alone.
QString problemText(const CsvProblem &problem);
// Every problem kept, one line each, and a last line counting those left out.
QStringList problemLines(const ImportPlan &plan);

// Inserts the plan's cards through the writer (whose transaction the caller
// commits), after checking under its lock that the board still has every
// panel the cards go to: another user may have taken panels away since the
// plan was made (KivError ValueRejected; nothing is written).
void insert(CardWriter &writer, ProjectDatabase &db, const ImportPlan &plan);
// insert() in a transaction of its own, committed; returns the cards added.
// Throws KivError (541 while another user holds the project's lock).
int write(ProjectDatabase &db, const ImportPlan &plan);

// "IN.csv: 250 cards added to PATH"
QString addedText(const QString &file, int count, const QString &project);
// The refusal of a plan whose cards go beyond the panels the board has now.
QString panelsChangedText(int wanted, int highest);

}  // namespace CardImport
