#pragma once

#include "store/bulkwrite.h"
#include "store/cardrecord.h"
#include "store/projectdatabase.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

// Every change to cards, one or many, in one write transaction: the editor's
// save, the drop, replace, transfer, delete and replicate all write through
// it. It takes the project's write lock when made (BEGIN IMMEDIATE,
// so another user's lock is met before anything is written), and rolls back
// everything it did unless commit() is called. Ask the user first, then
// write: nothing may be shown while a writer is alive.
//
// Column names are checked against tblKivCards' columns (KivError
// 0x80040E10 for any other); values and WHERE conditions are bound.
class CardWriter {
public:
    // Throws KivError (541 when another user holds the lock). The card
    // history records kind (a CardHistory::Kind) and the connection's user
    // beside every change written.
    explicit CardWriter(ProjectDatabase &db, const QString &kind);
    ~CardWriter();
    CardWriter(const CardWriter &) = delete;
    CardWriter &operator=(const CardWriter &) = delete;

    // A new card with the card's values (Kiv_Ref is the database's next
    // number); returns that Kiv_Ref.
    qint64 insert(const CardRecord &card);
    // A new card with just these columns set; the others take the table's
    // defaults.
    qint64 insert(const CardColumns &columns);
    // A card brought back under the reference it had (a deleted card);
    // refused by the database when that reference is in use.
    void insertWithRef(qint64 ref, const CardColumns &columns);

    // Sets columns of the card ref; returns the rows changed (0 when the
    // card is gone).
    int update(qint64 ref, const CardColumns &columns);
    // The same, only over the row as it was read: while its Row_Version is
    // still readVersion (-1: not known, the change is not guarded). Returns 0
    // when the card is gone or was changed since.
    int update(qint64 ref, const CardColumns &columns, qint64 readVersion);
    // Sets columns of every card that matches where, an SQL condition on
    // tblKivCards with ? marks for the bound values.
    int updateWhere(const CardColumns &columns, const QString &where, const QVariantList &whereValues = {});

    int remove(qint64 ref);
    int removeWhere(const QString &where, const QVariantList &whereValues = {});

    // Writes of many cards, set-wise (store/bulkwrite.h): each keeps the word
    // index in step for all its cards at once rather than card by card.
    // removeMany deletes every card that matches where, leaving their texts
    // for a later build step to take out of the index.
    int removeMany(const QString &where, const QVariantList &whereValues = {});
    // Sets the columns of every card listed, each only while its Row_Version
    // and the columns are still as read: all or none. Nothing (and nothing
    // changed) when any card was changed or removed since it was read.
    std::optional<int> updateEach(const QStringList &columns, const QList<BulkWrite::GuardedChange> &changes);

    void commit();

    // Rows inserted, changed and removed so far.
    int rowsChanged() const { return m_rowsChanged; }

private:
    // The statement for a text, prepared once for the writer's life.
    QSqlQuery &statement(const QString &sql);
    int run(const QString &sql, const QVariantList &values);
    // The INSERT for cards with these columns; checked and built again only
    // when the columns differ from the last card's.
    const QString &insertSql(const CardColumns &columns);
    static QStringList checkedNames(const CardColumns &columns);
    static QStringList checkedNames(const QStringList &columns);

    ProjectDatabase &m_db;
    std::optional<Transaction> m_transaction;
    QHash<QString, QSqlQuery> m_statements;
    QStringList m_insertColumns;
    QString m_insertSql;
    int m_rowsChanged = 0;
    bool m_writerRecorded = false;  // the history's writer row is to go before the commit
};
