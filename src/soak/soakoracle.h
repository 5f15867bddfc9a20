#pragma once

#include "soak/soakjournal.h"
#include "soak/soakstart.h"
#include "store/cardhistory.h"

#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QStringList>

class ProjectDatabase;

// What the check of a soak found.
struct SoakFindings {
    int lostUpdates = 0;  // a committed change missing, or written over a version its writer never saw
    int corrupt = 0;      // half-written, duplicated, or a card and its history that disagree
    int unexplained = 0;  // a change no planner journalled, or one journalled as not made
    int committedWrites = 0;
    int uncertainCommitted = 0;
    int uncertainNotCommitted = 0;
    int tornLines = 0;
    QStringList problems;  // the first of them, in words

    bool passed() const { return lostUpdates == 0 && corrupt == 0 && unexplained == 0; }
};

// The oracle of a soak: the project after the run against the planners'
// journals and the project as the run found it (SoakStart).
//
// - Every change since the start is in the card history (a trigger writes
//   it in the change's own transaction), so the history is matched against
//   the journals: each committed write has its entries (a save and a fast
//   create the entry whose Kiv8 is the write's token, a replace one entry
//   per card it counted, a replicate one new card per copy, a drop the next
//   of its planner's drops of that card), a write journalled as refused or
//   failed has none, an uncertain one (its worker killed, or the connection
//   gone, before the outcome) has all of them or none, and no entry is left
//   over.
// - The history is checked against the cards: every update raises the
//   card's Row_Version by one, so a card's version is its starting version
//   plus its updates, each change starts from what the one before left, and
//   the last leaves what the card holds now.
// - Every guarded write went over the version its writer read (or the one
//   the "KivCard Changed" question showed, when the planner chose to save
//   over it); a replace over the value it found. Anything else is a lost
//   update.
class SoakOracle {
public:
    SoakOracle(ProjectDatabase &db, const SoakStart &start, QList<SoakJournalContents> journals);

    // Throws KivError.
    SoakFindings check();

    // Tokens of committed writes, for the word index's check (at most count).
    QStringList committedTokens(int count) const;

private:
    struct Recorded {
        CardHistory::Entry entry;
        qint64 versionBefore = -1;  // the version an update went over (-1: not known)
        bool claimed = false;
    };

    void readProject();
    void checkCards();
    void checkCardHistory(qint64 ref, const QList<int> &changes);
    void matchWrites();
    // A save or a fast create: the entries whose Kiv8 is its token.
    void matchTokenWrite(const SoakWrite &write, const QString &kind);
    void matchReplace(const SoakWrite &write);
    void matchDrops(const QList<const SoakWrite *> &drops, QList<int> entries);
    void matchReplicates(const QString &login, const QList<const SoakWrite *> &replicates);
    void leftOver();
    // The written entry answers the write: counts it, checks its guard.
    void claim(int index, const SoakWrite &write);
    void checkGuard(const Recorded &recorded, const SoakWrite &write);

    void problem(int &counter, const QString &text);

    ProjectDatabase &m_db;
    const SoakStart &m_start;
    QList<SoakJournalContents> m_journals;
    QList<Recorded> m_recorded;
    QHash<qint64, QList<int>> m_byCard;     // Kiv_Ref -> indices of m_recorded, oldest first
    QHash<qint64, qint64> m_finalVersions;  // Kiv_Ref -> Row_Version now
    QHash<qint64, QSqlRecord> m_finalCards;  // the changed cards as they are now
    QHash<QString, QList<int>> m_byToken;    // saves, fast creates, replaces by kind, login and token
    QHash<QString, QList<int>> m_dropsOf;    // drops by login and card, oldest first
    QHash<QString, QList<int>> m_copies;     // replicated copies by login
    QStringList m_committedTokens;
    SoakFindings m_findings;
};
