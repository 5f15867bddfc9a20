#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class ProjectDatabase;

// Reports the building of the word index, so a window can show its progress
// and a test or the command line can run without one. The build stops between
// two of its steps when cancelled() says so.
class IndexProgress {
public:
    virtual ~IndexProgress() = default;
    virtual void started(qint64 cards) = 0;
    virtual void advanced(qint64 cardsDone) = 0;
    virtual void finished() = 0;
    virtual bool cancelled() { return false; }
};

// What ensure() found or did.
struct IndexBuild {
    enum class Outcome {
        Present,      // the index was there and in step with the cards
        Built,        // the index was (re)built, or its build finished, now
        Unavailable,  // no usable index: searches scan the cards (reason says why)
        Stopped,      // the build was cancelled; the next build goes on from there
    };
    Outcome outcome = Outcome::Unavailable;
    qint64 cards = 0;        // cards indexed by a build
    qint64 fileGrowth = 0;   // bytes the project file grew by the build
    QString reason;
};

// A condition that narrows a search to the cards the index names, with its
// bound value; to be ANDed with the exact text conditions it was made for.
struct IndexCondition {
    QString sql;
    QVariant value;
};

// The word index of the card texts: an SQLite FTS5 table with the trigram
// tokenizer over qryFindit.Alltext, kept in step with tblKivCards by
// triggers. It only ever narrows a search: the exact LIKE test still runs on
// the narrowed rows, so the index can never change what a search finds, only
// how fast. Everything SQLite-specific about it stays in this namespace.
//
// The index is built in steps, each a short write transaction of its own, so
// that other users go on saving while a large project is indexed. Its build
// record (ftsFindTextSource) holds the query it was built from and how far
// the build has gone (Built_Upto: every card up to that reference is indexed;
// Null once every card is). The triggers keep the indexed cards in step and
// leave the others to the build, so a build stopped anywhere (cancelled, the
// program killed) leaves a consistent index that the next build goes on with.
namespace FullTextIndex {

inline const QString TableName = QStringLiteral("ftsFindText");
inline const QString SourceTable = QStringLiteral("ftsFindTextSource");
// The texts of removed cards still to be taken out of the index (Kiv_Ref,
// Alltext as it was indexed). Until they are, the index names cards that are
// gone, which no search finds: the exact test runs on the cards there are.
inline const QString RemovalsTable = QStringLiteral("ftsFindTextPending");
// Shortest term (in characters) the index can narrow; shorter terms scan.
constexpr int MinimumTermLength = 3;
// Cards indexed between two progress reports of ensure().
constexpr int ProgressStep = 10000;
// How long one build step aims to hold the project's write lock, and the
// pause after it. SQLite's busy handler retries a waiting write at least
// every 100 ms, so a pause that long lets every waiting save through.
constexpr int StepTargetMs = 100;
constexpr int PauseBetweenStepsMs = 100;

enum class State {
    Absent,    // no index
    Building,  // made and consistent, but not every card is in it yet
    Outdated,  // built from another definition of qryFindit, or its triggers are
               // missing: it has to be built again
    Ready,     // every card is in it and the triggers are the current ones
};
State state(ProjectDatabase &db);

// True when the index is ready to narrow searches.
bool isPresent(ProjectDatabase &db);

// Whether the triggers are those the program makes today (a project indexed
// by an earlier version has others).
bool hasCurrentTriggers(ProjectDatabase &db);
// Whether the triggers leave the cards not yet built to the build (those of
// the index built in steps and every later one).
bool hasStepBuildTriggers(ProjectDatabase &db);
// Whether the index can be kept by writers set-wise: it has today's triggers,
// which stand aside for such a writer, and the table of texts to take out.
bool isKeptByWriters(ProjectDatabase &db);

// Whether texts of removed cards wait to be taken out of the index.
bool hasWaitingRemovals(ProjectDatabase &db);
// Ready, and nothing waits to be taken out: no build step has anything to do.
bool isComplete(ProjectDatabase &db);

// Makes the index, empty and ready to be built, unless there is one (in the
// caller's write transaction; instant at any size). Returns true when it made it.
bool create(ProjectDatabase &db);
// Gives an index the build record and triggers the program makes today (in
// the caller's write transaction). An index made by an earlier version was
// complete: it keeps its entries. Returns true when it changed anything.
bool renew(ProjectDatabase &db);

// One build step in a write transaction of its own: indexes up to maxCards
// more cards, and marks the index complete when none is left; once it is,
// takes the texts of up to maxCards removed cards out. An outdated index is
// first emptied and started again.
struct Step {
    qint64 cards = 0;       // cards indexed
    qint64 removed = 0;     // removed cards' texts taken out
    bool complete = false;  // every card indexed and no text left to take out
};
Step buildStep(ProjectDatabase &db, int maxCards);

// Makes and builds the index to the end, step by step, reporting progress;
// a ready index is left as it is, but for the texts of removed cards, which
// are taken out in the same steps (unreported; the outcome is Present). A project another user holds locked for
// longer than a step waits (error 541 leaves the index as far as it got), a
// project without qryFindit has no index, and a cancelled build stops
// between steps; each says so in the outcome.
IndexBuild ensure(ProjectDatabase &db, IndexProgress *progress = nullptr);

// Removes the index and its triggers (searches then scan): drop() in a write
// transaction of its own, dropObjects() in the caller's.
void drop(ProjectDatabase &db);
void dropObjects(ProjectDatabase &db);

// Bytes the index takes in the project file (0 when it is absent).
qint64 sizeBytes(ProjectDatabase &db);

// Whether a term is long enough for the index to narrow a search for it.
bool canNarrow(const QString &term);

// The condition "refColumn names a card the index lists for the search",
// where the search is an OR of groups and each group an AND of terms matched
// as substrings without regard to case. Nothing when a group has no term the
// index can narrow (such a search must scan) or the index is not ready.
std::optional<IndexCondition> candidates(ProjectDatabase &db, const QString &refColumn,
                                         const QList<QStringList> &groups);

// Keeping the index in step set-wise, for a writer that changes many cards
// in one write transaction: one statement for all the cards instead of the
// triggers' work card by card. The cards are those listed (column Kiv_Ref)
// in refsTable; only the cards the index holds are touched.
//
// While standAside(db, true) is in force the triggers leave the index to
// the writer; standAside(db, false) before the commit, so no other
// connection ever sees it set. Only for an index that isKeptByWriters().
namespace SetWise {

// Whether a writer keeps this project's index set-wise: an index with
// today's triggers, built or being built. Otherwise the triggers do it all.
bool applies(ProjectDatabase &db);
void standAside(ProjectDatabase &db, bool aside);
// Whether changing these tblKivCards columns changes the indexed text.
bool watches(ProjectDatabase &db, const QStringList &columns);
// Before the cards change: their texts out of the index.
void takeOut(ProjectDatabase &db, const QString &refsTable);
// After they changed (or were added): their texts into the index.
void putIn(ProjectDatabase &db, const QString &refsTable);
// Before the cards are deleted: their texts noted for a later build step to
// take out. A fraction of the cost of taking them out now, and harmless
// meanwhile (see RemovalsTable).
void takeOutLater(ProjectDatabase &db, const QString &refsTable);

}  // namespace SetWise

}  // namespace FullTextIndex
