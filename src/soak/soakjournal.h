#pragma once

#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A soak worker's journal: one JSON object a line, in a file of its own.
// A write is journalled twice: its intent (what it is about to write, and
// what it read) before the program's command runs, and its outcome after. A
// worker killed between the two leaves an intent without an outcome: a write
// that may or may not have been committed. Reads (a board, a refresh, a
// search) leave one line with their latency.
//
// Each line goes to the file in one write of its own, straight through to
// the system (no buffer in the process), so a worker killed at any moment
// leaves every line it finished whole; only a line cut off by the machine
// itself going down can be torn, and the reader passes over it.
namespace SoakJournal {

// The line types ("t") and results.
inline const QString Begin = QStringLiteral("begin");
inline const QString Intent = QStringLiteral("intent");
inline const QString Note = QStringLiteral("note");
inline const QString Outcome = QStringLiteral("outcome");
inline const QString Read = QStringLiteral("read");
inline const QString Reconnect = QStringLiteral("reconnect");
inline const QString End = QStringLiteral("end");

// How an operation ended.
inline const QString Done = QStringLiteral("done");
inline const QString Refused = QStringLiteral("refused");  // the program said no, with its message
inline const QString Error = QStringLiteral("error");      // the program reported an error
inline const QString Lost = QStringLiteral("lost");        // the connection went: committed or not

// The operation kinds.
inline const QString Board = QStringLiteral("board");
inline const QString Refresh = QStringLiteral("refresh");
inline const QString Open = QStringLiteral("open");
inline const QString Save = QStringLiteral("save");
inline const QString Drop = QStringLiteral("drop");
inline const QString Replicate = QStringLiteral("replicate");
inline const QString Find = QStringLiteral("find");
inline const QString Replace = QStringLiteral("replace");
inline const QString FastCreate = QStringLiteral("fast create");

// The journal file of process number process in folder.
QString fileName(const QString &folder, int process);

}  // namespace SoakJournal

// Writes one worker's journal.
class SoakJournalWriter {
public:
    // Opens (appends to) path; false from isOpen() when it cannot.
    explicit SoakJournalWriter(const QString &path);

    bool isOpen() const { return m_file.isOpen(); }
    // Writes the line with its type and the time (ms since the epoch, "at").
    void write(const QString &type, QJsonObject line);

private:
    QFile m_file;
};

// One write a worker journalled: its intent, the notes made while it ran
// (the version a question showed, the count a question named) and its
// outcome, if the worker lived to write it.
struct SoakWrite {
    int process = 0;
    QString login;
    qint64 seq = 0;
    QString kind;
    QJsonObject intent;
    QList<QJsonObject> notes;
    std::optional<QJsonObject> outcome;

    QString result() const;
    // Committed or not, nobody can say from the journal: no outcome, or the
    // connection went while it ran.
    bool uncertain() const;
    bool done() const { return result() == SoakJournal::Done; }
    // The last value of key among the notes; nothing when no note has it.
    std::optional<QJsonValue> lastNote(const QString &key) const;
};

// An operation's latency and how it ended (reads and writes alike).
struct SoakSample {
    QString kind;
    double ms = 0;
    QString result;
    QString message;
    qint64 at = 0;  // when it ended, ms since the epoch
};

// One journal as read back.
struct SoakJournalContents {
    int process = 0;
    QString login;
    qint64 pid = 0;
    bool ended = false;  // the worker reached its end (not killed)
    QList<SoakWrite> writes;
    QList<SoakSample> samples;
    QList<qint64> reconnectMs;
    int tornLines = 0;
};

namespace SoakJournalReader {

// Reads the journal at path; a line that is not a whole JSON object is
// counted in tornLines and passed over.
SoakJournalContents read(const QString &path);

}  // namespace SoakJournalReader
