#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class ProjectDatabase;

// Who changed a card, when, how, and what it was before. Every insert,
// update and delete of a tblKivCards row is recorded in tblCardHistory by
// triggers, in the transaction of the change, whoever makes it. The
// program's card writer says who is writing and which command it is
// (tblHistoryWriter, a row that lives only inside its write transaction);
// a change made by another program is recorded without a login, under the
// plain kind of change.
namespace CardHistory {

inline const QString TableName = QStringLiteral("tblCardHistory");
inline const QString WriterTable = QStringLiteral("tblHistoryWriter");
// Days of history a project keeps unless its settings say otherwise.
constexpr int DefaultKeepDays = 365;

// The kinds of change the program's commands record; another program's
// changes are "insert", "update" or "delete".
namespace Kind {
inline const QString Save = QStringLiteral("save");
inline const QString Drop = QStringLiteral("drop");
inline const QString Replicate = QStringLiteral("replicate");
inline const QString FastCreate = QStringLiteral("fast create");
inline const QString Replace = QStringLiteral("replace");
inline const QString Transfer = QStringLiteral("transfer");
inline const QString Delete = QStringLiteral("delete");
inline const QString Import = QStringLiteral("import");
inline const QString Restore = QStringLiteral("restore");
inline const QString Insert = QStringLiteral("insert");
inline const QString Update = QStringLiteral("update");
}  // namespace Kind

// The history table, its triggers, the writer record and the setting of how
// long history is kept, unless there (in the caller's write transaction).
// Returns true when it changed the file.
bool create(ProjectDatabase &db);
// Stops and starts again the recording of card changes, inside the caller's
// transaction: a whole project copied in brings its own history along.
void pauseRecording(ProjectDatabase &db);
void resumeRecording(ProjectDatabase &db);
// Whether the project records history.
bool isPresent(ProjectDatabase &db);
// Removes the history, its triggers and the writer record (in the caller's
// write transaction); create() makes them again, empty.
void drop(ProjectDatabase &db);

// Says, inside the caller's write transaction, who is changing cards and
// with which command; false (nothing said) for a project without history.
// forgetWriter() before the commit leaves no trace of it.
bool recordWriter(ProjectDatabase &db, const QString &login, const QString &kind);
void forgetWriter(ProjectDatabase &db);

struct ColumnChange {
    QString column;
    QVariant before;  // Null: the column was empty (or the card was new)
    QVariant after;   // Null: emptied (or the card was deleted)
};

struct Entry {
    qint64 id = 0;
    qint64 ref = 0;
    QDateTime at;      // UTC
    QString login;     // empty: not made by a KivCards user
    QString kind;
    QList<ColumnChange> changes;

    const ColumnChange *change(const QString &column) const;
};

// The changes of one card, newest first (at most limit; 0 for all).
QList<Entry> forCard(ProjectDatabase &db, qint64 ref, int limit = 0);
// The changes of every card made on or after a day (local time), newest
// first, those of one login only when one is given.
QList<Entry> since(ProjectDatabase &db, const QDate &day, const QString &login = {});
// Every change recorded after the entry afterId, oldest first.
QList<Entry> after(ProjectDatabase &db, qint64 afterId);
// The newest entry's id (0 for none).
qint64 lastId(ProjectDatabase &db);
// The cards deleted and not brought back, each with its delete entry, newest
// first (cards transferred to another project are not among them).
QList<Entry> deletedCards(ProjectDatabase &db);

// One line for the user: "Kiv4: Smith → Jones", "moved from panel 3 to
// panel 5, 2027-03-01 → 2027-03-02", "new card", "deleted".
QString describe(const Entry &entry);
// "another program" for an entry made without a KivCards login.
QString whoText(const Entry &entry);

// The card's columns as they were before the change entryId, worked back
// from its row now through every later change (columns in table order; an
// empty list when the entry is not one of the card's).
QList<ColumnChange> stateBefore(ProjectDatabase &db, qint64 ref, qint64 entryId);

// Brings a deleted card back under its reference, as its delete entry
// recorded it (one write transaction; recorded as a restore). Throws
// KivError when a card holds that reference again.
void bringBack(ProjectDatabase &db, const Entry &deleted);

// Removes the entries older than the project's setting (History_Days of
// tblOrg) in a transaction of its own; returns how many went.
int removeOlderEntries(ProjectDatabase &db);

}  // namespace CardHistory
