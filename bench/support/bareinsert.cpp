/*
 * Builds a plain parameterised INSERT into tblKivCards from one card's columns and times it
 * against the project database. `of` joins the column names with as many "?" placeholders.
 * `valuesOf` flattens each card's values in that same column order. `runRolledBack` prepares once,
 * binds each row by position and rolls the batch back, so every benchmark iteration starts from
 * the same table. `measure` ties them into the benchmark loop.
 */
#include "support/bareinsert.h"

#include "store/projectdatabase.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

BareInsert BareInsert::of(const CardColumns &columns)
{
    BareInsert insert;
    for (const CardColumn &column : columns)
        insert.names << column.name;
    // With the columns a, b, c this gives "INSERT INTO tblKivCards (a,b,c) VALUES (?,?,?)".
    insert.sql = QStringLiteral("INSERT INTO tblKivCards (%1) VALUES (%2)")
                     .arg(insert.names.join(QLatin1Char(',')),
                          QStringList(insert.names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    return insert;
}

QList<QVariantList> BareInsert::valuesOf(const QList<CardRecord> &cards)
{
    QList<QVariantList> rows;
    rows.reserve(cards.size());
    for (const CardRecord &card : cards) {
        QVariantList values;
        for (const CardColumn &column : card.columns())
            values << column.value;
        rows << values;
    }
    return rows;
}

int BareInsert::runRolledBack(QSqlDatabase handle, const QList<QVariantList> &rows) const
{
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so all the inserts below run inside one
    // transaction.
    QSqlQuery(handle).exec(QStringLiteral("BEGIN IMMEDIATE"));
    QSqlQuery insert(handle);
    insert.prepare(sql);
    int inserted = 0;
    for (const QVariantList &values : rows) {
        // Binding by position relies on each row's values being in the same order as names.
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values.at(i));
        insert.exec();
        ++inserted;
    }
    insert.finish();
    // The rollback undoes every insert, so the table does not grow from one iteration to the next.
    QSqlQuery(handle).exec(QStringLiteral("ROLLBACK"));
    return inserted;
}

void BareInsert::measure(benchmark::State &state, ProjectDatabase &db, const QList<CardRecord> &cards)
{
    // The column names come from the first card only, so cards must not be empty and every card
    // must list the same columns in the same order.
    const BareInsert insert = of(cards.first().columns());
    const QList<QVariantList> rows = valuesOf(cards);
    int inserted = 0;
    for (auto _ : state)
        inserted = insert.runRolledBack(db.handle(), rows);
    // The counter reports the rows of the last iteration.
    state.counters["cards"] = inserted;
}
