#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class ProjectDatabase;

// Reports the one-off building of the word index, so a window can show a
// progress bar and a test or the command line can run without one.
class IndexProgress {
public:
    virtual ~IndexProgress() = default;
    virtual void started(qint64 cards) = 0;
    virtual void advanced(qint64 cardsDone) = 0;
    virtual void finished() = 0;
};

// What ensure() found or did.
struct IndexBuild {
    enum class Outcome {
        Present,      // the index was there and in step with the cards
        Built,        // the index was (re)built now
        Unavailable,  // no index: searches scan the cards (reason says why)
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
// how fast. Everything SQLite-specific about it stays in this class.
namespace FullTextIndex {

inline const QString TableName = QStringLiteral("ftsFindText");
// Shortest term (in characters) the index can narrow; shorter terms scan.
constexpr int MinimumTermLength = 3;
// Cards indexed between two progress reports.
constexpr int ProgressStep = 10000;

// True when the index, its triggers and its record of the query it was built
// from are all present and the query is unchanged.
bool isPresent(ProjectDatabase &db);

// Builds the index when it is missing or out of date, in one write
// transaction with the triggers, reporting progress. A project another user
// holds locked, or one without qryFindit, is left without an index (the
// outcome says so); the project is never left half-indexed.
IndexBuild ensure(ProjectDatabase &db, IndexProgress *progress = nullptr);

// Removes the index and its triggers (searches then scan).
void drop(ProjectDatabase &db);

// Bytes the index takes in the project file (0 when it is absent).
qint64 sizeBytes(ProjectDatabase &db);

// Whether a term is long enough for the index to narrow a search for it.
bool canNarrow(const QString &term);

// The condition "refColumn names a card the index lists for the search",
// where the search is an OR of groups and each group an AND of terms matched
// as substrings without regard to case. Nothing when a group has no term the
// index can narrow (such a search must scan) or the index is absent.
std::optional<IndexCondition> candidates(ProjectDatabase &db, const QString &refColumn,
                                         const QList<QStringList> &groups);

}  // namespace FullTextIndex
