#pragma once

#include "editor/fastcreate.h"
#include "soak/soakboardwatch.h"
#include "soak/soakdialogs.h"
#include "tools/replacerules.h"

#include <QDate>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <optional>

struct AppContext;
class SoakJournalWriter;

// Who a simulated planner is and what it works on.
struct SoakPlannerSetup {
    QString login;
    int process = 0;         // the worker process's number: its tokens carry it
    QDate firstDay, lastDay;  // the days its boards show
    int thinkMs = 1000;      // the longest a card stays open in its editor
};

// A simulated planner at the board: one operation at a time, each through
// the program's own rules, as the windows call them, with the windows' error
// report. It journals what it is about to write before it writes, and how
// each operation ended after (soak/soakjournal.h). What it writes carries a
// token of its own ("p003s000017": process 3, a save, its 17th operation),
// so that the journal's intent can be found in the project afterwards:
//
// - a save appends the token to the card's memo and puts it in Kiv8;
// - a fast create starts the new card's memo with it and puts it in Kiv7 and
//   Kiv8;
// - a replace turns a rare Kiv7 value (a fast-created card's token, spread
//   by replicating the card) into a new token across its cards.
//
// Drops, replicated copies and reads carry no token; the journal names the
// card (and, for a drop, the version the board showed).
class SoakPlanner {
public:
    SoakPlanner(AppContext &context, SoakDialogs &dialogs, SoakJournalWriter &journal, SoakPlannerSetup setup,
                quint64 seed);

    // The program's start: the board's Load records the user in tblUsers
    // (which ends a lock this login's earlier program left), and the board
    // of a day is read.
    void start();
    // One operation, chosen by the office's mix.
    void step();
    // Reads the board again when the change signal says others changed the
    // project (as the board window's refresh does).
    void refreshIfChanged();
    // Waits ms milliseconds with the events (the server's announcements)
    // handled, re-reading the board when it is told of a change.
    void idle(int ms);

    // Whether the last operation lost the server connection.
    bool connectionLost() const { return m_connectionLost; }
    // Opens the project again, trying every half second until the server
    // answers or until passes; then starts again. False when it gave up.
    bool reconnect(const QDateTime &until);

    // The end of the run: nothing is left open.
    void finish();

private:
    // The board shown: its day and how many panels and slots it has.
    struct Board {
        QDate date;
        int panelCount = 0;
        int slotCount = 0;
    };

    void openBoard();
    void refresh();
    void openAndSave();
    void drop();
    void replicate();
    void find();
    void replace();
    void fastCreate();

    // A card the board shows (its button), or nothing on an empty board.
    std::optional<int> anyButton();
    QString token(QChar kind, qint64 seq) const;
    QDate today() const { return QDate::currentDate(); }
    int between(int low, int high) { return low + int(m_random.bounded(quint32(high - low + 1))); }

    // Journalling: a write's intent (returns its number), a note, its
    // outcome; a read's line.
    qint64 intent(const QString &kind, QJsonObject line);
    void note(qint64 seq, QJsonObject line);
    // thoughtMs: the part of the clock's time the planner spent reading a question.
    void outcome(qint64 seq, const QString &kind, const QElapsedTimer &clock, const SoakVerdict &verdict,
                 QJsonObject line = {}, double thoughtMs = 0);
    void read(const QString &kind, const QElapsedTimer &clock, const SoakVerdict &verdict);
    SoakVerdict settle(bool done, const QString &whyNotDone = {});

    AppContext &m_context;
    SoakDialogs &m_dialogs;
    SoakJournalWriter &m_journal;
    SoakPlannerSetup m_setup;
    QRandomGenerator m_random;
    SoakBoardWatch m_watch;
    std::optional<Board> m_board;
    qint64 m_seq = 0;
    bool m_connectionLost = false;

    // What this planner made and may come back to.
    QStringList m_tokens;        // its committed tokens (searched for)
    QStringList m_rareValues;    // Kiv7 values on a few cards (replaced)
    QList<qint64> m_created;     // its fast-created cards (replicated)
    QStringList m_words;         // captions its boards showed (searched for)
    std::optional<FastCreateList> m_fastList;
    std::optional<ReplaceField> m_replaceField;
};
